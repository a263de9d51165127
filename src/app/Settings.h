#pragma once

// The settings page, opened from the avatar on the home screen: the player's card (avatar and
// nickname, filled once per run), the native SDK's feedback, user agreement and privacy policy
// pages, the log-out page and quitting. Ten taps on the avatar show the player's user id; a tap
// on the nickname opens the SDK's advertisement test tool.

#include <cstdint>
#include <string_view>

#include "dialogs/BasePage.h"
#include "dialogs/Openable.h"

namespace pomora {

class Button;
class Image;
class LogOut;
class Text;

class Settings : public BasePage, public Openable {
public:
    static constexpr std::string_view kTypeName = "Settings";
    std::string_view TypeName() const override { return kTypeName; }
    // Taps on the avatar that show the user id.
    static constexpr int32_t kTapsToShowUserId = 10;

    void Bind(Binder& binder) override;

    void Show(Callback close);
    void Open(std::function<void()> close) override { Show(std::move(close)); }
    // Fills the player's card; once per run, so a later change shows at the next start.
    void Init();

    Button* gmButtonAvatar = nullptr;
    Image* gmImageAvatar = nullptr;
    Button* gmButtonNickname = nullptr;
    Text* gmTextNickname = nullptr;
    Button* gmButtonInvite = nullptr;
    Button* gmButtonFeedback = nullptr;
    Button* gmButtonUserAgreement = nullptr;
    Button* gmButtonPrivacyPolicy = nullptr;
    Button* gmButtonLogout = nullptr;
    Button* gmButtonSignOut = nullptr;
    LogOut* scriptLogOut = nullptr;

protected:
    void WireButtons() override;

private:
    void TapAvatar();

    int32_t _showUserId = 0;
    bool _init = false;
};

}  // namespace pomora
