#pragma once

// Which handler answers a method and a path. Paths match exactly (a trailing slash is part
// of the path) or, for a prefix route, by their start.

#include <string>
#include <vector>

#include "Exchange.h"

namespace devserver {

class Router {
public:
    void Add(std::string method, std::string path, Handler handler);
    void AddPrefix(std::string method, std::string prefix, Handler handler);

    // 404 for an unknown path, 405 for a known path with another method.
    Answer Handle(const Request& request) const;

private:
    struct Route {
        std::string method;
        std::string path;
        bool prefix;
        Handler handler;
    };
    std::vector<Route> _routes;
};

}  // namespace devserver
