#pragma once

// The stream of red envelopes that flies from a merge that paid cash to the cash balance: the
// animation's own children, launched one by one from the merge point, each hidden as it lands.
// The group goes once the last one is launched; envelopes still in the air go with it.

#include <cstdint>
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

    // Starts a flight from `start` to `end` (world positions). A flight still under way is
    // replaced: two grants landing close together show as one stream, not two tangled ones.
    void Play(Vec3 start, Vec3 end);

private:
    Routine Fly();

    float _sleep = 0.1f;  // seconds between two launches
    Vec3 _start{};
    Vec3 _end{};
    RoutineId _flight = 0;
    uint32_t _generation = 0;
};

}  // namespace pomora
