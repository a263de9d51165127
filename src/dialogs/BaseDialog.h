#pragma once

// The base of the game's dialogs, and the one place their shared sequences are written.
//
// A dialog states its own row of the table that tells the dialogs apart (does it count its
// entry, check the interstitial, place a native advertisement, click on close, take the
// front), then reads like its own steps:
//
//     void DialogRecycle::Show(SyntheticItem& item, Callback cancel, Callback exec) {
//         _close = std::move(cancel); _exec = ...;
//         BeginShow();                // count the entry, show it in front
//         gmTextPrice->SetText(...);  // its own texts
//         FinishShow();               // the interstitial check, the native advertisement
//     }
//     void DialogRecycle::WireButtons() {   // the base has wired gmButtonClose to Close()
//         gmButtonRecycle->AddListener([this] { CloseThen(_exec); });
//     }
//
// A dialog that pays through a rewarded video asks for one with PlayRewardedVideo(); the base's
// RewardedVideo hears the SDK, hides the dialog when the video closes (unless its row keeps it
// in view) and calls PayReward, where the dialog credits coins or asks the backend
// (PayThroughBackend). One video at a time, each paid at most once; a skipped or failed video
// pays nothing, and the toasts of a failed one are the dialog's to name. A video still in
// flight when the dialog is shown again is given up.
//
// Routines a dialog starts with StartWhileShown (a preview of the amount) stop when it hides
// or is shown again, so an answer for an earlier showing never writes into a later one; a grant
// to the backend runs to its end.
//
// Sections of BaseDialog.cpp: the interstitial rule, the native advertisement, showing and
// closing, the rewarded video, paying through the backend.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Behaviour.h"
#include "sdk/RewardedVideo.h"

namespace pomora {

class Button;
class Result;

class BaseDialog : public Behaviour {
public:
    using Callback = std::function<void()>;

    // The dialog's row of the table of differences.
    struct Steps {
        bool countsEntry = true;
        bool checksInterstitial = true;
        bool placesNativeAd = true;
        bool clickOnClose = true;
        // Whether showing it names it as the page in front (the board then takes no input).
        bool takesFront = true;
        // Whether closing it, with a reward or without, removes the native advertisement.
        bool exitsOnClose = true;
        // Whether a watched video hides it before it pays (the lucky wheel stays and spins).
        bool hidesAfterVideo = true;
    };

    BaseDialog();

    void Bind(Binder& binder) override;
    // Wires gmButtonClose (when the dialog has one) to Close(), then the dialog's own buttons.
    void OnFirstActivate() final;

    // The interstitial rule: every 3, 4, 3, 4 ... counted entries (7, 8 ... for new players)
    // a full-screen interstitial, the target kept across runs.
    void CheckAdInterstitialfull();
    // Asks the SDK to place a native advertisement for `pageName` at the dialog: at gmAd when
    // the dialog has one, else under gmFrame, in screen pixels of a screen 750 design units
    // wide.
    void Enter(std::string_view pageName);
    // Removes the native advertisement, whichever page placed it.
    void Exit();

    Node* gmCanvas = nullptr;
    Node* gmFrame = nullptr;
    Node* gmAd = nullptr;
    Button* gmButtonClose = nullptr;  // optional

protected:
    virtual Steps DialogSteps() const { return {}; }
    // The dialog's own buttons, bound once when it is first activated.
    virtual void WireButtons() {}
    // What gmButtonClose does: close without a reward, then the caller's close callback.
    virtual void Close() { CloseThen(_close); }

    // The show sequence before and after the dialog's texts. The page name is the class name.
    // BeginShow gives up a video still in flight and stops the routines of the last showing.
    void BeginShow();
    void FinishShow();
    // Close without a reward: the click, hiding, the front given back, the native
    // advertisement removed (as the row says), then `then`.
    void CloseThen(const Callback& then);
    // Hides the dialog without a sound (the reward paths), the front given back, the native
    // advertisement removed as the row says.
    void HideDialog();
    // Starts a routine that belongs to this showing of the dialog.
    void StartWhileShown(Routine routine);

    // False (and nothing asked) while a video is in flight.
    bool PlayRewardedVideo() { return _video.Play(); }
    bool VideoInFlight() const { return _video.InFlight(); }
    // The video was watched: the dialog is already hidden (as its row says); "CurrentIncome"
    // is in CurrentIncome_. Credit here.
    virtual void PayReward(const std::string& adInfo);
    // The toasts of a video that failed to load or to show; none by default.
    virtual std::optional<std::string> LoadFailureToast() const { return std::nullopt; }
    virtual std::optional<std::string> ExceptionToast() const { return std::nullopt; }

    // Asks the backend to grant the reward; whatever the answer, counts the reward and has the
    // balances fetched again, then, with a granted amount, runs `granted` if given (a failed
    // grant shows nothing and closes nothing).
    void PayThroughBackend(std::function<void(const std::string& amount)> granted = nullptr);
    // The "amount" of a report or reward answer's data, or none.
    static std::optional<std::string> AmountOf(const Result& result);

    // The caller's close callback of the current showing.
    Callback _close;
    // "CurrentIncome" of the last closed video's information ("" when it had none).
    std::string CurrentIncome_;

private:
    void StopShownRoutines();

    RewardedVideo _video;
    std::vector<RoutineId> _shownRoutines;
};

// "CurrentIncome" of an advertisement's information, or none when it is not there.
std::optional<std::string> CurrentIncomeOf(const std::string& adInfo);

}  // namespace pomora
