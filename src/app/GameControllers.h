#pragma once

namespace pomora {

class BehaviourRegistry;

// Makes every controller of the game known to the scene files by its class name.
void RegisterGameControllers(BehaviourRegistry& registry);

}  // namespace pomora
