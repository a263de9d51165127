/*
 * Collects actions from different threads under one mutex and runs them in batches on the frame
 * loop with that mutex released.
 */
#include "platform/Dispatcher.h"

namespace pomora {

void Dispatcher::Enqueue(std::function<void()> action) {
    std::lock_guard lock(_mutex);
    _queue.push_back(std::move(action));
}

void Dispatcher::Enqueue(LifeWatch owner, std::function<void()> action) {
    Enqueue([owner = std::move(owner), action = std::move(action)] {
        if (owner.Alive()) action();
    });
}

void Dispatcher::RunPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(_mutex);
        // Running the actions under the lock would deadlock as soon as one calls Enqueue.
        batch.swap(_queue);
    }
    for (auto& action : batch)
        action();
}

bool Dispatcher::Empty() const {
    std::lock_guard lock(_mutex);
    return _queue.empty();
}

}  // namespace pomora
