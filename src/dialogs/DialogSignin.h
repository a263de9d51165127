#pragma once

// The daily check-in: the player's check-in days and the milestones the backend lists, each
// claimed through DialogSigninReward once the days reach it. The list is the backend's every
// time: it is fetched when the dialog opens and again after each claim.

#include <cstdint>

#include "dialogs/BaseDialog.h"
#include "dialogs/Openable.h"
#include "net/Signin.h"

namespace pomora {

class Button;
class DialogSigninReward;
class DialogSigninRule;
class Text;

class DialogSignin : public BaseDialog, public Openable {
public:
    static constexpr std::string_view kTypeName = "DialogSignin";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    void Show(Callback close);
    void Open(std::function<void()> close) override { Show(std::move(close)); }

    // What a milestone's progress bar fills: none for a milestone that needs no days (the
    // division has no finite result there).
    static float Progress(int32_t logins, int32_t totalDays);

    Node* gmVerticalLayoutGroup = nullptr;
    Node* gmItem = nullptr;
    Text* gmTextDay = nullptr;
    Text* gmTextHint = nullptr;
    Button* gmButtonRule = nullptr;
    DialogSigninRule* scriptDialogSigninRule = nullptr;
    DialogSigninReward* scriptDialogSigninReward = nullptr;

protected:
    void WireButtons() override;

private:
    void LoadList();
    void Fill(const Signin& signin);
    void TapAward(int32_t logins, const SigninItem& item);

    // Only the newest request's answer builds the list: a reload that overtakes an earlier
    // one must not leave two sets of rows.
    uint64_t _listRequest = 0;
};

}  // namespace pomora
