#pragma once

// What the application shell offers to every layer of the game: moving a screen into or out
// of view, sound effects, music and toasts. The shell of the app implements it; lower layers
// reach it through the game context, never by including the app. What is in front is the
// front stack's (state/FrontStack.h).

#include <string>
#include <utility>
#include <vector>

#include "state/SoundEffects.h"

namespace pomora {

class Node;

class Shell {
public:
    virtual ~Shell() = default;

    // The running game's shell (a silent stand-in while none is provided).
    static Shell& Get();

    // Moves `ui` to the show position; it does not activate it.
    virtual void ShowUI(Node& ui) = 0;
    // Moves `ui` off the visible area; it stays active, so its timers and routines go on.
    virtual void HideUI(Node& ui) = 0;

    // One clip on the effects source, cutting off what it was playing.
    virtual void PlaySound(SoundEffects sound) = 0;
    virtual void PlayBgm() = 0;
    virtual void StopBgm() = 0;
    // Short messages over everything; one slot for both kinds, a new one is dropped while
    // another shows.
    virtual void ShowToast(const std::string& text) = 0;
    virtual void ShowToastReward(const std::string& text) = 0;
    // Where something is put over everything (a toast, the simulated SDK's video); nullptr
    // when nothing is shown at all.
    virtual Node* OverlayParent() const { return nullptr; }
};

// A shell that shows nothing and plays nothing: the stand-in while the app's shell is not
// there (state tests, tools). It keeps the toasts it is asked for, which the app's shell shows
// once it has started.
class SilentShell : public Shell {
public:
    struct Toast {
        bool reward = false;
        std::string text;
    };

    void ShowUI(Node& /*ui*/) override {}
    void HideUI(Node& /*ui*/) override {}
    void PlaySound(SoundEffects /*sound*/) override {}
    void PlayBgm() override {}
    void StopBgm() override {}
    void ShowToast(const std::string& text) override { _toasts.push_back({false, text}); }
    void ShowToastReward(const std::string& text) override { _toasts.push_back({true, text}); }
    std::vector<Toast> TakeToasts() { return std::exchange(_toasts, {}); }

private:
    std::vector<Toast> _toasts;
};

}  // namespace pomora
