#pragma once

// The fault mode (--faults) for the game's tests: a queue of damaged answers per path, filled
// through POST /__faults and used up one answer at a time. A fault either stands in for the
// handler ("status", "code_fail": the backend refused, nothing happened) or damages the
// handler's real answer on its way out (everything else: the work was done, the answer got
// lost or mangled), so tests can tell "not paid" from "paid but not heard".
//
// The same mode keeps the last bodies each path received (GET /__received?path=biz/report), so
// a test can read a request as the server took it, not as the client meant to send it.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Exchange.h"

namespace devserver {

enum class FaultKind {
    Status,      // answer with "status" (default 500) and a short JSON body
    Truncated,   // the first half of the body
    Garbage,     // a body that is not JSON
    WrongKey,    // "data" sealed under another key
    BadPadding,  // "data" whose last block is not valid padding under the key
    Huge,        // the answer padded to "size" bytes (default 4 MiB), still valid JSON
    Close,       // the connection closes after half of the body
    Slow,        // the answer after "delay_ms" (default 2000)
    CodeText,    // "code" as the text "0"
    CodeFail,    // "code" 1 with a message, HTTP 200
    NoData,      // "code" 0 without "data"
    Deep,        // the answer object with a member "deep" of arrays nested "depth" deep
};

struct Fault {
    FaultKind kind = FaultKind::Status;
    int status = 500;
    int64_t delayMs = 2000;
    size_t size = 4 << 20;
    size_t depth = 100'000;
};

class Faults {
public:
    // `key` is the payload key; "bad_padding" needs it to make a last block that opens wrong.
    explicit Faults(std::string key);

    // The control endpoint: POST queues, GET lists, DELETE clears.
    Answer Control(const Request& request);

    // The next fault queued for a path (without its leading "/"), or for "*".
    std::optional<Fault> Take(const std::string& path);
    static bool ReplacesHandler(FaultKind kind);
    // The stand-in answer of "status" and "code_fail".
    static Answer StandIn(const Fault& fault);
    // Damages a real answer in place; "slow" waits here.
    void Damage(const Fault& fault, Answer& answer);
    static const char* Name(FaultKind kind);

    // Ends every "slow" wait at once; for a quick stop.
    void Stop();

    // Keeps a request's body under its path (the newest kReceivedPerPath of each).
    void Record(const std::string& path, const std::string& body);
    // GET: the bodies `path` received, oldest first; DELETE: forgets them all.
    Answer Received(const Request& request);
    static constexpr size_t kReceivedPerPath = 64;

private:
    void Wait(int64_t delayMs);

    std::string _key;
    std::string _otherKey;
    std::mutex _mutex;
    std::condition_variable _stopped;
    bool _stopping = false;
    std::map<std::string, std::deque<Fault>> _queues;
    std::map<std::string, std::deque<std::string>> _received;
};

}  // namespace devserver
