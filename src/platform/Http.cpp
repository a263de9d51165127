#include "platform/Http.h"

namespace pomora {

HttpExchange& HttpExchange::operator=(HttpExchange&& other) noexcept {
    if (this != &other) {
        Cancel();
        _pending = std::move(other._pending);
        other._pending.reset();
    }
    return *this;
}

void HttpExchange::Cancel() {
    if (auto pending = _pending.lock()) pending->client->Cancel(pending->id);
    _pending.reset();
}

void HttpAwaiter::await_suspend(Routine::Handle h) {
    RoutineSlot* slot = h.promise().slot;
    slot->waiting = h;
    slot->resumeFrame = slot->scheduler->Frame() + 1;
    slot->resumeMicros = 0;
    slot->until = [this] { return _response.has_value(); };
    _exchange = _client.Send(std::move(_request),
                             [this](HttpResponse response) { _response = std::move(response); });
}

HttpClient::~HttpClient() {
    // A callback's captures may hold handles of this client; they must find it empty.
    auto pending = std::move(_pending);
    _pending.clear();
}

HttpExchange HttpClient::Send(HttpRequest request, Callback done) {
    auto pending = std::make_shared<detail::HttpPending>();
    pending->client = this;
    pending->id = _nextId++;
    pending->done = std::move(done);
    ExchangeId id = pending->id;
    std::weak_ptr<detail::HttpPending> handle = pending;
    _pending.emplace(id, std::move(pending));
    Start(id, request);
    return HttpExchange(std::move(handle));
}

void HttpClient::Complete(ExchangeId id, HttpResponse response) {
    if (_pending.contains(id)) _ready.emplace_back(id, std::move(response));
}

void HttpClient::Cancel(ExchangeId id) {
    auto it = _pending.find(id);
    if (it == _pending.end()) return;
    // Its callback is destroyed after the map is whole again: its captures may cancel others.
    std::shared_ptr<detail::HttpPending> pending = std::move(it->second);
    _pending.erase(it);
    Abort(id);
}

void HttpClient::Poll() {
    Advance();
    // Only what had arrived before delivery starts: an exchange sent by a callback is never
    // answered within the same Poll.
    for (size_t n = _ready.size(); n > 0 && !_ready.empty(); --n) {
        auto [id, response] = std::move(_ready.front());
        _ready.pop_front();
        auto it = _pending.find(id);
        if (it == _pending.end()) continue;  // cancelled after it arrived
        Callback done = std::move(it->second->done);
        _pending.erase(it);
        if (done) done(std::move(response));
    }
}

}  // namespace pomora
