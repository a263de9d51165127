#pragma once

// The listeners: one HTTP and one HTTPS server (either may be off) on the bound host, both
// answering through the same router. Each request passes the fault queue (in fault mode) and
// leaves one line in the log.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Certificates.h"
#include "Exchange.h"
#include "Faults.h"
#include "Options.h"
#include "Router.h"

namespace httplib {
class Server;
}

namespace devserver {

// One line to stderr, whole, whatever thread writes it.
void LogLine(const std::string& text);

// One request as every listener answers it: the fault queue first (when `faults` is set),
// then the router; what a handler throws besides a refusal becomes a 500, its message in
// `error` for the log. Safe from any thread.
Answer Serve(const Router& router, Faults* faults, const Request& request, std::string& error);

class Server {
public:
    // `certificates` is needed when HTTPS is on; `faults` is null outside fault mode.
    Server(const Options& options, const Router& router, Faults* faults,
           const CertificateFiles* certificates);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds every port and starts serving; throws std::runtime_error when a port cannot be
    // bound. `onFailure` runs on a listener's thread when it ends on its own.
    void Start(std::function<void()> onFailure);
    // The JSON line that tells clients where to connect.
    std::string ReadyLine() const;
    void Stop();

private:
    struct Listener {
        std::string scheme;
        int port = 0;
        std::string origin;
        std::unique_ptr<httplib::Server> server;
        std::thread thread;
        std::atomic<bool> ended{false};  // its listening is over (stopped or failed)
    };

    void Configure(Listener& listener);
    // The port `server` now listens on, or 0 when it could not bind.
    int Bind(httplib::Server& server, const std::string& scheme, PortChoice choice) const;
    std::string UrlHost() const;

    const Options& _options;
    const Router& _router;
    Faults* _faults;
    const CertificateFiles* _certificates;
    std::vector<std::unique_ptr<Listener>> _listeners;
    std::atomic<bool> _stopping{false};
};

}  // namespace devserver
