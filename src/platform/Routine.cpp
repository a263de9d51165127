/*
 * Runs coroutines as routines that the frame loop resumes. Starting one moves its outermost frame
 * into a slot and resumes it at once; a wait then records the suspended frame and its wake
 * conditions in that slot, where ResumeDue checks them. Awaiting a child hands it the parent's
 * slot and control, and the child's end hands control back. Finished or stopped slots are first
 * marked, then destroyed by Collect.
 */
#include "platform/Routine.h"

#include <cmath>

#include "platform/Clock.h"

namespace pomora {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_handle) _handle.destroy();
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) _handle.destroy();
}

// A child's end resumes its parent directly. Without a parent the slot is marked finished and
// control returns to the scheduler; the frame stays suspended, so its exception can still be read.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
    auto& promise = finished.promise();
    if (promise.continuation) return promise.continuation;
    if (promise.slot != nullptr) promise.slot->finished = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    child.promise().slot = parent.promise().slot;
    child.promise().continuation = parent;
    return child;
}

void Routine::ChildAwaiter::await_resume() const {
    if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    RoutineSlot* slot = h.promise().slot;
    slot->waiting = h;
    slot->resumeFrame = slot->scheduler->Frame() + 1;
    slot->resumeMicros = 0;
    // A predicate left from an earlier WaitUntil would otherwise hold this wait back too.
    slot->until = nullptr;
}

void Seconds::await_suspend(Routine::Handle h) const noexcept {
    RoutineSlot* slot = h.promise().slot;
    slot->waiting = h;
    slot->resumeFrame = slot->scheduler->Frame() + 1;
    // With 2,000,000 on the clock, 0.5 s gives 2,500,000; the frame condition above still applies
    // when the time is zero.
    slot->resumeMicros =
        slot->scheduler->NowMicros() + std::llround(static_cast<double>(seconds) * 1e6);
    slot->until = nullptr;
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
    RoutineSlot* slot = h.promise().slot;
    slot->waiting = h;
    slot->resumeFrame = slot->scheduler->Frame() + 1;
    slot->resumeMicros = 0;
    slot->until = std::move(ready);
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& slot : _slots) {
        if (slot->root) slot->root.destroy();
    }
}

int64_t RoutineScheduler::NowMicros() const {
    return _clock.TimeMicros();
}

RoutineId RoutineScheduler::Start(Routine routine, const void* owner) {
    if (!routine.Valid()) return 0;
    auto slot = std::make_unique<RoutineSlot>();
    slot->scheduler = this;
    slot->root = routine.Release();
    slot->root.promise().slot = slot.get();
    slot->waiting = slot->root;
    slot->owner = owner;
    slot->id = _nextId++;
    // The slot lives on the heap, so this reference survives growth of _slots. The id is copied
    // because Collect may free the slot.
    RoutineSlot& ref = *slot;
    _slots.push_back(std::move(slot));
    RoutineId id = ref.id;
    Resume(ref);
    Collect();
    return id;
}

void RoutineScheduler::Resume(RoutineSlot& slot) {
    auto next = slot.waiting;
    slot.waiting = nullptr;
    // While this is set Collect spares the slot, so a routine that stops itself is not destroyed
    // in mid-execution.
    slot.running = true;
    next.resume();
    slot.running = false;
    if (slot.finished && slot.root.promise().exception) {
        // Copied first, because Collect may destroy the promise that holds it.
        auto error = slot.root.promise().exception;
        slot.cancelled = true;
        Collect();
        std::rethrow_exception(error);
    }
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& slot : _slots) {
        if (slot->id == id) slot->cancelled = true;
    }
    Collect();
}

void RoutineScheduler::StopAll(const void* owner) {
    for (auto& slot : _slots) {
        if (slot->owner == owner) slot->cancelled = true;
    }
    Collect();
}

void RoutineScheduler::ResumeDue(int64_t frame) {
    _frame = frame;
    int64_t now = NowMicros();
    // Routines started while this runs wait for a later frame, so a snapshot of the count is
    // enough; slots are only removed by Collect, outside the loop.
    size_t count = _slots.size();
    ++_resuming;
    try {
        for (size_t i = 0; i < count; ++i) {
            RoutineSlot& slot = *_slots[i];
            if (slot.finished || slot.cancelled || !slot.waiting) continue;
            if (frame < slot.resumeFrame || now < slot.resumeMicros) continue;
            // Tested last, so the predicate is not called before the frame and time conditions
            // hold.
            if (slot.until && !slot.until()) continue;
            Resume(slot);
        }
    } catch (...) {
        // Left raised, the counter would keep Collect from ever erasing again. Due routines not
        // reached in this pass keep their waits for the next one.
        --_resuming;
        Collect();
        throw;
    }
    --_resuming;
    Collect();
}

void RoutineScheduler::Collect() {
    if (_resuming > 0) return;
    std::erase_if(_slots, [](const std::unique_ptr<RoutineSlot>& slot) {
        if ((!slot->finished && !slot->cancelled) || slot->running) return false;
        slot->root.destroy();
        return true;
    });
}

size_t RoutineScheduler::Count() const {
    size_t n = 0;
    for (const auto& slot : _slots) {
        if (!slot->finished && !slot->cancelled) ++n;
    }
    return n;
}

}  // namespace pomora
