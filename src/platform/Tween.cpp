/*
 * Plays sequences of steps against the clock, counted in whole microseconds. The Append calls
 * queue steps that pair a begin callback, which reads the start value, with an apply callback,
 * which receives eased progress; Tween::Advance spends the elapsed time on them in order.
 * TweenRunner owns the tweens, hands each one the time since its last turn and erases finished
 * ones at the end of the pass, so a reference from Create must not be kept beyond that.
 */
#include "platform/Tween.h"

#include <cmath>

#include "platform/Clock.h"

namespace pomora {

float Evaluate(Ease ease, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // The two halves meet at t = 0.5: 2 * 0.25 and -1 + 3 * 0.5 both give 0.5.
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::OutCubic: {
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::OutBack: {
            constexpr float s = 1.70158f;
            float u = t - 1;
            // This curve passes its target before settling: at t = 0.5, u is -0.5 and the result
            // is about 1.088. Apply callbacks must accept progress above 1.
            return u * u * ((s + 1) * u + s) + 1;
        }
    }
    return t;
}

namespace {

Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

int64_t MicrosOf(float seconds) {
    // Rounding matters because a float can lie just under its decimal value: 0.7f is about
    // 699999.988 microseconds, which truncation would turn into 699999.
    return std::llround(static_cast<double>(seconds) * 1e6);
}

}  // namespace

Tween::Step& Tween::Add(Step step) {
    _steps.push_back(std::move(step));
    return _steps.back();
}

Tween& Tween::AppendMove(Node& node, Vec3 worldTarget, float duration) {
    // Both callbacks share this value: begin fills it when the step starts, not when it is
    // appended, so a move continues from wherever earlier steps left the node.
    auto start = std::make_shared<Vec3>();
    NodeRef ref = node.Ref();
    Add({MicrosOf(duration), Ease::OutQuad, ref, true,
         [ref, start] {
             if (auto n = ref.lock()) *start = n->Position();
         },
         [ref, start, worldTarget](float e) {
             if (auto n = ref.lock()) n->SetPosition(Lerp(*start, worldTarget, e));
         }});
    return *this;
}

Tween& Tween::AppendLocalMove(Node& node, Vec3 localTarget, float duration) {
    auto start = std::make_shared<Vec3>();
    NodeRef ref = node.Ref();
    Add({MicrosOf(duration), Ease::OutQuad, ref, true,
         [ref, start] {
             if (auto n = ref.lock()) *start = n->LocalPosition();
         },
         [ref, start, localTarget](float e) {
             if (auto n = ref.lock()) n->SetLocalPosition(Lerp(*start, localTarget, e));
         }});
    return *this;
}

Tween& Tween::AppendRotateZ(Node& node, float degrees, float duration) {
    auto start = std::make_shared<float>();
    NodeRef ref = node.Ref();
    Add({MicrosOf(duration), Ease::OutQuad, ref, true,
         [ref, start] {
             if (auto n = ref.lock()) {
                 // fmod keeps the sign, so -90 becomes 270 below. The target is not wrapped, so
                 // going from 350 to 10 turns back through 340 degrees.
                 float a = std::fmod(n->LocalRotationZ(), 360.0f);
                 *start = a < 0 ? a + 360.0f : a;
             }
         },
         [ref, start, degrees](float e) {
             if (auto n = ref.lock()) n->SetLocalRotationZ(*start + (degrees - *start) * e);
         }});
    return *this;
}

Tween& Tween::AppendScale(Node& node, Vec3 target, float duration) {
    auto start = std::make_shared<Vec3>();
    NodeRef ref = node.Ref();
    Add({MicrosOf(duration), Ease::OutQuad, ref, true,
         [ref, start] {
             if (auto n = ref.lock()) *start = n->LocalScale();
         },
         [ref, start, target](float e) {
             if (auto n = ref.lock()) n->SetLocalScale(Lerp(*start, target, e));
         }});
    return *this;
}

Tween& Tween::AppendValue(float from, float to, float duration, std::function<void(float)> apply) {
    // With no node to watch, the step runs until the tween ends or is killed. The wrapper calls
    // apply unchecked, so it must not be empty.
    Add({MicrosOf(duration),
         Ease::OutQuad,
         {},
         false,
         nullptr,
         [from, to, apply = std::move(apply)](float e) { apply(from + (to - from) * e); }});
    return *this;
}

Tween& Tween::AppendInterval(float duration) {
    Add({MicrosOf(duration), Ease::Linear, {}, false, nullptr, nullptr});
    return *this;
}

Tween& Tween::AppendCallback(std::function<void()> fn) {
    // The callback rides as the begin of a zero-length step, so it runs once, in the same Advance
    // that completes the step before it.
    Add({0, Ease::Linear, {}, false, std::move(fn), nullptr});
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    if (!_steps.empty()) _steps.back().ease = ease;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    _complete = std::move(fn);
    return *this;
}

bool Tween::Advance(int64_t dtMicros) {
    if (Finished()) return false;
    int64_t left = dtMicros;
    // One call may complete several steps, carrying unused time forward: 160 ms against a step
    // with 100 ms left gives the next one 60 ms. A tween without steps completes at once.
    while (_current < _steps.size()) {
        Step& step = _steps[_current];
        // Tested before begin and apply; a lost node ends the whole sequence, including later
        // steps that use other nodes, and skips the completion callback.
        if (step.hasTarget && step.target.expired()) {
            _killed = true;
            return true;
        }
        if (!_begun) {
            _begun = true;
            _elapsed = 0;
            if (step.begin) step.begin();
        }
        int64_t remaining = step.duration - _elapsed;
        if (left < remaining) {
            _elapsed += left;
            if (step.apply) {
                step.apply(
                    Evaluate(step.ease, static_cast<float>(static_cast<double>(_elapsed) /
                                                           static_cast<double>(step.duration))));
            }
            return false;
        }
        // A negative duration ends the step at once and must not add time to what is left.
        left -= remaining > 0 ? remaining : 0;
        // The last call passes exactly 1 without going through Evaluate, so the step lands on its
        // target whatever its easing.
        if (step.apply) step.apply(1.0f);
        ++_current;
        _begun = false;
    }
    // Set before the callback, so Finished() is already true inside it.
    _finished = true;
    if (_complete) _complete();
    return true;
}

Tween& TweenRunner::Create(const void* owner) {
    // The tween has its own allocation, so the returned reference survives growth of the vector.
    _tweens.push_back(Entry{std::make_unique<Tween>(), _clock.TimeMicros(), owner});
    return *_tweens.back().tween;
}

void TweenRunner::KillAll(const void* owner) {
    for (Entry& e : _tweens) {
        // Only marks the tween; the entry stays until the next Advance erases it, so indices hold
        // if a callback calls this during the pass.
        if (e.owner == owner) e.tween->Kill();
    }
}

void TweenRunner::Advance() {
    int64_t now = _clock.TimeMicros();
    // Completion callbacks may start new tweens; those count from where they were made.
    size_t count = _tweens.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = _tweens[i];
        int64_t dt = now - e.lastMicros;
        // Stored before the tween advances, because a callback that creates a tween can reallocate
        // the vector and leave this entry reference dangling.
        e.lastMicros = now;
        e.tween->Advance(dt);
    }
    std::erase_if(_tweens, [](const Entry& e) { return e.tween->Finished(); });
}

}  // namespace pomora
