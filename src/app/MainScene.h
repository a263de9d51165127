#pragma once

// The application shell: lives for the whole run, runs the start-up decision (login or
// loading, then the home screen) and offers the static services every screen uses: moving a
// screen into or out of view, sound effects, music and toasts.

#include <optional>
#include <string>
#include <vector>

#include "app/SoundEffects.h"
#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace pomora {

class AudioSource;
class Home;
class Loading;
class Node;

class MainScene : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "MainScene";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;
    void OnFirstActivate() override;

    // Where a visible screen stands, and where a hidden one waits off the left edge.
    static Vec3 Vector3Show();
    static Vec3 Vector3Hide();
    // Moves `ui` into view; it does not activate it.
    static void ShowUI(Node& ui);
    // Moves `ui` out of view; it stays active, so its timers and routines go on.
    static void HideUI(Node& ui);
    // Plays one clip on the effects source, cutting off what it was playing.
    static void PlaySound(SoundEffects soundEffects);
    static void PlayBgm();
    static void StopBgm();
    static void ShowToast(const std::string& text);
    static void ShowToastReward(const std::string& text);

    // The clip of each sound effect, for tools that name what was played.
    static const std::vector<std::string>& SoundClips();
    // Forgets the process-wide values (a new world).
    static void ResetStatics();

    Node* gmCanvas = nullptr;
    Node* gmUILogin = nullptr;
    Node* gmUILoading = nullptr;
    Node* gmUIHome = nullptr;
    Node* gmUIMyFruit = nullptr;
    Node* gmUITransfer = nullptr;
    Node* gmTransferRecord = nullptr;
    Node* gmSettings = nullptr;
    Node* gmLogOut = nullptr;
    Loading* scriptLoading = nullptr;
    Home* scriptHome = nullptr;
    std::vector<std::string> gmSoundEffects;
};

}  // namespace pomora
