#pragma once

// A behaviour is a controller attached to a node. It gets a hook when its node is first
// activated, a per-frame step while the node is active, pointer events when it is hit, and
// owns everything asynchronous it starts: timers, routines, tweens and actions posted to the
// main loop run while the node exists, shown or hidden, and end with it. Whatever else may call
// back late (an SDK listener, a signal) holds the behaviour's Watch().

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.h"
#include "platform/Lifetime.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Timers.h"

namespace pomora {

class Binder;
class Engine;
class Node;
class Tween;

struct PointerEvent {
    Vec2 position;       // screen pixels
    Vec2 delta;          // movement since the previous event of this press
    Vec2 pressPosition;  // where the press began
};

// One field of a controller bound to a node of the scene, for tools that list widgets.
struct Binding {
    std::string field;
    Node* node = nullptr;
};

class Behaviour {
public:
    Behaviour() = default;
    virtual ~Behaviour();
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;

    // The controller's class name, as the scene files name it.
    virtual std::string_view TypeName() const = 0;

    Node& GetNode() const { return *_node; }
    Engine& GetEngine() const;

    // Binds the fields to the scene. Runs once, after the whole scene (or copy) is built and
    // before any first activation. Throws SceneError for a missing or mistyped widget.
    virtual void Bind(Binder& /*binder*/) {}
    // Runs once, when the node is first active in the hierarchy.
    virtual void OnFirstActivate() {}
    // Runs every frame while the node is active in the hierarchy.
    virtual void Update() {}

    // Pointer events, bubbled from the hit node towards the root until one returns true.
    virtual bool OnPointerDown(const PointerEvent& /*e*/) { return false; }
    // Sent to the behaviour that took the press.
    virtual void OnPointerUp(const PointerEvent& /*e*/) {}
    // A behaviour that accepts drags gets OnDrag for every move of a press that began on it
    // or below it, once the pointer has moved past the drag threshold.
    virtual bool AcceptsDrag() const { return false; }
    virtual void OnDrag(const PointerEvent& /*e*/) {}
    virtual void OnEndDrag(const PointerEvent& /*e*/) {}
    // Per-widget hit-test filter: false lets a press at this screen point fall through this
    // node to what lies below it.
    virtual bool RaycastFilter(Vec2 /*screenPoint*/) const { return true; }

    // Timers: seconds of frame time. Each fires at most once per frame.
    TimerId InvokeRepeating(std::function<void()> fn, float firstDelay, float period);
    TimerId Invoke(std::function<void()> fn, float delay);
    void CancelInvoke(TimerId id);
    void CancelAllInvokes();
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    // An empty tween to append steps to; it stops, without completing, if this behaviour goes.
    Tween& CreateTween();
    // Runs `action` on the main loop's next dispatcher pass, if this behaviour still lives then.
    // Main thread; other threads enqueue on the dispatcher with a Watch() taken here.
    void Post(std::function<void()> action);

    LifeWatch Watch() const { return _life.Watch(); }

    bool Activated() const { return _activated; }
    // The controller's entry of its scene file ("type", "refs", "values").
    const Json& Config() const { return _config; }
    const std::vector<Binding>& Bindings() const { return _bindings; }

private:
    friend class Binder;
    friend class Node;
    friend class Scene;

    Lifetime _life;
    Node* _node = nullptr;
    bool _bound = false;
    bool _activated = false;
    Json _config = Json::object();
    std::vector<Binding> _bindings;
};

}  // namespace pomora
