#pragma once

// The visitors of the home screen once the game has started: the treasure chest sets out every
// 60 seconds (first after 30), the rabbit comes by every 120 (first after 60) and the turtle
// every 120 (first after 120). Each stays until the dialog it opened is closed.

#include <string_view>

#include "platform/Behaviour.h"

namespace pomora {

class Rabbit;
class TreasureChest;
class Turtle;

class Visitors : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "Visitors";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    void Start();
    void PlayTreasureChest();
    void PlayRabbit();
    void PlayTurtle();

    TreasureChest* scriptTreasureChest = nullptr;
    Rabbit* scriptRabbit = nullptr;
    Turtle* scriptTurtle = nullptr;
};

}  // namespace pomora
