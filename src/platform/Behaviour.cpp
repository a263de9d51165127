/*
 * Passes timers, routines, tweens and posted actions on to the engine's shared services, naming
 * this behaviour as their owner. That owner is what the destructor uses to end whatever is still
 * pending. These calls reach the engine through the node, so they need a behaviour already
 * attached to one.
 */
#include "platform/Behaviour.h"

#include <cmath>

#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Scene.h"

namespace pomora {

namespace {

// Rounds, since 0.7f is slightly below 0.7: cutting off would give 699999, not 700000.
int64_t Micros(float seconds) {
    return std::llround(static_cast<double>(seconds) * 1e6);
}

}  // namespace

Behaviour::~Behaviour() {
    _life.End();
    // A behaviour never attached to a node has no way to the engine, and could not have started
    // anything through it.
    if (_node != nullptr) {
        Engine& engine = GetEngine();
        engine.Timers().CancelAll(this);
        engine.Routines().StopAll(this);
        engine.Tweens().KillAll(this);
    }
}

Engine& Behaviour::GetEngine() const {
    return _node->GetScene().GetEngine();
}

TimerId Behaviour::InvokeRepeating(std::function<void()> fn, float firstDelay, float period) {
    Engine& engine = GetEngine();
    // The period is kept at 1 or more, because 0 is what Invoke passes for a timer that does not
    // repeat.
    return engine.Timers().Add(std::move(fn), engine.GetClock().TimeMicros() + Micros(firstDelay),
                               std::max<int64_t>(1, Micros(period)), this);
}

TimerId Behaviour::Invoke(std::function<void()> fn, float delay) {
    Engine& engine = GetEngine();
    return engine.Timers().Add(std::move(fn), engine.GetClock().TimeMicros() + Micros(delay), 0,
                               this);
}

void Behaviour::CancelInvoke(TimerId id) {
    GetEngine().Timers().Cancel(id);
}

void Behaviour::CancelAllInvokes() {
    GetEngine().Timers().CancelAll(this);
}

RoutineId Behaviour::StartRoutine(Routine routine) {
    return GetEngine().Routines().Start(std::move(routine), this);
}

void Behaviour::StopRoutine(RoutineId id) {
    GetEngine().Routines().Stop(id);
}

void Behaviour::StopAllRoutines() {
    GetEngine().Routines().StopAll(this);
}

Tween& Behaviour::CreateTween() {
    return GetEngine().Tweens().Create(this);
}

void Behaviour::Post(std::function<void()> action) {
    GetEngine().GetDispatcher().Enqueue(Watch(), std::move(action));
}

}  // namespace pomora
