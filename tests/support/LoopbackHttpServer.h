#pragma once

// Servers on loopback ports for tests and benchmarks of the HTTP client: a cpp-httplib server (HTTP
// or HTTPS) on its own threads, and a bare TCP listener that shows what a client does with its
// connection.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace pomora::test {

// cpp-httplib listens with a backlog of 5, so a burst of new connections (the tests' and the
// benchmark's 50 at once) loses SYNs and waits seconds for their retransmission. Linux takes
// a second listen() on the bound socket as a new backlog.
template <class Base>
class WideBacklog final : public Base {
public:
    using Base::Base;
    bool WidenBacklog() { return ::listen(this->svr_sock_.load(), 256) == 0; }
};

class LoopbackHttpServer {
public:
    // Plain HTTP.
    LoopbackHttpServer() {
        auto server = std::make_unique<WideBacklog<httplib::Server>>();
        _widen = [s = server.get()] { return s->WidenBacklog(); };
        _server = std::move(server);
        Configure();
    }
    // HTTPS with this certificate and key.
    LoopbackHttpServer(const std::filesystem::path& cert, const std::filesystem::path& key) {
        auto server = std::make_unique<WideBacklog<httplib::SSLServer>>(cert.c_str(), key.c_str());
        _widen = [s = server.get()] { return s->WidenBacklog(); };
        _server = std::move(server);
        _https = true;
        if (!_server->is_valid()) throw std::runtime_error("cannot load " + cert.string());
        Configure();
    }
    ~LoopbackHttpServer() { Stop(); }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Routes are added before Start.
    httplib::Server& Routes() { return *_server; }

    void Start() {
        _port = _server->bind_to_any_port("127.0.0.1");
        if (_port <= 0 || !_widen()) throw std::runtime_error("cannot listen on a loopback port");
        _thread = std::thread([this] { _server->listen_after_bind(); });
        while (!_server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop() {
        if (!_thread.joinable()) return;
        _server->stop();
        _thread.join();
    }

    int Port() const { return _port; }
    std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const {
        return std::string(_https ? "https://" : "http://") + host + ":" + std::to_string(_port) +
               path;
    }

private:
    void Configure() {
        _server->set_tcp_nodelay(true);
        // Every exchange of a test may be held open at once.
        _server->new_task_queue = [] { return new httplib::ThreadPool(64); };
    }

    std::unique_ptr<httplib::Server> _server;
    std::function<bool()> _widen;
    std::thread _thread;
    int _port = 0;
    bool _https = false;
};

// Accepts one connection and reads what comes; never answers.
class SilentListener {
public:
    SilentListener() {
        _listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (_listen < 0 || bind(_listen, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            listen(_listen, 8) != 0 ||
            getsockname(_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            throw std::runtime_error("cannot listen on loopback");
        }
        _port = ntohs(addr.sin_port);
    }
    ~SilentListener() {
        if (_peer >= 0) close(_peer);
        close(_listen);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int Port() const { return _port; }

    // Accepts the connection if one waits and reads what it sent; `pump` runs between tries
    // (the client's poll). True once a whole request head has arrived.
    template <class Pump>
    bool ReadRequest(Pump pump, std::chrono::milliseconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            pump();
            if (_peer < 0 && Ready(_listen, 1)) _peer = accept(_listen, nullptr, nullptr);
            if (_peer >= 0 && Ready(_peer, 1)) {
                char buffer[4096];
                ssize_t n = recv(_peer, buffer, sizeof buffer, 0);
                if (n <= 0) return false;
                _received.append(buffer, static_cast<size_t>(n));
                if (_received.find("\r\n\r\n") != std::string::npos) return true;
            }
        }
        return false;
    }
    // Whether the client closed the connection within `limit`.
    bool PeerClosed(std::chrono::milliseconds limit) {
        if (_peer < 0) return false;
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (!Ready(_peer, 10)) continue;
            char buffer[4096];
            if (recv(_peer, buffer, sizeof buffer, 0) <= 0) return true;
        }
        return false;
    }
    // Whether a connection was accepted at all.
    bool Connected() const { return _peer >= 0; }

private:
    static bool Ready(int fd, int timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, timeoutMs) > 0;
    }

    int _listen = -1;
    int _peer = -1;
    int _port = 0;
    std::string _received;
};

}  // namespace pomora::test
