/*
 * Looks the shell up in the current context on each call.
 */
#include "state/Shell.h"

#include "state/GameContext.h"

namespace pomora {

Shell& Shell::Get() {
    return GameContext::Current().GetShell();
}

}  // namespace pomora
