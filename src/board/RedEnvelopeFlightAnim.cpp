/*
 * Sends this node's children from a start point to an end point, each on its own tween, with a
 * coroutine pacing the launches. Play first clears what an earlier flight left behind, then starts
 * the coroutine anew. `_flight` holds the id of the running coroutine, and 0 means that none runs.
 */
#include "board/RedEnvelopeFlightAnim.h"

#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Tween.h"

namespace pomora {

void RedEnvelopeFlightAnim::Bind(Binder& binder) {
    binder.Value("_sleep", _sleep);
}

void RedEnvelopeFlightAnim::Play(Vec3 start, Vec3 end) {
    _start = start;
    _end = end;
    // The routine and the tweens are stopped separately: ending the launches does not by itself
    // end the moves already begun.
    if (_flight != 0) StopRoutine(_flight);
    GetEngine().Tweens().KillAll(this);
    // Envelopes left in the air by the last flight wait, hidden, for their own launch.
    for (const NodePtr& envelope : GetNode().Children())
        envelope->SetActive(false);
    GetNode().SetPosition(start);
    GetNode().SetActive(true);
    _flight = StartRoutine(Fly());
}

Routine RedEnvelopeFlightAnim::Fly() {
    Node& group = GetNode();
    const size_t count = group.ChildCount();
    for (size_t i = 0; i < count; ++i) {
        if (Node* envelope = group.Child(i)) {
            envelope->SetPosition(_start);
            envelope->SetActive(true);
            // Held weakly, so an envelope destroyed in the air is skipped when its tween
            // completes.
            NodeRef landing = envelope->Ref();
            CreateTween().AppendMove(*envelope, _end, kFlightSeconds).OnComplete([landing] {
                if (auto node = landing.lock()) node->SetActive(false);
            });
        }
        co_await Seconds{_sleep};
    }
    // The wait follows the last launch too: three envelopes at 0.1 s hide the group at about 0.3
    // s.
    group.SetActive(false);
    _flight = 0;
}

}  // namespace pomora
