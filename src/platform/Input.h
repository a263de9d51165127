#pragma once

// The primary pointer (the mouse, or the first touch). The renderer or a test queues events;
// the frame loop takes them at the start of the next frame, so every read of a frame sees the
// same state.

#include <vector>

#include "platform/Math.h"

namespace pomora {

enum class PointerAction { Press, Move, Release };

struct PointerInput {
    PointerAction action;
    Vec2 position;
};

class Input {
public:
    // Main thread.
    void QueuePress(Vec2 p) { _queued.push_back({PointerAction::Press, p}); }
    void QueueMove(Vec2 p) { _queued.push_back({PointerAction::Move, p}); }
    void QueueRelease(Vec2 p) { _queued.push_back({PointerAction::Release, p}); }

    // This frame's state.
    bool PointerDown() const { return _down; }
    bool PointerUp() const { return _up; }
    bool PointerHeld() const { return _held; }
    Vec2 PointerPosition() const { return _position; }

    // The frame loop: takes the queued events as this frame's.
    std::vector<PointerInput> BeginFrame();

private:
    std::vector<PointerInput> _queued;
    bool _down = false;
    bool _up = false;
    bool _held = false;
    Vec2 _position;
};

}  // namespace pomora
