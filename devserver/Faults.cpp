/*
 * Holds queued faults and recorded bodies per path, and applies the faults to answers. Control
 * fills the queues and Take removes the next entry; ReplacesHandler then tells whether StandIn
 * gives the answer or Damage alters the real one. One mutex guards both maps and the stop flag.
 * The two keys are set in the constructor and not changed later, so Damage reads them without the
 * lock.
 */
#include "Faults.h"

#include <array>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "Payload.h"
#include "Secrets.h"
#include "platform/Json.h"

namespace devserver {

namespace {

struct KindName {
    FaultKind kind;
    const char* name;
};

// Read in both directions, by KindNamed and by Name. A kind without a row here could not be
// queued.
constexpr std::array kNames = {
    KindName{FaultKind::Status, "status"},
    KindName{FaultKind::Truncated, "truncated"},
    KindName{FaultKind::Garbage, "garbage"},
    KindName{FaultKind::WrongKey, "wrong_key"},
    KindName{FaultKind::BadPadding, "bad_padding"},
    KindName{FaultKind::Huge, "huge"},
    KindName{FaultKind::Close, "close"},
    KindName{FaultKind::Slow, "slow"},
    KindName{FaultKind::CodeText, "code_text"},
    KindName{FaultKind::CodeFail, "code_fail"},
    KindName{FaultKind::NoData, "no_data"},
    KindName{FaultKind::Deep, "deep"},
};

constexpr int64_t kMaxCount = 1000;
constexpr int64_t kMaxDelayMs = 60'000;
constexpr int64_t kMaxSize = 64 << 20;
constexpr int64_t kMaxDepth = 1'000'000;

std::optional<FaultKind> KindNamed(const std::string& name) {
    for (const KindName& entry : kNames) {
        if (name == entry.name) return entry.kind;
    }
    return std::nullopt;
}

// A missing member gives the fallback; a present one must lie within low and high, both included.
// For "count" (1 to 1000), 1000 passes and 0 or 1001 is refused with 400.
int64_t Bounded(const Json& body, const char* member, int64_t fallback, int64_t low, int64_t high) {
    if (!body.contains(member)) return fallback;
    int64_t value = RequireInt(body, member);
    if (value < low || value > high) {
        throw Refusal(400, std::string(member) + " out of range");
    }
    return value;
}

// Makes "/biz/report" and "biz/report" the same map key. A trailing slash is kept, so a path with
// one and a path without one have separate queues.
std::string Normalised(std::string path) {
    while (path.starts_with('/'))
        path.erase(0, 1);
    return path;
}

// The plaintext behind an answer's "data": the opened cipher of a sealed answer, or the JSON
// text of a plain one.
std::string DataPlaintext(const Json& data, const std::string& key) {
    if (data.is_string()) {
        // A string that does not open under the key falls through and is treated as plain JSON
        // text, quotes included.
        if (auto plain = Payload(key).Open(data.get<std::string>())) return *plain;
    }
    return data.dump();
}

}  // namespace

Faults::Faults(std::string key) : _key(std::move(key)) {
    // Any other key of the same length: the answer still looks right until it is opened.
    do {
        _otherKey = RandomAlphanumeric(_key.size());
    } while (_otherKey == _key);
}

const char* Faults::Name(FaultKind kind) {
    for (const KindName& entry : kNames) {
        if (entry.kind == kind) return entry.name;
    }
    return "?";
}

Answer Faults::Control(const Request& request) {
    std::lock_guard lock(_mutex);
    if (request.method == "DELETE") {
        _queues.clear();
        return JsonAnswer(200, R"({"code":0})");
    }
    if (request.method == "GET") {
        Json queued = Json::object();
        for (const auto& [path, faults] : _queues) {
            Json names = Json::array();
            // Only the names are listed, in the order in which they will be used up.
            for (const Fault& fault : faults)
                names.push_back(Name(fault.kind));
            queued[path] = names;
        }
        return JsonAnswer(200, Json{{"code", 0}, {"data", queued}}.dump());
    }

    Json body = ParseObject(request.body);
    auto path = body.find("path");
    auto name = body.find("fault");
    if (path == body.end() || !path->is_string() || name == body.end() || !name->is_string()) {
        throw Refusal(400, "expected {\"path\": ..., \"fault\": ...}");
    }
    std::optional<FaultKind> kind = KindNamed(name->get<std::string>());
    if (!kind) throw Refusal(400, "unknown fault");
    Fault fault;
    fault.kind = *kind;
    // All parameters are checked whatever the kind, so an out-of-range "delay_ms" refuses even a
    // "garbage" fault.
    fault.status = static_cast<int>(Bounded(body, "status", 500, 100, 599));
    fault.delayMs = Bounded(body, "delay_ms", 2000, 0, kMaxDelayMs);
    fault.size = static_cast<size_t>(Bounded(body, "size", 4 << 20, 1, kMaxSize));
    fault.depth = static_cast<size_t>(Bounded(body, "depth", 100'000, 1, kMaxDepth));
    int64_t count = Bounded(body, "count", 1, 1, kMaxCount);

    // The [] creates a missing queue, so it comes after the checks: a refused request leaves no
    // empty entry behind.
    std::deque<Fault>& queue = _queues[Normalised(path->get<std::string>())];
    for (int64_t i = 0; i < count; ++i)
        queue.push_back(fault);
    return JsonAnswer(200, Json{{"code", 0}, {"queued", queue.size()}}.dump());
}

std::optional<Fault> Faults::Take(const std::string& path) {
    std::lock_guard lock(_mutex);
    // The path's own queue goes first and "*" serves only when that has nothing. With one fault
    // queued under each, the first request for the path takes its own and the second takes the
    // shared one.
    for (const std::string& key : {Normalised(path), std::string("*")}) {
        auto it = _queues.find(key);
        if (it == _queues.end() || it->second.empty()) continue;
        Fault fault = it->second.front();
        it->second.pop_front();
        // Drops the drained queue so that GET lists only paths with faults left. The fault was
        // copied out before this.
        if (it->second.empty()) _queues.erase(it);
        return fault;
    }
    return std::nullopt;
}

void Faults::Record(const std::string& path, const std::string& body) {
    std::lock_guard lock(_mutex);
    std::deque<std::string>& bodies = _received[Normalised(path)];
    bodies.push_back(body);
    // The 65th body pushes out the oldest.
    if (bodies.size() > kReceivedPerPath) bodies.pop_front();
}

Answer Faults::Received(const Request& request) {
    std::lock_guard lock(_mutex);
    if (request.method == "DELETE") {
        _received.clear();
        return JsonAnswer(200, R"({"code":0})");
    }
    std::optional<std::string> path = request.Query("path");
    if (!path) throw Refusal(400, "expected ?path=");
    Json bodies = Json::array();
    auto it = _received.find(Normalised(*path));
    // A path that has received nothing answers with an empty array, not an error.
    if (it != _received.end()) {
        for (const std::string& body : it->second)
            bodies.push_back(body);
    }
    return JsonAnswer(200, Json{{"code", 0}, {"data", bodies}}.dump());
}

// These are the kinds StandIn can answer for; the last cases of Damage name the same two, so
// change them together.
bool Faults::ReplacesHandler(FaultKind kind) {
    return kind == FaultKind::Status || kind == FaultKind::CodeFail;
}

Answer Faults::StandIn(const Fault& fault) {
    if (fault.kind == FaultKind::CodeFail) {
        return JsonAnswer(200, Json{{"code", 1}, {"msg", "服务繁忙，请稍后再试"}}.dump());
    }
    return JsonAnswer(fault.status, Json{{"code", fault.status}, {"msg", "injected"}}.dump());
}

// Kinds that edit JSON members leave the answer as it is when the body is not an object, and those
// that rewrite "data" also need that member to be present.
void Faults::Damage(const Fault& fault, Answer& answer) {
    Json body = pomora::JsonUtils::TryParse(answer.body);
    bool object = body.is_object();
    switch (fault.kind) {
        case FaultKind::Truncated:
            answer.body.resize(answer.body.size() / 2);
            return;
        case FaultKind::Garbage:
            answer.body = "<html><body><h1>502 Bad Gateway</h1></body></html>";
            answer.contentType = "text/html";
            return;
        case FaultKind::Close:
            // The body stays whole; only the number of bytes to send is set. A body of 101 bytes
            // is cut after 50.
            answer.closeAfter = answer.body.size() / 2;
            return;
        case FaultKind::Slow:
            Wait(fault.delayMs);
            return;
        case FaultKind::Huge:
            if (object) {
                // The size is measured with the padding member already in place but empty, so the
                // filler brings the total to exactly fault.size: a base of 40 and a size of 100
                // give 60 zeros. The character '0' needs no escaping and takes one byte. A body
                // already over the size gets no filler.
                body["padding"] = "";
                size_t base = body.dump().size();
                body["padding"] = std::string(fault.size > base ? fault.size - base : 0, '0');
                answer.body = body.dump();
            } else if (fault.size > answer.body.size()) {
                // Trailing spaces are legal after any JSON value, so the padded text still parses
                // if it did before.
                answer.body.append(fault.size - answer.body.size(), ' ');
            }
            return;
        case FaultKind::WrongKey:
            if (object && body.contains("data")) {
                // The plaintext is recovered with the real key first, so only the key is wrong,
                // not the content. Plain "data" becomes a sealed string here too.
                body["data"] = Payload(_otherKey).Seal(DataPlaintext(body["data"], _key));
                answer.body = body.dump();
            }
            return;
        case FaultKind::BadPadding:
            if (object && body.contains("data")) {
                Payload payload(_key);
                std::string cipher = payload.Seal(DataPlaintext(body["data"], _key));
                // In ECB a block enciphers alone: the first block of this cipher is the block
                // "xxxxxxxxxxxxxxx\0", whose last byte is no valid padding length.
                std::string badBlock = payload.Seal(std::string(15, 'x') + '\0').substr(0, 32);
                // A block of 16 bytes takes 32 characters of cipher text. A cipher of 64
                // characters keeps its first 32 and has the last 32 replaced, so its length stays
                // the same.
                body["data"] = cipher.substr(0, cipher.size() - 32) + badBlock;
                answer.body = body.dump();
            }
            return;
        case FaultKind::Deep:
            // Written as text: a value this deep is what no recursive writer may be given.
            if (object) {
                // The new member is spliced in after the first brace: with depth 2, {"code":0}
                // becomes {"deep":[[]],"code":0}.
                std::string deep =
                    "{\"deep\":" + std::string(fault.depth, '[') + std::string(fault.depth, ']');
                std::string rest = answer.body.substr(answer.body.find('{') + 1);
                // True for {}, where the first character that is not blank is the closing brace. A
                // comma there would make the JSON invalid.
                bool empty = rest.find_first_not_of(" \t\r\n") == rest.find('}');
                answer.body = deep + (empty ? "" : ",") + rest;
            }
            return;
        case FaultKind::CodeText:
            if (object) {
                body["code"] = "0";
                answer.body = body.dump();
            }
            return;
        case FaultKind::NoData:
            if (object) {
                body.erase("data");
                // The code is forced to 0 so that even a refusal from the handler looks like a
                // success without data.
                body["code"] = 0;
                answer.body = body.dump();
            }
            return;
        case FaultKind::Status:
        case FaultKind::CodeFail:
            answer = StandIn(fault);
            return;
    }
}

void Faults::Wait(int64_t delayMs) {
    std::unique_lock lock(_mutex);
    // Waiting releases the mutex, so other requests can go on using the queues. The predicate
    // ignores spurious wake-ups and returns at once when Stop came first.
    _stopped.wait_for(lock, std::chrono::milliseconds(delayMs), [this] { return _stopping; });
}

void Faults::Stop() {
    {
        std::lock_guard lock(_mutex);
        // Set under the mutex so that a waiter cannot test the flag, miss the notification and
        // then sleep its full time. It is not reset, so later slow faults do not wait either.
        _stopping = true;
    }
    _stopped.notify_all();
}

}  // namespace devserver
