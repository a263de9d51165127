#pragma once

// What the application shell offers to every layer of the game: moving a screen into or out
// of view, the front (which page or dialog is in front, the current UI name), sound effects,
// music and toasts. The shell of the app implements the view, sound and toast parts; lower
// layers reach it through the game context, never by including the app.
//
// The front is a stack of what was opened and is still shown, so that closing the dialog on
// top gives the one below it back the front (an error over the busy overlay, a popup over the
// dialog that opened it).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

    // Shows `ui` and puts it in front under `name` (its class name): the board takes no input
    // while a name is in front. Opening what is already open brings it to the top.
    void Open(std::string_view name, Node& ui);
    // Hides `ui`; the front passes to the newest of the others that are still open, or to none.
    void Close(Node& ui);
    // The name of the page or dialog in front; none while the home screen is.
    const std::optional<std::string>& CurrentUI() const { return _front; }
    // Names the front directly, as a close callback that hands the front back does; the next
    // Open or Close decides it again.
    void SetCurrentUI(std::optional<std::string> name) { _front = std::move(name); }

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

private:
    struct Opened {
        std::string name;
        std::weak_ptr<Node> ui;
    };
    void Forget(const Node& ui);
    void Restack();

    std::vector<Opened> _opened;  // oldest first
    std::optional<std::string> _front;
};

// A shell that shows nothing and plays nothing: the stand-in while the app's shell is not
// there (state tests, tools). The front works as in the game.
class SilentShell : public Shell {
public:
    void ShowUI(Node& /*ui*/) override {}
    void HideUI(Node& /*ui*/) override {}
    void PlaySound(SoundEffects /*sound*/) override {}
    void PlayBgm() override {}
    void StopBgm() override {}
    void ShowToast(const std::string& /*text*/) override {}
    void ShowToastReward(const std::string& /*text*/) override {}
};

}  // namespace pomora
