#pragma once

// One request and its answer as the routes see them: no HTTP library type, so that the
// routes, the faults and the log are written against this alone.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace devserver {

struct Request {
    std::string method;
    std::string path;  // decoded, without the query
    std::multimap<std::string, std::string> query;
    std::string body;
    std::string origin;  // "https://127.0.0.1:PORT": the listener that took the request
    std::string scheme;  // "http" or "https"

    std::optional<std::string> Query(const std::string& name) const {
        auto it = query.find(name);
        if (it == query.end()) return std::nullopt;
        return it->second;
    }
};

struct Answer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    // For the log line only.
    std::string userId;
    std::string fault;
    // Set by the "close" fault: the connection ends after this many bytes of the body.
    std::optional<size_t> closeAfter;
};

using Handler = std::function<Answer(const Request&)>;

// A JSON answer with a status.
inline Answer JsonAnswer(int status, std::string body) {
    Answer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

// Thrown by a handler that refuses a request: 400 for a malformed one, 401 for one that fails
// the payload key or the token. The router turns it into an answer; the message is logged
// and sent, so it never holds a secret.
class Refusal : public std::runtime_error {
public:
    Refusal(int status, const std::string& message)
        : std::runtime_error(message), _status(status) {}
    int Status() const { return _status; }

private:
    int _status;
};

}  // namespace devserver
