#pragma once

#include <string_view>

namespace pomora {

// Sound effects by clip number; the shell's clip list holds one clip per value, in order.
enum class SoundEffects { CLICK = 0, GEN_COIN = 1, ADD_COIN = 2, SYNTHESIS = 3, WELCOME_BACK = 4 };

inline constexpr std::string_view kSoundEffectNames[] = {"CLICK", "GEN_COIN", "ADD_COIN",
                                                         "SYNTHESIS", "WELCOME_BACK"};

}  // namespace pomora
