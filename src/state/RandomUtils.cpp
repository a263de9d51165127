/*
 * Fetches the generator from the current game context's engine on each call.
 */
#include "state/RandomUtils.h"

#include "platform/Engine.h"
#include "platform/Random.h"
#include "state/GameContext.h"

namespace pomora {

::pomora::Random& RandomUtils::Random() {
    return GameContext::Current().GetEngine().GetRandom();
}

}  // namespace pomora
