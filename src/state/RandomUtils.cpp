#include "state/RandomUtils.h"

#include "platform/Random.h"
#include "state/GameServices.h"

namespace pomora {

::pomora::Random& RandomUtils::Random() {
    return GameServices::GetRandom();
}

}  // namespace pomora
