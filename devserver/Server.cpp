#include "Server.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

namespace devserver {

namespace {

// Sections: the log line; turning an exchange into httplib's and back; the kept ports; the
// listeners.

// Every connection holds a thread while it is read and answered, and a client that sends
// nothing holds its thread until the read times out. A fixed pool let 64 such clients hold up
// every other request; this one starts a thread whenever none is free, up to a cap far above
// what a game opens, so one client holds one thread, for one read timeout, and no one waits.
class ElasticTaskQueue final : public httplib::TaskQueue {
public:
    explicit ElasticTaskQueue(size_t maxThreads) : _maxThreads(maxThreads) {}
    ~ElasticTaskQueue() override { shutdown(); }

    void enqueue(std::function<void()> job) override {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
        if (_jobs.size() > _idle && _threads.size() < _maxThreads)
            _threads.emplace_back([this] { Work(); });
        _ready.notify_one();
    }

    // Runs what was queued, then ends every thread.
    void shutdown() override {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _ready.notify_all();
        for (std::thread& thread : _threads)
            if (thread.joinable()) thread.join();
    }

private:
    void Work() {
        std::unique_lock lock(_mutex);
        for (;;) {
            ++_idle;
            _ready.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            --_idle;
            if (_jobs.empty()) return;
            std::function<void()> job = std::move(_jobs.front());
            _jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    const size_t _maxThreads;
    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<std::function<void()>> _jobs;
    std::vector<std::thread> _threads;
    size_t _idle = 0;
    bool _stopping = false;
};

std::mutex gLogMutex;

// Paths and ids come from outside: no control character reaches the log, and no line runs on.
std::string Printable(std::string_view text, size_t limit = 160) {
    std::string clean;
    for (unsigned char c : text.substr(0, limit))
        clean += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    if (text.size() > limit) clean += "...";
    return clean;
}

std::string Timestamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(millis.count()));
    return text;
}

// The query is left out on purpose: WeChat's carries the access token.
void LogRequest(const Request& request, const Answer& answer, double milliseconds) {
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.1fms", milliseconds);
    std::string line = Timestamp() + " " + request.scheme + " " + Printable(request.method, 8) +
                       " " + Printable(request.path) + " " + std::to_string(answer.status) +
                       " user=" + (answer.userId.empty() ? "-" : Printable(answer.userId, 64)) +
                       " " + duration;
    if (!answer.fault.empty()) line += " fault=" + answer.fault;
    LogLine(line);
}

void Send(Answer answer, httplib::Response& out) {
    out.status = answer.status;
    if (!answer.closeAfter) {
        out.set_content(answer.body, answer.contentType);
        return;
    }
    // Declares the whole length, sends the first part, then gives up: the client sees the
    // connection end in the middle of the body.
    auto body = std::make_shared<std::string>(std::move(answer.body));
    size_t cut = *answer.closeAfter;
    out.set_content_provider(body->size(), answer.contentType,
                             [body, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                                 if (offset >= cut) return false;
                                 size_t n = std::min(length, cut - offset);
                                 return sink.write(body->data() + offset, n);
                             });
}

// The port a data folder remembers for a scheme; none when there is no usable one.
std::optional<int> ReadKeptPort(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string text;
    if (!(in >> text)) return std::nullopt;
    int port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

// Written beside and renamed, so that a start that dies half-way leaves the old port readable.
void KeepPort(const std::filesystem::path& file, int port) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << port << "\n";
        if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
    }
    std::filesystem::rename(temporary, file);
}

// cpp-httplib's default adds SO_REUSEPORT, with which a second server of the same user binds a
// port that another still listens on and the kernel splits the connections between the two:
// a port that is taken would look free. SO_REUSEADDR alone still lets a restart take its port
// back from the last run's connections in TIME_WAIT.
void ExclusivePort(int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace

Answer Serve(const Router& router, Faults* faults, const Request& request, std::string& error) {
    std::optional<Fault> fault;
    bool control = request.path == "/__faults" || request.path == "/__received";
    if (faults != nullptr && !control) {
        faults->Record(request.path, request.body);
        fault = faults->Take(request.path);
    }
    Answer answer;
    try {
        if (fault && Faults::ReplacesHandler(fault->kind)) {
            answer = Faults::StandIn(*fault);
        } else {
            answer = router.Handle(request);
            if (fault) faults->Damage(*fault, answer);
        }
    } catch (const std::exception& e) {
        error = Printable(e.what(), 300);
        answer = JsonAnswer(500, R"({"code":500,"msg":"internal error"})");
    }
    if (fault) answer.fault = Faults::Name(fault->kind);
    return answer;
}

void LogLine(const std::string& text) {
    std::lock_guard lock(gLogMutex);
    std::fputs((text + "\n").c_str(), stderr);
    std::fflush(stderr);
}

Server::Server(const Options& options, const Router& router, Faults* faults,
               const CertificateFiles* certificates)
    : _options(options), _router(router), _faults(faults), _certificates(certificates) {}

Server::~Server() {
    Stop();
}

std::string Server::UrlHost() const {
    const std::string& host = _options.bind;
    if (host == "0.0.0.0" || host.empty()) return "127.0.0.1";
    if (host == "::") return "[::1]";
    if (host.find(':') != std::string::npos) return "[" + host + "]";
    return host;
}

void Server::Configure(Listener& listener) {
    httplib::Server& server = *listener.server;
    // Without it cpp-httplib waits on Nagle's algorithm and serves some 20 requests a second.
    server.set_tcp_nodelay(true);
    server.set_socket_options(ExclusivePort);
    server.set_keep_alive_max_count(10'000);
    // An idle connection holds its thread, and a stop waits for it, this long.
    server.set_keep_alive_timeout(2);
    server.set_payload_max_length(1 << 20);
    // Every connection holds a thread; a game with many requests in flight (and the slow fault
    // holding each one), or clients that send nothing, must not make anyone else wait.
    server.new_task_queue = [] { return new ElasticTaskQueue(1024); };
    server.set_read_timeout(10);
    server.set_write_timeout(10);

    Listener* self = &listener;
    auto dispatch = [this, self](const httplib::Request& in, httplib::Response& out) {
        auto start = std::chrono::steady_clock::now();
        Request request;
        request.method = in.method;
        request.path = in.path;
        request.query.insert(in.params.begin(), in.params.end());
        request.body = in.body;
        request.origin = self->origin;
        request.scheme = self->scheme;

        std::string error;
        Answer answer = Serve(_router, _faults, request, error);
        if (!error.empty()) LogLine("error: " + Printable(request.path) + ": " + error);
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        LogRequest(request, answer, ms);
        Send(std::move(answer), out);
    };
    server.Get(".*", dispatch);
    server.Post(".*", dispatch);
    server.Delete(".*", dispatch);
}

int Server::Bind(httplib::Server& server, const std::string& scheme, PortChoice choice) const {
    if (!choice.kept) {
        if (choice.number == 0) return std::max(server.bind_to_any_port(_options.bind), 0);
        return server.bind_to_port(_options.bind, choice.number) ? choice.number : 0;
    }
    const std::filesystem::path file = _options.dataDir / (scheme + ".port");
    std::optional<int> kept = ReadKeptPort(file);
    if (kept && server.bind_to_port(_options.bind, *kept)) return *kept;
    int port = std::max(server.bind_to_any_port(_options.bind), 0);
    if (port == 0) return 0;
    if (kept) {
        LogLine(scheme + " port " + std::to_string(*kept) + " is taken; now " +
                std::to_string(port));
    }
    KeepPort(file, port);
    return port;
}

void Server::Start(std::function<void()> onFailure) {
    auto add = [this](const std::string& scheme, PortChoice choice) {
        auto listener = std::make_unique<Listener>();
        listener->scheme = scheme;
        if (scheme == "https") {
            const CertificateFiles* files = _certificates;
            listener->server = std::make_unique<httplib::SSLServer>([files](SSL_CTX& context) {
                SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION);
                return SSL_CTX_use_certificate_chain_file(&context, files->serverCert.c_str()) ==
                           1 &&
                       SSL_CTX_use_PrivateKey_file(&context, files->serverKey.c_str(),
                                                   SSL_FILETYPE_PEM) == 1 &&
                       SSL_CTX_check_private_key(&context) == 1;
            });
            if (!listener->server->is_valid()) {
                throw std::runtime_error("cannot load the server certificate and key");
            }
        } else {
            listener->server = std::make_unique<httplib::Server>();
        }
        Configure(*listener);
        listener->port = Bind(*listener->server, scheme, choice);
        if (listener->port <= 0) {
            throw std::runtime_error(
                "cannot listen on " + _options.bind + " for " + scheme +
                (choice.number != 0 ? " port " + std::to_string(choice.number) : ""));
        }
        listener->origin = scheme + "://" + UrlHost() + ":" + std::to_string(listener->port);
        _listeners.push_back(std::move(listener));
    };
    if (_options.httpPort) add("http", *_options.httpPort);
    if (_options.httpsPort) add("https", *_options.httpsPort);

    for (auto& listener : _listeners) {
        httplib::Server* server = listener->server.get();
        std::atomic<bool>* ended = &listener->ended;
        listener->thread = std::thread([this, server, ended, onFailure] {
            server->listen_after_bind();
            *ended = true;
            if (!_stopping) onFailure();
        });
    }
    // A stop that comes before a listener runs would be lost and leave it listening for
    // good, so the server counts as started (and says it is ready) only once all run.
    for (auto& listener : _listeners) {
        while (!listener->server->is_running() && !listener->ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string Server::ReadyLine() const {
    using OrderedJson = nlohmann::ordered_json;
    const Listener* http = nullptr;
    const Listener* https = nullptr;
    for (const auto& listener : _listeners)
        (listener->scheme == "https" ? https : http) = listener.get();
    auto port = [](const Listener* l) {
        return l != nullptr ? OrderedJson(l->port) : OrderedJson(nullptr);
    };
    auto url = [](const Listener* l, const char* path) {
        return l != nullptr ? OrderedJson(l->origin + path) : OrderedJson(nullptr);
    };
    // The WeChat and simulated-SDK addresses prefer HTTPS, as the game's settings do.
    const Listener* preferred = https != nullptr ? https : http;
    OrderedJson ca = nullptr;
    if (_certificates != nullptr) ca = std::filesystem::absolute(_certificates->caCert).string();
    OrderedJson ready = {{"pid", getpid()},
                         {"http_port", port(http)},
                         {"https_port", port(https)},
                         {"http_url", url(http, "/")},
                         {"https_url", url(https, "/")},
                         {"wechat_origin", url(preferred, "/wechat/")},
                         {"sim_sdk_url", url(preferred, "/sim-sdk/")},
                         {"ca_file", ca},
                         {"faults", _faults != nullptr}};
    return ready.dump();
}

void Server::Stop() {
    _stopping = true;
    for (auto& listener : _listeners)
        listener->server->stop();
    for (auto& listener : _listeners) {
        if (listener->thread.joinable()) listener->thread.join();
    }
    _listeners.clear();
}

}  // namespace devserver
