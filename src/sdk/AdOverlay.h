#pragma once

// The simulated SDK's advertisement in the window: a full-screen overlay with a countdown and
// a close button, "跳过" while the video runs and "关闭" once it has run to its end. Only a
// rewarded video shows the line that promises a reward; an interstitial pays nothing.

#include <functional>

#include "platform/Behaviour.h"

namespace pomora {

class Button;
class Text;

class AdOverlay : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "AdOverlay";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;
    void Update() override;

    // Plays for `seconds` of frame time; `closed` hears whether the player watched to the end.
    // The overlay goes when the player closes it.
    void Begin(float seconds, bool rewarded, std::function<void(bool watched)> closed);

    Text* gmTextCountdown = nullptr;
    Button* gmButtonClose = nullptr;
    Text* gmTextHint = nullptr;

private:
    void ShowTime();

    Text* _closeLabel = nullptr;  // found once when bound: ShowTime runs every frame
    float _left = 0;
    std::function<void(bool)> _closed;
};

}  // namespace pomora
