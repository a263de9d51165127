#pragma once

// Value tweening on frame time: moves (world position), rotations about z, scales, plain
// values, intervals and callbacks, played one after another as a sequence. A tween made by
// TweenRunner starts playing at once; each step takes its start value when it begins. The
// default easing is OutQuad. A tween whose node is destroyed stops without completing, and so
// does a tween whose owner (the behaviour that made it) goes: its callbacks never run late.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"

namespace pomora {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutCubic, OutBack };

float Evaluate(Ease ease, float t);

class Tween {
public:
    Tween& AppendMove(Node& node, Vec3 worldTarget, float duration);
    Tween& AppendLocalMove(Node& node, Vec3 localTarget, float duration);
    // From the node's current angle, read in the range [0, 360), straight to `degrees`.
    Tween& AppendRotateZ(Node& node, float degrees, float duration);
    Tween& AppendScale(Node& node, Vec3 target, float duration);
    Tween& AppendValue(float from, float to, float duration, std::function<void(float)> apply);
    Tween& AppendInterval(float duration);
    Tween& AppendCallback(std::function<void()> fn);
    // The easing of the step appended last.
    Tween& SetEase(Ease ease);
    Tween& OnComplete(std::function<void()> fn);
    void Kill() { _killed = true; }

    bool Finished() const { return _finished || _killed; }
    // Advances by dtMicros; returns true when the tween ended in this call (completed or
    // stopped because its node went). Time is counted in microseconds so that a tween of
    // 0.3 s ends exactly after 0.3 s of frames.
    bool Advance(int64_t dtMicros);

private:
    struct Step {
        int64_t duration = 0;  // microseconds
        Ease ease = Ease::OutQuad;
        NodeRef target;  // empty: the step has no node
        bool hasTarget = false;
        std::function<void()> begin;
        std::function<void(float)> apply;  // eased progress 0..1
    };
    Step& Add(Step step);

    std::vector<Step> _steps;
    size_t _current = 0;
    int64_t _elapsed = 0;
    bool _begun = false;
    bool _finished = false;
    bool _killed = false;
    std::function<void()> _complete;
};

class Clock;

class TweenRunner {
public:
    explicit TweenRunner(const Clock& clock) : _clock(clock) {}

    // An empty tween to append steps to, belonging to `owner` (Behaviour::CreateTween).
    Tween& Create(const void* owner);
    // Stops every tween of `owner` without completing it.
    void KillAll(const void* owner);

    // Advances every tween to the clock's frame time: a tween made during a frame starts
    // counting from the moment it was made. Completion callbacks run here, in creation order.
    void Advance();
    size_t Count() const { return _tweens.size(); }

private:
    struct Entry {
        std::unique_ptr<Tween> tween;
        int64_t lastMicros;
        const void* owner;
    };
    const Clock& _clock;
    std::vector<Entry> _tweens;
};

}  // namespace pomora
