/*
 * Checks that actions queued from several threads wait until RunPending() and then run on the
 * thread that calls it. A pass takes only what was queued before it began, so an action that
 * queues another cannot prolong its own pass.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Dispatcher.h"

namespace pomora {
namespace {

TEST(Dispatcher, ActionsFromOtherThreadsRunInTheirOrderOnTheNextPass) {
    Dispatcher dispatcher;
    std::vector<int> seen;  // touched only by RunPending, on this thread
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&dispatcher, &seen, t] {
            for (int i = 0; i < 250; ++i)
                dispatcher.Enqueue([&seen, t, i] { seen.push_back(t * 1000 + i); });
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(seen.empty());
    dispatcher.RunPending();
    ASSERT_EQ(seen.size(), 1000u);
    // Each thread's actions keep the order in which that thread queued them.
    std::vector<int> last(4, -1);
    // Division gives the thread and the remainder its position: 2017 is action 17 of thread 2. The
    // order between threads is left open.
    for (int v : seen) {
        EXPECT_GT(v % 1000, last[static_cast<size_t>(v / 1000)]);
        last[static_cast<size_t>(v / 1000)] = v % 1000;
    }
}

TEST(Dispatcher, AnActionQueuedWhileRunningWaitsForTheNextPass) {
    Dispatcher dispatcher;
    int inner = 0;
    dispatcher.Enqueue([&] { dispatcher.Enqueue([&] { ++inner; }); });
    dispatcher.RunPending();
    EXPECT_EQ(inner, 0);
    EXPECT_FALSE(dispatcher.Empty());
    dispatcher.RunPending();
    EXPECT_EQ(inner, 1);
}

}  // namespace
}  // namespace pomora
