#pragma once

// HTTP exchanges driven by the frame loop. A routine reads top to bottom:
//
//     HttpRequest request{HttpMethod::Post, url, {{"Content-Type", "application/json"}}, body};
//     HttpResponse r = co_await GetEngine().GetHttp().Exchange(std::move(request));
//     if (r.status == 200) ...
//
// The exchange starts when it is awaited and the routine resumes in the frame its answer
// arrives. A routine stopped before then (or ended with its behaviour) cancels the exchange:
// a late answer reaches nobody. Outside routines, Send gives a handle and a callback.
//
// Everything here is main-thread only. The engine polls its client once per frame; answers
// are delivered inside that poll, so callbacks run on the main thread, inside Tick. There is
// no time limit and no retry: status 0 means that no HTTP answer came.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Routine.h"

namespace pomora {

enum class HttpMethod { Get, Post };

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    // Sent as given, in order, besides what HTTP itself needs (Host, Content-Length).
    std::vector<std::pair<std::string, std::string>> headers;
    // Raw bytes; sent with POST only.
    std::string body;
};

struct HttpResponse {
    int status = 0;    // 0: no HTTP answer (refused, unreachable, TLS refused, cut off)
    std::string body;  // raw bytes, as received
    // Why there was no answer, for diagnostics; never shown to players and never holding the
    // request's URL (a query may carry a token).
    std::string error;
};

class HttpClient;

namespace detail {
struct HttpPending;
}

// One exchange in flight. Dropping the handle cancels the exchange; its callback then never
// runs. A handle outliving its client is harmless.
class [[nodiscard]] HttpExchange {
public:
    HttpExchange() = default;
    HttpExchange(HttpExchange&&) noexcept = default;
    HttpExchange& operator=(HttpExchange&& other) noexcept;
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;
    ~HttpExchange() { Cancel(); }

    // True until the answer has been delivered or the exchange was cancelled.
    bool InFlight() const { return !_pending.expired(); }
    void Cancel();

private:
    friend class HttpClient;
    explicit HttpExchange(std::weak_ptr<detail::HttpPending> pending)
        : _pending(std::move(pending)) {}

    std::weak_ptr<detail::HttpPending> _pending;
};

// What a routine awaits: sends on co_await, resumes with the response.
class [[nodiscard]] HttpAwaiter {
public:
    HttpAwaiter(HttpClient& client, HttpRequest request)
        : _client(client), _request(std::move(request)) {}
    HttpAwaiter(const HttpAwaiter&) = delete;
    HttpAwaiter& operator=(const HttpAwaiter&) = delete;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    HttpResponse await_resume() { return std::move(*_response); }

private:
    HttpClient& _client;
    HttpRequest _request;
    std::optional<HttpResponse> _response;
    HttpExchange _exchange;  // last: it goes first, before the response it would write
};

// The client interface. It keeps the exchanges in flight and delivers their answers in
// Poll; a transport (libcurl, the offline client, a test's script) only starts and aborts
// transfers and reports what ended through Complete.
class HttpClient {
public:
    using Callback = std::function<void(HttpResponse)>;

    HttpClient() = default;
    virtual ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts an exchange. `done` runs once, inside a later Poll, unless the handle is dropped
    // or cancelled first. Never calls `done` from within Send.
    HttpExchange Send(HttpRequest request, Callback done);
    // For routines: `co_await client.Exchange(request)` gives the HttpResponse.
    HttpAwaiter Exchange(HttpRequest request) { return HttpAwaiter(*this, std::move(request)); }

    // Advances the transfers without waiting and delivers the answers that arrived. An answer
    // that arrives while Poll delivers (an exchange sent from a callback) waits for the next
    // Poll. An exception from a callback propagates; the answers not yet delivered keep.
    void Poll();
    // Exchanges sent and neither delivered nor cancelled.
    size_t InFlight() const { return _pending.size(); }
    // Whether the next Poll has an answer to deliver; delivers nothing itself.
    bool AnswerReady() {
        Advance();
        return !_ready.empty();
    }

protected:
    using ExchangeId = uint64_t;

    // Starts the transfer of `id`. A transport that cannot start it reports Complete at once.
    virtual void Start(ExchangeId id, const HttpRequest& request) = 0;
    // Stops the transfer of `id` that is still running; nothing of it may be reported later.
    virtual void Abort(ExchangeId id) = 0;
    // Moves the transfers on and reports what ended; called by Poll, never waits.
    virtual void Advance() {}
    // Reports the end of a transfer; delivered by the next delivery of Poll.
    void Complete(ExchangeId id, HttpResponse response);

private:
    friend class HttpExchange;
    void Cancel(ExchangeId id);

    std::unordered_map<ExchangeId, std::shared_ptr<detail::HttpPending>> _pending;
    std::deque<std::pair<ExchangeId, HttpResponse>> _ready;
    ExchangeId _nextId = 1;
};

namespace detail {
struct HttpPending {
    HttpClient* client = nullptr;
    uint64_t id = 0;
    HttpClient::Callback done;
};
}  // namespace detail

}  // namespace pomora
