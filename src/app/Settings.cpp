#include "app/Settings.h"

#include "app/LogOut.h"
#include "net/ImageUtils.h"
#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Widgets.h"
#include "sdk/SdkClient.h"
#include "state/CommonData.h"
#include "state/Shell.h"

namespace pomora {

namespace {

void PlayClick() {
    Shell::Get().PlaySound(SoundEffects::CLICK);
}

void OpenSdkPage(std::string_view page) {
    PlayClick();
    SdkClient::GetInstance().Open(page);
}

}  // namespace

void Settings::Bind(Binder& b) {
    BasePage::Bind(b);
    b.Bind("gmButtonAvatar", gmButtonAvatar);
    b.Bind("gmImageAvatar", gmImageAvatar);
    b.Bind("gmButtonNickname", gmButtonNickname);
    b.Bind("gmTextNickname", gmTextNickname);
    b.Bind("gmButtonInvite", gmButtonInvite);
    b.Bind("gmButtonFeedback", gmButtonFeedback);
    b.Bind("gmButtonUserAgreement", gmButtonUserAgreement);
    b.Bind("gmButtonPrivacyPolicy", gmButtonPrivacyPolicy);
    b.Bind("gmButtonLogout", gmButtonLogout);
    b.Bind("gmButtonSignOut", gmButtonSignOut);
    b.BindController("scriptLogOut", scriptLogOut);
}

void Settings::WireButtons() {
    // The invitation has nothing behind it yet; the entry stays for the layout.
    gmButtonFeedback->AddListener([] { OpenSdkPage(SdkClient::OPEN_FEEDBACK); });
    gmButtonUserAgreement->AddListener([] { OpenSdkPage(SdkClient::OPEN_USER_AGREEMENT); });
    gmButtonPrivacyPolicy->AddListener([] { OpenSdkPage(SdkClient::OPEN_PRIVACY_POLICY); });
    // The front comes back to this page by itself when the log-out page closes.
    gmButtonLogout->AddListener([this] {
        PlayClick();
        scriptLogOut->Show([] {});
    });
    gmButtonSignOut->AddListener([this] {
        PlayClick();
        GetEngine().RequestQuit();
    });
    gmButtonAvatar->AddListener([this] { TapAvatar(); });
    gmButtonNickname->AddListener(
        [] { SdkClient::GetInstance().Open(SdkClient::OPEN_AD_TEST_TOOL); });
}

void Settings::Show(Callback close) {
    _close = std::move(close);
    BeginShow();
    if (!_init) Init();
}

void Settings::Init() {
    CommonData& data = CommonData::GetInstance();
    gmTextNickname->SetText(data.GetNickname().value_or(""));
    Rect rect = gmImageAvatar->GetNode().LocalRect();
    // A failed download leaves the placeholder picture; the player is told nothing.
    StartRoutine(ImageUtils::LoadImage(
        gmImageAvatar->GetNode().Ref(), data.GetAvatar().value_or(""), rect.w, rect.h, [] {},
        [] {}));
    _init = true;
}

void Settings::TapAvatar() {
    if (++_showUserId < kTapsToShowUserId) return;
    _showUserId = 0;
    // Without an id (no SDK answers one) there is nothing to show.
    std::optional<std::string> id = CommonData::GetInstance().getUserId();
    if (id && !id->empty()) Shell::Get().ShowToast(*id);
}

}  // namespace pomora
