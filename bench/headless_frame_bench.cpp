// What one frame of the home screen costs without drawing: a logged-in player, a full board,
// the tutorial done, every timer of the home screen and the board running, the coin tick
// firing every 4 s; then the same with two dialogs open. Each
// sample is one Tick of 1/60 s; the counters give the median and the 99th percentile.
//
// POMORA_BENCH_FRAMES sets the frames measured (20,000 by default). Under callgrind
// (valgrind --tool=callgrind --collect-atstart=no) only the measured frames are counted, so
// the instructions of one frame are the total over that number.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define POMORA_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define POMORA_COLLECT()
#endif

#include "BenchScenes.h"
#include "automation/HeadlessHost.h"

namespace pomora {
namespace {

void MeasureFrames(benchmark::State& state, bool twoDialogs) {
    HeadlessHost host(bench::FullBoard());
    host.Start();
    host.Advance(130);  // past every first delay, the turtle's 120 s included
    if (!bench::OnHome(host)) {
        state.SkipWithError("the home screen is not shown");
        return;
    }
    if (twoDialogs) bench::OpenTwoDialogs(host);
    std::vector<double> samples;
    samples.reserve(1 << 16);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        POMORA_COLLECT();
        host.Frames(1);
        POMORA_COLLECT();
        samples.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(samples.begin(), samples.end());
    auto at = [&](double q) {
        return samples[static_cast<size_t>(q * static_cast<double>(samples.size() - 1))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
}

void BM_HeadlessHomeFrame(benchmark::State& state) {
    MeasureFrames(state, false);
}

void BM_HeadlessHomeFrameTwoDialogs(benchmark::State& state) {
    MeasureFrames(state, true);
}

int Frames() {
    const char* frames = std::getenv("POMORA_BENCH_FRAMES");
    int n = frames != nullptr ? std::atoi(frames) : 0;
    return n > 0 ? n : 20000;
}

}  // namespace
}  // namespace pomora

int main(int argc, char** argv) {
    using namespace pomora;
    benchmark::RegisterBenchmark("BM_HeadlessHomeFrame", BM_HeadlessHomeFrame)
        ->Iterations(Frames())
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_HeadlessHomeFrameTwoDialogs", BM_HeadlessHomeFrameTwoDialogs)
        ->Iterations(Frames())
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
