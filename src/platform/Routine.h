#pragma once

// Resumable routines: C++20 coroutines driven by the frame loop. A routine is created by the
// call that returns it and runs only once started (Behaviour::StartRoutine); it then runs at
// once up to its first wait. Inside a routine:
//
//     co_await NextFrame{};          // resume in the next frame
//     co_await Seconds{0.5f};        // resume once 0.5 s of frame time have passed, never
//                                    // before the next frame
//     co_await WaitUntil{pred};      // resume in the first frame where pred() holds
//     co_await OtherRoutine();       // run another routine to its end
//
// A routine that is dropped without being started does nothing.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pomora {

class Clock;
class RoutineScheduler;
struct RoutineSlot;

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        // g++ 12 would otherwise try to build the promise from the routine's arguments.
        promise_type() {}  // NOLINT(modernize-use-equals-default)
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        RoutineSlot* slot = nullptr;           // the started routine this one runs inside
        std::coroutine_handle<> continuation;  // the routine that awaits this one, if any
        std::exception_ptr exception;
    };

    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(_handle); }
    ChildAwaiter operator co_await() && noexcept { return ChildAwaiter{_handle}; }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle handle) : _handle(handle) {}
    Handle Release() { return std::exchange(_handle, {}); }

    Handle _handle;
};

// The state of one started routine: its outermost frame and the innermost frame that waits.
struct RoutineSlot {
    RoutineScheduler* scheduler = nullptr;
    Routine::Handle root;
    std::coroutine_handle<> waiting;
    int64_t resumeFrame = 0;      // resume no earlier than this frame number
    int64_t resumeMicros = 0;     // and no earlier than this frame time
    std::function<bool()> until;  // and only once this holds, when set
    const void* owner = nullptr;
    uint64_t id = 0;
    bool finished = false;
    bool cancelled = false;
    bool running = false;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct Seconds {
    float seconds = 0;
    explicit Seconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> ready;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

using RoutineId = uint64_t;

// Owns every started routine and resumes those whose wait has ended, once per frame.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Clock& clock) : _clock(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs `routine` now up to its first wait. An exception that escapes it propagates here.
    RoutineId Start(Routine routine, const void* owner);
    void Stop(RoutineId id);
    void StopAll(const void* owner);
    // Resumes every routine whose wait has ended, in the order they were started. An
    // exception that escapes a routine ends it and propagates out of this call.
    void ResumeDue(int64_t frame);

    size_t Count() const;
    int64_t Frame() const { return _frame; }
    int64_t NowMicros() const;

private:
    void Resume(RoutineSlot& slot);
    void Collect();

    const Clock& _clock;
    std::vector<std::unique_ptr<RoutineSlot>> _slots;
    uint64_t _nextId = 1;
    int64_t _frame = 0;
    int _resuming = 0;  // >0 while ResumeDue runs: slots are then only marked, not erased
};

}  // namespace pomora
