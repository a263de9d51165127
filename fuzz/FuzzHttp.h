#pragma once

// The network of the fuzz targets: every request is answered on the next poll by a handler
// (status 0 without one, as from no network), and nothing is kept, so a run of millions of
// inputs holds no more memory than one.

#include <functional>
#include <utility>
#include <vector>

#include "platform/Http.h"

namespace pomora::fuzz {

class FuzzHttp final : public HttpClient {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit FuzzHttp(Handler handler = nullptr) : _handler(std::move(handler)) {}

protected:
    void Start(ExchangeId id, const HttpRequest& request) override {
        _waiting.emplace_back(id, _handler ? _handler(request) : HttpResponse{0, {}, "offline"});
    }
    void Abort(ExchangeId id) override {
        std::erase_if(_waiting, [id](const auto& w) { return w.first == id; });
    }
    void Advance() override {
        for (auto& [id, response] : std::exchange(_waiting, {}))
            Complete(id, std::move(response));
    }

private:
    Handler _handler;
    std::vector<std::pair<ExchangeId, HttpResponse>> _waiting;
};

}  // namespace pomora::fuzz
