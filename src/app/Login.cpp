/*
 * Takes the player through WeChat login as a chain of routines and callbacks. The login button
 * starts the authorisation, its answer starts the profile request, and the profile's answer stores
 * the player's data, hides the page and runs the listener. Failures at either step meet in one
 * dialog, whose retry starts the chain from the authorisation again.
 */
#include "app/Login.h"

#include "dialogs/DialogException.h"
#include "dialogs/DialogLoading.h"
#include "net/Api.h"
#include "net/ErrorInfo.h"
#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "sdk/SdkClient.h"
#include "state/CommonData.h"
#include "state/Shell.h"

namespace pomora {

namespace {

// A missing member and one of another type both give an empty string, so {"openid": 5} reads as ""
// instead of throwing.
std::string TextOf(const Json& object, const char* member) {
    if (!object.contains(member) || !object.at(member).is_string()) return {};
    return object.at(member).get<std::string>();
}

}  // namespace

void Login::Bind(Binder& binder) {
    BasePage::Bind(binder);
    binder.Bind("gmButtonWeChatLogin", gmButtonWeChatLogin);
    binder.Bind("gmButtonSelect", gmButtonSelect);
    binder.Bind("gmImageSelect", gmImageSelect);
    binder.Bind("gmButtonUserAgreement", gmButtonUserAgreement);
    binder.Bind("gmButtonPrivacyPolicy", gmButtonPrivacyPolicy);
    binder.BindController("scriptDialogLoading", scriptDialogLoading);
    binder.BindController("scriptDialogException", scriptDialogException);
}

void Login::WireButtons() {
    gmButtonSelect->AddListener([this] {
        _select = !_select;
        Refresh();
    });
    gmButtonUserAgreement->AddListener(
        [] { SdkClient::GetInstance().Open(SdkClient::OPEN_USER_AGREEMENT); });
    gmButtonPrivacyPolicy->AddListener(
        [] { SdkClient::GetInstance().Open(SdkClient::OPEN_PRIVACY_POLICY); });
    gmButtonWeChatLogin->AddListener([this] {
        if (!_select) {
            Shell::Get().ShowToast("请阅读并勾选《用户协议》和《隐私政策》");
            return;
        }
        // The busy overlay goes up before the routine starts and stays through both requests; a
        // successful login or an "errcode" reply takes it down.
        scriptDialogLoading->Show();
        Shell::Get().PlaySound(SoundEffects::CLICK);
        StartRoutine(GetWeChatAuth());
    });
    Refresh();
}

void Login::Show(std::function<void()> listener) {
    BeginShow();
    _listener = std::move(listener);
    _select = false;
    // Without this the picture would keep the tick of an earlier showing, since the flag alone
    // does not change it.
    Refresh();
}

void Login::Refresh() {
    gmImageSelect->GetNode().SetActive(_select);
}

Routine Login::GetWeChatAuth() {
    // The SDK call waits for the next frame, so it never runs inside the button or dialog callback
    // that started this routine.
    co_await NextFrame{};
    SdkClient::GetInstance().WeChatAuth(Watch(), [this](const Result& r) { OnAuthorised(r); });
}

Routine Login::GetWeChatUserInfo(std::string access_token, std::string openid) {
    return Api::GetInstance().GetUserWeChatInfo(std::move(access_token), std::move(openid),
                                                [this](const Result& r) { OnProfile(r); });
}

// `showBusyAgain` is for callers that hide the busy overlay themselves: retry must then bring it
// back before authorising. The others leave it up and pass false.
void Login::Fail(const std::string& message, bool showBusyAgain) {
    scriptDialogException->Show(
        message,
        [this, showBusyAgain] {
            if (showBusyAgain) scriptDialogLoading->Show();
            StartRoutine(GetWeChatAuth());
        },
        [this] { GetEngine().RequestQuit(); });
}

void Login::OnAuthorised(const Result& result) {
    if (result.Exception()) {
        Fail(result.Exception()->Msg(), false);
        return;
    }
    Json grant = JsonUtils::TryParse(result.DataString());
    // The development substitute answers a text that is no authorisation ("test_code").
    if (!grant.is_object()) {
        Fail(ErrorInfo::GetUserInfoFailure()->Msg(), false);
        return;
    }
    StartRoutine(GetWeChatUserInfo(TextOf(grant, "access_token"), TextOf(grant, "openid")));
}

void Login::OnProfile(const Result& result) {
    if (result.Exception()) {
        Fail(result.Exception()->Msg(), false);
        return;
    }
    Json profile = JsonUtils::TryParse(result.DataString());
    if (!profile.is_object()) {
        Fail(ErrorInfo::GetUserInfoFailure()->Msg(), false);
        return;
    }
    // The replace handler keeps a nickname with invalid UTF-8 from making the dump throw.
    GetEngine().GetLog().Write("用户信息:" +
                               profile.dump(2, ' ', false, Json::error_handler_t::replace));
    // An error reply is also a JSON object, so it passes the check above and has to be told apart
    // by this member before anything is stored.
    if (profile.contains("errcode")) {
        Fail(ErrorInfo::GetUserInfoFailure()->Msg(), true);
        scriptDialogLoading->Hide();
        return;
    }
    CommonData& data = CommonData::GetInstance();
    {
        // The inner block ends the guard's life here, before the page hides and the listener runs.
        CommonData::SaveTogether save(data);
        data.SetAvatar(TextOf(profile, "headimgurl"));
        data.SetNickname(TextOf(profile, "nickname"));
        data.SetWeChatOpenId(TextOf(profile, "openid"));
    }
    scriptDialogLoading->Hide();
    HidePage();
    if (_listener) {
        // The listener is moved out and the field cleared before the call, so it runs once per
        // Show and may itself set a new one without destroying the function being run.
        auto listener = std::move(_listener);
        _listener = nullptr;
        listener();
    }
}

}  // namespace pomora
