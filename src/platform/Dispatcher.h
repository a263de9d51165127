#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "platform/Lifetime.h"

namespace pomora {

// The main-thread dispatcher: any thread may queue an action; the frame loop runs the queued
// actions in order. It is the only object another thread may touch.
class Dispatcher {
public:
    void Enqueue(std::function<void()> action);
    // The same for an action on behalf of `owner`: it runs only if the owner still lives when
    // its turn comes (take the watch on the main loop, before handing it to another thread).
    void Enqueue(LifeWatch owner, std::function<void()> action);
    // Runs every action queued before the call, in order; actions queued while running wait
    // for the next call. Main thread only.
    void RunPending();
    bool Empty() const;

private:
    mutable std::mutex _mutex;
    std::vector<std::function<void()>> _queue;
};

}  // namespace pomora
