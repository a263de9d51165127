/*
 * Sets three repeating timers going in Start, each of which calls Play on one visitor.
 */
#include "app/Visitors.h"

#include "app/Rabbit.h"
#include "app/TreasureChest.h"
#include "app/Turtle.h"
#include "platform/Binder.h"

namespace pomora {

void Visitors::Bind(Binder& binder) {
    binder.BindController("scriptTreasureChest", scriptTreasureChest);
    binder.BindController("scriptRabbit", scriptRabbit);
    binder.BindController("scriptTurtle", scriptTurtle);
}

void Visitors::Start() {
    // With these delays the chest starts at 30, 90, 150, the rabbit at 60, 180 and the turtle at
    // 120, 240, so no two are due at the same second.
    InvokeRepeating([this] { PlayTreasureChest(); }, 30, 60);
    InvokeRepeating([this] { PlayRabbit(); }, 60, 120);
    InvokeRepeating([this] { PlayTurtle(); }, 120, 120);
}

void Visitors::PlayTreasureChest() {
    scriptTreasureChest->Play();
}

void Visitors::PlayRabbit() {
    scriptRabbit->Play();
}

void Visitors::PlayTurtle() {
    scriptTurtle->Play();
}

}  // namespace pomora
