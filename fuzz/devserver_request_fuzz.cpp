// The devserver's request handling: a request as a listener hands it on (method, path, query,
// body) through the same dispatch, router and routes, over a real store in a temporary folder.
// An input is one line "METHOD PATH[?QUERY] [seal|sign]" and the body after it:
//   seal  the body is the plaintext of an encrypted-parameter body, {"param": hex(AES(body))};
//   sign  the body's "timestamp", when it is an integer, gets its "token";
// so the fuzzer reaches past the key checks into every route. A handler that throws anything
// but a refusal (a 500) counts as a finding: outside input is refused with a 4xx, never left
// to fail inside. The fault mode is left off: it is a test tool that waits and swells answers
// on purpose.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "BackendRoutes.h"
#include "Dice.h"
#include "Payload.h"
#include "Router.h"
#include "Server.h"
#include "Services.h"
#include "SimSdkRoutes.h"
#include "Store.h"
#include "WeChatRoutes.h"
#include "platform/Json.h"

namespace {

using namespace devserver;

constexpr const char* kKey = "Fuzz-Payload-K16";

struct Backend {
    std::filesystem::path dir;
    std::unique_ptr<Store> store;
    Payload payload{kKey};
    Dice dice{7};
    std::unique_ptr<Services> services;
    Router router;

    Backend() {
        char name[] = "/tmp/devserver-fuzz-XXXXXX";
        if (mkdtemp(name) == nullptr) std::abort();
        dir = name;
        store = std::make_unique<Store>(dir / "devserver.sqlite");
        // The window is off, as for a game on a virtual clock: any timestamp gets through.
        services = std::make_unique<Services>(Services{*store, payload, dice, 0, 7'200'000});
        AddBackendRoutes(router, *services);
        AddWeChatRoutes(router, *services);
        AddSimSdkRoutes(router, *services);
    }
    ~Backend() {
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

Backend& TheBackend() {
    static Backend backend;
    return backend;
}

void ReadQuery(std::string_view text, Request& request) {
    while (!text.empty()) {
        size_t end = text.find('&');
        std::string_view pair = text.substr(0, end);
        size_t equals = pair.find('=');
        request.query.emplace(std::string(pair.substr(0, equals)),
                              equals == std::string_view::npos
                                  ? std::string()
                                  : std::string(pair.substr(equals + 1)));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Backend& backend = TheBackend();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t newline = input.find('\n');
    std::string_view head = input.substr(0, newline);
    std::string body(newline == std::string_view::npos ? std::string_view()
                                                       : input.substr(newline + 1));

    Request request;
    request.origin = "https://127.0.0.1:8443";
    request.scheme = "https";
    size_t space = head.find(' ');
    request.method = std::string(head.substr(0, space));
    std::string_view rest =
        space == std::string_view::npos ? std::string_view() : head.substr(space + 1);
    space = rest.find(' ');
    std::string_view target = rest.substr(0, space);
    std::string_view mode =
        space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    size_t question = target.find('?');
    request.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos) ReadQuery(target.substr(question + 1), request);

    if (mode == "seal") {
        body = Json{{"param", backend.payload.Seal(body)}}.dump();
    } else if (mode == "sign") {
        Json parsed = pomora::JsonUtils::TryParse(body);
        auto timestamp = parsed.is_object() ? parsed.find("timestamp") : parsed.end();
        if (parsed.is_object() && timestamp != parsed.end() && timestamp->is_number_integer()) {
            parsed["token"] = backend.payload.Seal(std::to_string(timestamp->get<int64_t>()));
            body = parsed.dump();
        }
    }
    request.body = std::move(body);

    std::string error;
    Answer answer = Serve(backend.router, nullptr, request, error);
    if (answer.status == 500 || !error.empty()) {
        std::fprintf(stderr, "%s %s: a handler failed inside: %s\n", request.method.c_str(),
                     request.path.c_str(), error.c_str());
        std::abort();
    }
    return 0;
}
