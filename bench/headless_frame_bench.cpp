// What one frame of the home screen costs without drawing: a logged-in player, a full board,
// the tutorial done, every timer of the home screen and the board running, the coin tick
// firing every 4 s; then the same with two dialogs open. Each
// sample is one Tick of 1/60 s; the counters give the median and the 99th percentile.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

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
        host.Frames(1);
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
BENCHMARK(BM_HeadlessHomeFrame)->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BM_HeadlessHomeFrameTwoDialogs(benchmark::State& state) {
    MeasureFrames(state, true);
}
BENCHMARK(BM_HeadlessHomeFrameTwoDialogs)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pomora

BENCHMARK_MAIN();
