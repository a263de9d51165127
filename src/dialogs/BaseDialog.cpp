/*
 * Carries a dialog through one showing: BeginShow clears what the last showing left and brings the
 * node into view, the derived class fills in its texts, and FinishShow asks for the
 * advertisements. The showing ends in HideDialog, reached through CloseThen or from the video's
 * closed callback ahead of PayReward. The stages ask DialogSteps() anew, so a row must give the
 * same answers from show to hide. The entry count, the interstitial target and the front are
 * shared between dialogs, so one dialog's showing moves the next one's interstitial.
 */
#include "dialogs/BaseDialog.h"

#include <cmath>
#include <cstdlib>

#include "dialogs/BasePage.h"
#include "dialogs/DialogEntries.h"
#include "net/Api.h"
#include "net/BalanceSync.h"
#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Widgets.h"
#include "sdk/Result.h"
#include "sdk/SdkClient.h"
#include "state/CommonData.h"
#include "state/FrontStack.h"
#include "state/Shell.h"

namespace pomora {

namespace {

// The width the interface is designed at; native advertisements are sized against it.
constexpr double kDesignWidth = 750;

CommonData& Data() {
    return CommonData::GetInstance();
}

// Drops the fraction toward zero: 12.9 gives 12 and -12.9 gives -12. The value must fit in 32
// bits, since the cast is undefined beyond them.
int32_t Whole(double v) {
    return static_cast<int32_t>(std::trunc(v));
}

// A member of a JSON object's text, given as a string or as a number; none otherwise.
std::optional<std::string> MemberText(const std::string& objectText, const char* member) {
    Json object = JsonUtils::TryParse(objectText);
    if (!object.is_object() || !object.contains(member)) return std::nullopt;
    const Json& value = object.at(member);
    // A string is taken unquoted, where dump() would keep its quotes, so "5" and 5 both come out
    // as the text 5.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return value.dump();
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CurrentIncomeOf(const std::string& adInfo) {
    return MemberText(adInfo, "CurrentIncome");
}

// The callbacks reach the virtual methods only when a video ends, by which time the derived dialog
// exists; a call made directly in this constructor would get the base versions.
BaseDialog::BaseDialog()
    : _video(*this, {.closed =
                         [this](const std::string& adInfo) {
                             if (DialogSteps().hidesAfterVideo) HideDialog();
                             // Set before PayReward, which may read it; the empty fallback keeps
                             // an earlier video's amount from being paid again.
                             CurrentIncome_ = CurrentIncomeOf(adInfo).value_or("");
                             PayReward(adInfo);
                         },
                     .loadFailureToast = [this] { return LoadFailureToast(); },
                     .exceptionToast = [this] { return ExceptionToast(); }}) {}

void BaseDialog::Bind(Binder& binder) {
    // Only a dialog that places a native advertisement needs to know where it stands.
    if (DialogSteps().placesNativeAd) {
        binder.Bind("gmCanvas", gmCanvas);
        binder.Bind("gmFrame", gmFrame);
        binder.BindOptional("gmAd", gmAd);
    }
    gmButtonClose = BindCloseButton(binder);
}

void BaseDialog::OnFirstActivate() {
    if (gmButtonClose != nullptr) gmButtonClose->AddListener([this] { Close(); });
    WireButtons();
}

// ----- the interstitial rule

void BaseDialog::CheckAdInterstitialfull() {
    CommonData& data = Data();
    DialogEntries& entries = DialogEntries::Get();
    int32_t n = entries.GetDialogEnterTimes();
    int32_t stored = data.GetNextAdInterstitialfull();
    bool newUser = entries.IsNewUser();
    // A target outside the spacing's range (a fresh install's -1 among them) reads as its
    // default.
    int32_t target = newUser ? (stored >= 0 && stored <= 8 ? stored : 7)
                             : (stored >= 0 && stored <= 4 ? stored : 3);
    // A returning player with -1 stored has target 3: the third counted entry shows an
    // interstitial and stores 4, the fourth entry after that stores 3 again. A 7 or 8 left from
    // the new-player range is above 4, so it also reads as 3.
    int32_t first = newUser ? 7 : 3;
    int32_t second = first + 1;
    int32_t next = 0;
    if (n == first && target == first) {
        next = second;
    } else if (n == second && target == second) {
        next = first;
    } else {
        return;
    }
    data.SetNextAdInterstitialfull(next);
    // The count starts over, so the next target is measured from this interstitial and not from
    // the first entry ever.
    entries.SetDialogEnterTimes(0);
    Json params = Json::object();
    params[std::string(SdkClient::AD_TYPE)] = SdkClient::AD_TYPE_INTERSTITIAL_FULL;
    SdkClient::GetInstance().ShowAd(params.dump(), nullptr);
}

// ----- the native advertisement

void BaseDialog::Enter(std::string_view pageName) {
    Vec2 screen = GetEngine().ScreenSize();
    const auto w = static_cast<double>(screen.x);
    const auto h = static_cast<double>(screen.y);
    // Our scene's units are design units; the phone's canvas maps them to pixels by width.
    const double pixels = w / kDesignWidth;
    // gmCanvas and gmFrame are bound only when the row has placesNativeAd, so Enter must not run
    // for a dialog without it.
    Affine2D canvas = gmCanvas->LocalToWorld();
    Json params = Json::object();
    params[std::string(SdkClient::PAGE_NAME)] = pageName;
    params[std::string(SdkClient::AD_TYPE)] = SdkClient::AD_TYPE_NATIVE;
    if (gmAd != nullptr) {
        Vec3 local = gmAd->LocalPosition();
        double ty = static_cast<double>(canvas.Apply({local.x, local.y}).y) * pixels;
        Rect rect = gmAd->LocalRect();
        // Design units to pixels: a 600-unit rect on a 1080-pixel screen is 600 * 1080 / 750 = 864
        // wide. Height scales by the width too, which keeps the shape.
        double adWidth = static_cast<double>(rect.w) * w / kDesignWidth;
        double adHeight = static_cast<double>(rect.h) * w / kDesignWidth;
        Log& log = GetEngine().GetLog();
        log.Write("adWidth:" + Json(adWidth).dump());
        log.Write("adHeight:" + Json(adHeight).dump());
        params[std::string(SdkClient::WIDTH)] = adWidth;
        params[std::string(SdkClient::HEIGHT)] = adHeight;
        params[std::string(SdkClient::X)] = Whole(w - adWidth * 0.5);
        params[std::string(SdkClient::Y)] = Whole(h - ty - adHeight * 0.5);
    } else {
        Vec3 local = gmFrame->LocalPosition();
        double ty = static_cast<double>(canvas.Apply({local.x, local.y}).y) * pixels;
        auto fh = static_cast<double>(gmFrame->LocalRect().h);
        auto width = static_cast<int32_t>(w);
        params[std::string(SdkClient::WIDTH)] = width;
        // The integer division comes first and drops its remainder: 1080 / 16 is 67, times 13 is
        // 871.
        params[std::string(SdkClient::HEIGHT)] = width / 16 * 13;
        params[std::string(SdkClient::X)] = 0;
        params[std::string(SdkClient::Y)] = std::abs(Whole(fh * 0.5 - ty + h));
    }
    SdkClient::GetInstance().ShowAd(params.dump(), nullptr);
}

void BaseDialog::Exit() {
    SdkClient::GetInstance().Close(SdkClient::CLOSE_NATIVE);
}

// ----- showing and closing

void BaseDialog::BeginShow() {
    _video.Abandon();
    StopShownRoutines();
    Steps steps = DialogSteps();
    // Counted here so that the check in FinishShow sees this showing: the one that raises the
    // count from 2 to 3 can itself bring the interstitial.
    if (steps.countsEntry) DialogEntries::Get().AddDialogEnterTimes();
    if (steps.takesFront) {
        FrontStack::Get().Open(TypeName(), GetNode());
    } else {
        FrontStack::Show(GetNode());
    }
}

void BaseDialog::FinishShow() {
    Steps steps = DialogSteps();
    if (steps.checksInterstitial) CheckAdInterstitialfull();
    if (steps.placesNativeAd) Enter(TypeName());
}

void BaseDialog::HideDialog() {
    StopShownRoutines();
    Steps steps = DialogSteps();
    // Mirrors the choice in BeginShow: what was opened on the front stack must be closed there, or
    // the front would stay with a hidden dialog.
    if (steps.takesFront) {
        FrontStack::Get().Close(GetNode());
    } else {
        Shell::Get().HideUI(GetNode());
    }
    if (steps.exitsOnClose) Exit();
}

void BaseDialog::StartWhileShown(Routine routine) {
    _shownRoutines.push_back(StartRoutine(std::move(routine)));
}

void BaseDialog::StopShownRoutines() {
    for (RoutineId id : _shownRoutines)
        StopRoutine(id);
    // HideDialog and the next BeginShow both come through here; emptying the list keeps an id from
    // being stopped twice.
    _shownRoutines.clear();
}

void BaseDialog::CloseThen(const Callback& then) {
    Steps steps = DialogSteps();
    if (steps.clickOnClose) Shell::Get().PlaySound(SoundEffects::CLICK);
    // Hidden before the callback runs, so a callback that shows this dialog again is not undone by
    // the hiding.
    HideDialog();
    RunCopy(then);
}

// ----- the rewarded video

void BaseDialog::PayReward(const std::string& /*adInfo*/) {}

// ----- paying through the backend

std::optional<std::string> BaseDialog::AmountOf(const Result& result) {
    if (result.Exception()) return std::nullopt;
    return MemberText(result.DataString(), "amount");
}

void BaseDialog::PayThroughBackend(std::function<void(const std::string& amount)> granted) {
    // Started outside _shownRoutines, so hiding the dialog does not stop it. The lambda holds no
    // pointer to the dialog; whatever `granted` captures must still be alive when the answer
    // arrives.
    StartRoutine(Api::GetInstance().reward([granted = std::move(granted)](const Result& result) {
        CommonData::GetInstance().AddRewardTimes();
        BalanceSync::Get().RequestRefresh();
        if (!granted) return;
        // Tests that an amount is present, not what it is: "0" still runs `granted`.
        if (auto amount = AmountOf(result)) granted(*amount);
    }));
}

}  // namespace pomora
