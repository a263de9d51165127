/*
 * Keeps routes in the order they were added and runs the first whose path and method both fit, so
 * an exact route must be added before a prefix route that covers it for the same method. A
 * handler's Refusal becomes a JSON answer here; other exceptions pass up to the caller.
 */
#include "Router.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace devserver {

void Router::Add(std::string method, std::string path, Handler handler) {
    _routes.push_back(Route{std::move(method), std::move(path), false, std::move(handler)});
}

void Router::AddPrefix(std::string method, std::string prefix, Handler handler) {
    _routes.push_back(Route{std::move(method), std::move(prefix), true, std::move(handler)});
}

Answer Router::Handle(const Request& request) const {
    bool pathKnown = false;
    for (const Route& route : _routes) {
        bool matches =
            route.prefix ? request.path.starts_with(route.path) : request.path == route.path;
        if (!matches) continue;
        if (route.method != request.method) {
            // Only noted, because a later route may have this path with the right method.
            pathKnown = true;
            continue;
        }
        try {
            return route.handler(request);
        } catch (const Refusal& refusal) {
            nlohmann::ordered_json body = {{"code", refusal.Status()}, {"msg", refusal.what()}};
            Answer answer = JsonAnswer(refusal.Status(), body.dump());
            return answer;
        }
    }
    if (pathKnown) return JsonAnswer(405, R"({"code":405,"msg":"method not allowed"})");
    return JsonAnswer(404, R"({"code":404,"msg":"not found"})");
}

}  // namespace devserver
