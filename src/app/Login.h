#pragma once

// The login screen of a player without a WeChat identity: the agreements must be ticked, the
// native SDK authorises with WeChat, WeChat's user-information service gives the profile, and
// the avatar, nickname and open id are stored; then the shell goes on. Every failure shows the
// error dialog, whose retry goes back to the authorisation and whose exit quits the game.

#include <functional>
#include <string>

#include "dialogs/BasePage.h"

namespace pomora {

class Button;
class DialogException;
class DialogLoading;
class Image;
class Result;

class Login : public BasePage {
public:
    static constexpr std::string_view kTypeName = "Login";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // `listener` runs once the player has logged in; the box starts unticked.
    void Show(std::function<void()> listener);
    void Refresh();
    Routine GetWeChatAuth();
    Routine GetWeChatUserInfo(std::string access_token, std::string openid);

    Button* gmButtonWeChatLogin = nullptr;
    Button* gmButtonSelect = nullptr;
    Image* gmImageSelect = nullptr;
    Button* gmButtonUserAgreement = nullptr;
    Button* gmButtonPrivacyPolicy = nullptr;
    DialogLoading* scriptDialogLoading = nullptr;
    DialogException* scriptDialogException = nullptr;

    bool Selected() const { return _select; }

protected:
    Steps PageSteps() const override { return {.takesFront = false}; }
    void WireButtons() override;

private:
    void OnAuthorised(const Result& result);
    void OnProfile(const Result& result);
    // The error dialog over the busy overlay; retry authorises again.
    void Fail(const std::string& message, bool showBusyAgain);

    std::function<void()> _listener;
    bool _select = false;
};

}  // namespace pomora
