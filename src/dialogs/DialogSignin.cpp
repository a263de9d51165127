/*
 * Builds the milestone list from the backend's answer and routes taps on it. Show writes the video
 * hint and calls LoadList, which empties the list and sends a request; Fill then clones the
 * template row for each milestone. A tap goes to TapAward, which either explains a refusal or
 * opens the reward dialog, whose close callback calls LoadList again. Row layout is checked once
 * in Bind, and Fill relies on it.
 */
#include "dialogs/DialogSignin.h"

#include <string>
#include <string_view>

#include "dialogs/DialogSigninReward.h"
#include "dialogs/DialogSigninRule.h"
#include "net/Api.h"
#include "platform/Binder.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "sdk/Result.h"
#include "state/CommonData.h"
#include "state/Shell.h"

namespace pomora {

namespace {

// A milestone row: child 0 the title, child 1 the progress bar (fill image, then its text),
// child 2 the award button with its label.
constexpr size_t kTitle = 0;
constexpr size_t kBar = 1;
constexpr size_t kAward = 2;
// A claimed milestone's button is greyed, so the list reads at a glance.
constexpr std::string_view kClaimedMaterial = "Material/Gray";

// Parents are tested before their children, so the short-circuit keeps a missing node from being
// dereferenced. The award button's own image is not required here.
bool IsRow(const Node& node) {
    Node* bar = node.Child(kBar);
    Node* award = node.Child(kAward);
    return node.Child(kTitle) != nullptr && node.Child(kTitle)->GetText() != nullptr &&
           bar != nullptr && bar->Child(0) != nullptr && bar->Child(0)->GetImage() != nullptr &&
           bar->Child(1) != nullptr && bar->Child(1)->GetText() != nullptr && award != nullptr &&
           award->GetButton() != nullptr && award->Child(0) != nullptr &&
           award->Child(0)->GetText() != nullptr;
}

}  // namespace

void DialogSignin::Bind(Binder& binder) {
    BaseDialog::Bind(binder);
    binder.Bind("gmVerticalLayoutGroup", gmVerticalLayoutGroup);
    binder.Bind("gmItem", gmItem);
    binder.Bind("gmTextDay", gmTextDay);
    binder.Bind("gmTextHint", gmTextHint);
    binder.Bind("gmButtonRule", gmButtonRule);
    binder.BindController("scriptDialogSigninRule", scriptDialogSigninRule);
    binder.BindController("scriptDialogSigninReward", scriptDialogSigninReward);
    if (!IsRow(*gmItem)) {
        binder.Fail("gmItem",
                    "a row needs a title text, a bar of a fill image and a text, and a button "
                    "with a label");
    }
}

void DialogSignin::WireButtons() {
    // The rule dialog gives the front back to this one when it closes.
    gmButtonRule->AddListener([this] { scriptDialogSigninRule->Show([] {}); });
}

void DialogSignin::Show(Callback close) {
    _close = std::move(close);
    BeginShow();
    // The video count is read once per showing; reloading the list does not refresh it.
    gmTextHint->SetText(
        "<color='#F4EDE1'>今日打卡进度</color><color='#FEF23A'>（看视频 " +
        std::to_string(CommonData::GetInstance().GetCurrentDayRewardedVideoTimes()) +
        "/10 次）</color>");
    LoadList();
    FinishShow();
}

// Gives the plain ratio without a cap: 3 logins of 7 days give about 0.43, 10 of 7 about 1.43.
float DialogSignin::Progress(int32_t logins, int32_t totalDays) {
    if (totalDays <= 0) return 0;
    return static_cast<float>(static_cast<double>(logins) / static_cast<double>(totalDays));
}

void DialogSignin::LoadList() {
    for (size_t i = 0; i < gmVerticalLayoutGroup->ChildCount(); ++i)
        GetNode().GetScene().Destroy(*gmVerticalLayoutGroup->Child(i));
    // Each request keeps its own number. If request 1 answers after request 2 was sent, 1 no
    // longer equals _listRequest and its answer is dropped.
    uint64_t request = ++_listRequest;
    StartWhileShown(Api::GetInstance().getSgSignLog([this, request](const Result& result) {
        // A failed answer leaves the list empty and the day count as it was.
        if (request != _listRequest || result.Exception()) return;
        Fill(result.DataAs<Signin>());
    }));
}

void DialogSignin::Fill(const Signin& signin) {
    Scene& scene = GetNode().GetScene();
    for (size_t i = 0; i < gmVerticalLayoutGroup->ChildCount(); ++i)
        scene.Destroy(*gmVerticalLayoutGroup->Child(i));
    gmTextDay->SetText(std::to_string(signin.Logins));
    for (const SigninItem& item : signin.List) {
        Node& row = scene.Instantiate(*gmItem, *gmVerticalLayoutGroup);
        row.SetName("item" + std::to_string(item.ID));
        // The copy is switched on explicitly, so the template itself can stay hidden.
        row.SetActive(true);
        row.Child(kTitle)->GetText()->SetText(item.Title);
        Node& bar = *row.Child(kBar);
        bar.Child(0)->GetImage()->SetFillAmount(Progress(signin.Logins, item.TotalDays));
        bar.Child(1)->GetText()->SetText(std::to_string(signin.Logins) + "/" +
                                         std::to_string(item.TotalDays));
        Node& award = *row.Child(kAward);
        award.Child(0)->GetText()->SetText(item.State != 0 ? "已领取" : item.AwardTitle);
        // A button without an image still shows the claimed label; it just isn't greyed.
        if (item.State != 0 && award.GetImage() != nullptr)
            award.GetImage()->SetMaterial(scene.LoadMaterial(kClaimedMaterial));
        // The login count and milestone are captured by value, because a tap can come long after
        // this answer is gone.
        award.GetButton()->AddListener(
            [this, logins = signin.Logins, item] { TapAward(logins, item); });
    }
}

// Days are tested before the claimed state, so a milestone short of days gets the unmet-condition
// toast whatever its state.
void DialogSignin::TapAward(int32_t logins, const SigninItem& item) {
    if (logins < item.TotalDays) {
        Shell::Get().ShowToast("未满足条件");
    } else if (item.State != 0) {
        Shell::Get().ShowToast("已经领取奖励");
    } else {
        // Reloading on close replaces the rows, whose listeners still hold the state from before
        // the claim.
        scriptDialogSigninReward->Show(item, [this] { LoadList(); });
    }
}

}  // namespace pomora
