#pragma once

// The red envelopes that fly to the cash balance after a merge paid cash: the animation's own
// children, launched one after another from the merge point, each gone when it lands. The
// whole group goes once the last one is launched; envelopes still in the air go with it.
//
// One lives on the home screen (Layout/RedEnvelopeFlightAnim, over the board, hidden until it
// plays). A caller binds it with BindController("scriptRedEnvelopeFlightAnim", ...) and calls
//
//     scriptRedEnvelopeFlightAnim->Play(mergedSlot.Position(), cashMarker.Position());
//
// with world positions (Node::Position()). Nothing else is needed: it shows itself, and a
// second Play while one runs starts over from the new start.

#include <string_view>

#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace pomora {

class RedEnvelopeFlightAnim : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "RedEnvelopeFlightAnim";
    std::string_view TypeName() const override { return kTypeName; }

    static constexpr float kFlightSeconds = 0.8f;

    void Bind(Binder& binder) override;

    // Starts a flight from `start` to `end` (world positions): a launch every `_sleep` seconds
    // (0.1 unless the layout says otherwise), each envelope 0.8 s in the air; a flight still
    // running is replaced.
    void Play(Vec3 start, Vec3 end);

private:
    Routine Fly();

    float _sleep = 0.1f;  // seconds between two launches
    Vec3 _start{};
    Vec3 _end{};
    RoutineId _flight = 0;
};

}  // namespace pomora
