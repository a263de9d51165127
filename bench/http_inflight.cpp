// How long a frame step takes while many HTTP exchanges are in flight. A behaviour starts
// 50 routines in one frame, each awaiting an exchange with a server that answers after 2 s,
// while the loop ticks the engine at 60 Hz on the real clock; the program prints the longest
// and the 99th-percentile Tick next to the goal (<= 2 ms) for each run.
//
// Without --url it runs two servers of its own on loopback (HTTP, and HTTPS under a
// throwaway authority). With --url it sends to that address instead (the devserver's slow
// answer), trusting --ca-file for https.
//
//     http_inflight [--url URL [--ca-file PEM]] [--count 50] [--delay-ms 2000]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/Clock.h"
#include "platform/CurlHttpClient.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestCertificates.h"

namespace pomora {
namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr double kGoalMs = 2.0;
constexpr int64_t kFrameMicros = 16'667;

struct Options {
    std::string url;
    std::string caFile;
    int count = 50;
    int delayMs = 2000;
};

// How many frames the loop runs before the exchanges begin: the process's first frames pay
// for its own start (symbols bound, pages touched), which is not what is measured here.
constexpr int kWarmUpFrames = 30;

// Sends `count` exchanges in one frame once the loop is warm, each in its own routine.
class Sender final : public Behaviour {
public:
    Sender(std::string url, int count) : _url(std::move(url)), _count(count) {}
    std::string_view TypeName() const override { return "Sender"; }

    void Update() override {
        if (_started || ++_frames < kWarmUpFrames) return;
        _started = true;
        for (int i = 0; i < _count; ++i)
            StartRoutine(Exchange(i));
    }
    bool Started() const { return _started; }

    int Done() const { return _done; }
    const std::map<int, int>& Statuses() const { return _statuses; }
    const std::string& FirstError() const { return _firstError; }

private:
    Routine Exchange(int i) {
        HttpRequest request{HttpMethod::Post, _url, {}, "{\n  \"i\": " + std::to_string(i) + "\n}"};
        request.headers.emplace_back("Content-Type", "application/json");
        HttpResponse r = co_await GetEngine().GetHttp().Exchange(std::move(request));
        ++_statuses[r.status];
        if (_firstError.empty()) _firstError = r.error;
        ++_done;
    }

    std::string _url;
    int _count;
    int _frames = 0;
    bool _started = false;
    int _done = 0;
    std::map<int, int> _statuses;
    std::string _firstError;
};

// Ticks at 60 Hz until every exchange has ended and a second more has passed.
int RunOnce(const char* label, const std::string& url, const std::string& caFile, int count) {
    VirtualClock clock;
    Resources resources(POMORA_BENCH_ASSETS);
    Log log;
    Random random(1);
    RecordingAudio audio;
    CurlHttpClient http(CurlHttpSettings{caFile});
    Engine engine(EngineServices{&clock, &resources, &log, &random, &audio, &http});
    Node& node = engine.GetScene().Root().AddChild(engine.GetScene().CreateNode("sender"));
    auto& sender = static_cast<Sender&>(node.AddBehaviour(std::make_unique<Sender>(url, count)));
    engine.GetScene().Start();

    std::vector<double> steps;
    double sendMs = 0;
    size_t maxInFlight = 0;
    auto start = SteadyClock::now();
    auto next = start;
    int after = 0;
    while (after < 60) {
        next += std::chrono::microseconds(kFrameMicros);
        std::this_thread::sleep_until(next);
        auto t0 = SteadyClock::now();
        bool warm = sender.Started();
        engine.Tick(kFrameMicros);
        double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count();
        if (warm == sender.Started()) {
            if (!warm) continue;  // a warm-up frame
        } else {
            sendMs = ms;  // the frame that sent them all
        }
        steps.push_back(ms);
        maxInFlight = std::max(maxInFlight, http.InFlight());
        if (sender.Done() == count) ++after;
        if (SteadyClock::now() - start > std::chrono::seconds(60)) {
            std::printf("%s: gave up after 60 s with %d of %d answered\n", label, sender.Done(),
                        count);
            return 1;
        }
    }
    double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();

    std::vector<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) {
        return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))];
    };
    double longest = sorted.back();
    double p99 = at(0.99);
    std::printf("%s: %d exchanges (at most %zu in flight), %zu frames in %.2f s\n", label, count,
                maxInFlight, steps.size(), seconds);
    std::printf("  statuses:");
    for (const auto& [status, n] : sender.Statuses())
        std::printf(" %d x%d", status, n);
    if (!sender.FirstError().empty()) std::printf("  (%s)", sender.FirstError().c_str());
    std::printf(
        "\n  frame step: longest %.3f ms, p99 %.3f ms, median %.3f ms, sending frame "
        "%.3f ms; goal <= %.1f ms: %s\n",
        longest, p99, at(0.5), sendMs, kGoalMs, longest <= kGoalMs ? "met" : "MISSED");
    // For bench/run: the scheme (or "url" for --url) names the figure.
    std::string key = std::strncmp(label, "https", 5) == 0   ? "https"
                      : std::strncmp(label, "http ", 5) == 0 ? "http"
                                                             : "url";
    std::printf("figure http_inflight_longest_step_%s_ms %.3f ms\n", key.c_str(), longest);
    std::printf("figure http_inflight_p99_step_%s_ms %.3f ms\n", key.c_str(), p99);
    return longest <= kGoalMs ? 0 : 2;
}

void AnswerLate(test::LoopbackHttpServer& server, int delayMs) {
    server.Routes().Post("/slow", [delayMs](const httplib::Request& req, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        res.set_content(req.body, "application/json");
    });
    server.Start();
}

int Main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "http_inflight: %s needs a value\n", arg.c_str());
                std::exit(1);
            }
            return argv[++i];
        };
        if (arg == "--url") {
            o.url = value();
        } else if (arg == "--ca-file") {
            o.caFile = value();
        } else if (arg == "--count") {
            o.count = std::max(1, std::atoi(value().c_str()));
        } else if (arg == "--delay-ms") {
            o.delayMs = std::max(0, std::atoi(value().c_str()));
        } else {
            std::fprintf(stderr,
                         "usage: http_inflight [--url URL [--ca-file PEM]] [--count N] "
                         "[--delay-ms MS]\n");
            return 1;
        }
    }
    if (!o.url.empty()) return RunOnce(o.url.c_str(), o.url, o.caFile, o.count);

    std::string pattern = (std::filesystem::temp_directory_path() / "pomora-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    std::filesystem::path dir = pattern;
    int result = 0;
    {
        test::TestCertificates files = test::MakeTestCertificates(dir);
        test::LoopbackHttpServer plain;
        test::LoopbackHttpServer secure(files.serverCert, files.serverKey);
        AnswerLate(plain, o.delayMs);
        AnswerLate(secure, o.delayMs);
        result = std::max(result, RunOnce("http (loopback)", plain.Url("/slow"), "", o.count));
        result = std::max(result, RunOnce("https (loopback)", secure.Url("/slow"),
                                          files.caFile.string(), o.count));
    }
    std::filesystem::remove_all(dir);
    return result;
}

}  // namespace
}  // namespace pomora

int main(int argc, char** argv) {
    return pomora::Main(argc, argv);
}
