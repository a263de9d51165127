#pragma once

// One rewarded video at a time for whoever offers one (a dialog, the free-coin offer, a
// visitor): the request to the SDK, the listener, the in-flight flag and the failure toasts, so
// that a video pays at most once whatever the player taps and whatever the SDK reports.
//
//     RewardedVideo _video{*this, {.closed = [this](const std::string& adInfo) { Pay(adInfo); }}};
//     button->AddListener([this] { _video.Play(); });
//
// - A tap while a video is asked for or playing asks for nothing (Play answers false).
// - Each request has a listener of its own: only its first ending counts (a close, a skip, a
//   failure), so a close the SDK reports twice pays once, and an answer to a request that was
//   given up on pays nothing.
// - An SDK that never answers does not leave the offer dead: a request that has not shown a
//   video after kAnswerLimit seconds of game time is given up, one whose video showed but never
//   ended after kPlayLimit, and so is one still open when its owner calls Abandon() (a dialog
//   does at its next show). A phone pauses the game while a video plays, so there the limits
//   only run while the game is in front; the desktop's simulated video leaves the game running,
//   hence the long limit once a video shows.
// - Everything ends with the owner: an answer that arrives after it is gone reaches nobody.
//
// Main loop only; the SDK's callbacks arrive there through the listener adapters.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Timers.h"

namespace pomora {

class Behaviour;

class RewardedVideo {
public:
    // How long a request may go without showing a video, and a shown video without an ending,
    // before the offer takes taps again.
    static constexpr float kAnswerLimit = 60.0f;
    static constexpr float kPlayLimit = 600.0f;

    struct Handlers {
        // The video was watched to its end: pay here. `adInfo` is the SDK's information text.
        std::function<void(const std::string& adInfo)> closed;
        // Toasts for a video that failed to load, or failed while it showed; none: silent.
        std::function<std::optional<std::string>()> loadFailureToast;
        std::function<std::optional<std::string>()> exceptionToast;
    };

    RewardedVideo(Behaviour& owner, Handlers handlers);
    ~RewardedVideo();
    RewardedVideo(const RewardedVideo&) = delete;
    RewardedVideo& operator=(const RewardedVideo&) = delete;

    // Asks the SDK for a rewarded video; false (and nothing asked) while one is in flight.
    bool Play();
    // Whether a video was asked for and has not ended yet.
    bool InFlight() const { return _request != nullptr; }
    // Gives up on the video in flight: whatever it reports later pays nothing.
    void Abandon();

private:
    class Request;
    enum class Ending : uint8_t { Closed, Skipped, LoadFailed, Failed };
    void Ended(const Request& request, Ending ending, const std::string& adInfo);
    void Shown(const Request& request);
    // Gives the request in flight up after `seconds`, unless it ends or shows first.
    void Limit(float seconds);
    void CancelLimit();

    Behaviour& _owner;
    Handlers _handlers;
    std::unique_ptr<Request> _request;   // the video in flight
    std::unique_ptr<Request> _finished;  // the last one to end, kept until the next ends
    TimerId _limit = 0;
};

}  // namespace pomora
