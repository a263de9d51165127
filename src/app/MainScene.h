#pragma once

// The application shell: lives for the whole run, runs the start-up decision (login or
// loading, then the home screen) and is the game's Shell: it moves screens into and out of
// view, keeps what is in front, plays sound effects and music and shows toasts. Its statics
// are thin accessors to the running shell, so callers need no reference to it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/Node.h"
#include "state/Shell.h"

namespace pomora {

class AudioSource;
class Home;
class Loading;
class Login;

class MainScene : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "MainScene";
    std::string_view TypeName() const override { return kTypeName; }

    MainScene();
    ~MainScene() override;

    void Bind(Binder& binder) override;
    void OnFirstActivate() override;

    // Where a visible screen stands, and where a hidden one waits off the left edge.
    static Vec3 Vector3Show();
    static Vec3 Vector3Hide();
    static void ShowUI(Node& ui) { Shell::Get().ShowUI(ui); }
    static void HideUI(Node& ui) { Shell::Get().HideUI(ui); }
    static void PlaySound(SoundEffects soundEffects) { Shell::Get().PlaySound(soundEffects); }
    static void PlayBgm() { Shell::Get().PlayBgm(); }
    static void StopBgm() { Shell::Get().StopBgm(); }
    static void ShowToast(const std::string& text) { Shell::Get().ShowToast(text); }
    static void ShowToastReward(const std::string& text) { Shell::Get().ShowToastReward(text); }
    // The clip of each sound effect, for tools that name what was played.
    static const std::vector<std::string>& SoundClips();

    Node* gmCanvas = nullptr;
    Node* gmUILogin = nullptr;
    Node* gmUILoading = nullptr;
    Node* gmUIHome = nullptr;
    Node* gmUIMyFruit = nullptr;
    Node* gmUITransfer = nullptr;
    Node* gmTransferRecord = nullptr;
    Node* gmSettings = nullptr;
    Node* gmLogOut = nullptr;
    Login* scriptLogin = nullptr;
    Loading* scriptLoading = nullptr;
    Home* scriptHome = nullptr;
    std::vector<std::string> gmSoundEffects;

private:
    class Services;  // the Shell this scene object is, registered with the game context
    static Services* Running();

    std::unique_ptr<Services> _services;
};

}  // namespace pomora
