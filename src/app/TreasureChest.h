#pragma once

// The treasure chest: each Play puts it at the first waypoint of its path and sends it from
// waypoint to waypoint, 3 seconds a leg (the first leg is a rest where it stands); it waits at
// the last one until tapped or sent out again. A tap opens its reward dialog, and the chest
// goes when that dialog closes.

#include <string_view>

#include "platform/Behaviour.h"

namespace pomora {

class Button;
class DialogGetTreasureChest;

class TreasureChest : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "TreasureChest";
    std::string_view TypeName() const override { return kTypeName; }

    // Seconds from one waypoint to the next.
    static constexpr float kLegSeconds = 3.0f;

    void Bind(Binder& binder) override;
    void OnFirstActivate() override;

    void Play();

    Node* gmTransformPaths = nullptr;
    Button* gmButton = nullptr;
    DialogGetTreasureChest* scriptGetTreasureChest = nullptr;
};

}  // namespace pomora
