#pragma once

// A scripted HTTP transport for unit tests: it records every request and answers it through
// a handler on the next Poll, so a test states the backend's answers and reads what was sent.

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Http.h"

namespace pomora::test {

class ScriptedHttp final : public HttpClient {
public:
    // No answer (nullopt) keeps the exchange in flight until AnswerHeld.
    using Handler = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

    // Without a handler every request gets status 0, as from an unreachable server.
    explicit ScriptedHttp(Handler handler = nullptr) : _handler(std::move(handler)) {}

    void SetHandler(Handler handler) { _handler = std::move(handler); }
    // Every request sent, in order, cancelled ones included.
    const std::vector<HttpRequest>& Requests() const { return _requests; }
    // Exchanges cancelled before their answer was delivered.
    size_t Cancelled() const { return _cancelled; }
    size_t Held() const { return _held.size(); }
    // Answers the oldest held exchange; delivered on the next Poll. False when none is held.
    bool AnswerHeld(HttpResponse response) {
        if (_held.empty()) return false;
        ExchangeId id = _held.front();
        _held.pop_front();
        Complete(id, std::move(response));
        return true;
    }

protected:
    void Start(ExchangeId id, const HttpRequest& request) override {
        _requests.push_back(request);
        _waiting.emplace_back(id, _requests.size() - 1);
    }
    void Abort(ExchangeId id) override {
        ++_cancelled;
        std::erase_if(_waiting, [id](const auto& w) { return w.first == id; });
        std::erase(_held, id);
    }
    void Advance() override {
        // Only what was sent before this Poll; what a callback sends waits for the next one.
        auto waiting = std::exchange(_waiting, {});
        for (const auto& [id, index] : waiting) {
            std::optional<HttpResponse> answer =
                _handler ? _handler(_requests[index])
                         : std::optional<HttpResponse>(HttpResponse{0, {}, "no script"});
            if (answer) {
                Complete(id, std::move(*answer));
            } else {
                _held.push_back(id);
            }
        }
    }

private:
    Handler _handler;
    std::vector<HttpRequest> _requests;
    std::deque<std::pair<ExchangeId, size_t>> _waiting;
    std::deque<ExchangeId> _held;
    size_t _cancelled = 0;
};

}  // namespace pomora::test
