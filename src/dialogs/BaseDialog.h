#pragma once

// The base of the game's dialogs, and the one place their shared sequences are written.
//
// A dialog states its own row of the table that tells the dialogs apart (does it count its
// entry, check the interstitial, place a native advertisement, click on close, take the
// front), then reads like its own steps:
//
//     void DialogRecycle::Show(SyntheticItem& item, Callback cancel, Callback exec) {
//         _cancel = ...; _exec = ...;
//         BeginShow();                // activate, count the entry, show it in front
//         gmTextPrice->SetText(...);  // its own texts
//         FinishShow();               // the interstitial check, the native advertisement
//     }
//     gmButtonClose->AddListener([this] { CloseThen(_cancel); });
//
// A dialog that pays through a rewarded video asks for one with PlayRewardedVideo(); the base
// hears the SDK, hides the dialog when the video closes and calls PayReward, where the dialog
// credits coins or asks the backend (PayThroughBackend). A skipped or failed video pays
// nothing; the toasts of a failed one are the dialog's to name.
//
// Sections of BaseDialog.cpp: the interstitial rule, the native advertisement, showing and
// closing, the rewarded video, paying through the backend.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Behaviour.h"
#include "sdk/IAdListener.h"

namespace pomora {

class Result;

class BaseDialog : public Behaviour, public IAdListener {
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
    };

    void Bind(Binder& binder) override;

    // The interstitial rule: every 3, 4, 3, 4 ... counted entries (7, 8 ... for new players)
    // a full-screen interstitial, the target kept across runs.
    void CheckAdInterstitialfull();
    // Asks the SDK to place a native advertisement for `pageName` at the dialog: at gmAd when
    // the dialog has one, else under gmFrame, in screen pixels of a screen 750 design units
    // wide.
    void Enter(std::string_view pageName);
    // Removes the native advertisement, whichever page placed it.
    void Exit();

    // The advertisement listener: load, show and skip do nothing; a failed video shows the
    // dialog's toasts; a closed one hides the dialog and pays.
    void OnLoadSuccess(const std::string& adInfo) override;
    void OnLoadFailure(const std::string& adInfo) override;
    void OnException(const std::string& adInfo) override;
    void OnShow(const std::string& adInfo) override;
    void OnClose(const std::string& adInfo) override;
    void OnSkip(const std::string& adInfo) override;

    Node* gmCanvas = nullptr;
    Node* gmFrame = nullptr;
    Node* gmAd = nullptr;

protected:
    virtual Steps DialogSteps() const { return {}; }

    // The show sequence before and after the dialog's texts. The page name is the class name.
    void BeginShow();
    void FinishShow();
    // Close without a reward: the click, hiding, the front given back, the native
    // advertisement removed (as the row says), then `then`.
    void CloseThen(const Callback& then);
    // Hides the dialog without a sound (the reward paths), the front given back, the native
    // advertisement removed as the row says.
    void HideDialog();

    void PlayRewardedVideo();
    // The video was watched: the dialog is already hidden; "CurrentIncome" is in
    // CurrentIncome_. Credit here.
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

    // "CurrentIncome" of the last closed video's information ("" when it had none).
    std::string CurrentIncome_;
};

// "CurrentIncome" of an advertisement's information, or none when it is not there.
std::optional<std::string> CurrentIncomeOf(const std::string& adInfo);

}  // namespace pomora
