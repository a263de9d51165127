// The withdrawal page's three dialogs: their texts, which of them takes the front, the native
// advertisement each places and removes, and both of their buttons closing with the click and
// the caller's callback.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/DialogEntries.h"
#include "dialogs/DialogInsufficientBalance.h"
#include "dialogs/DialogRedEnvelopesInsufficient.h"
#include "dialogs/DialogTransferSuccess.h"
#include "support/GameFixture.h"

namespace pomora {
namespace {

// Shows each withdrawal dialog twice in one running game, once per closing button, and checks the
// whole round: text, front, advertisement, click and callback. AdCalls turns the dumped SDK calls
// into one ordered list, so a showing and its close can each be compared with an exact list. Data
// and Get are public because the case table's lambdas reach the game through a reference to the
// fixture.
class TransferDialogsTest : public test::GameFixture {
public:
    using GameFixture::Data;

    template <class T>
    T& Get() {
        return *host->World().Find<T>();
    }
    // The native advertisements placed (their page names) and removed since the last look.
    std::vector<std::string> AdCalls() {
        std::vector<std::string> calls;
        Json dump = host->Dump();
        for (const auto& call : dump["sdk"]) {
            // The argument itself reads close:native, which is why the test expects
            // close:close:native.
            if (call["op"] == "close")
                calls.push_back("close:" + call["args"][0].get<std::string>());
            // A close stops here too, already recorded above. Of the rest only native ones are
            // kept, so an interstitial leaves no entry.
            if (call["op"] != "showAd") continue;
            Json params = Json::parse(call["args"][0].get<std::string>());
            if (params.value("ad_type", "") == "NATIVE")
                calls.push_back(params.value("page_name", ""));
        }
        return calls;
    }
};

TEST_F(TransferDialogsTest, EachDialogShowsItsTextAndBothButtonsClose) {
    struct Case {
        const char* dialog;
        std::function<void(TransferDialogsTest&, std::function<void()>)> show;
        std::string text;
        const char* button;                // the other button beside gmButtonClose
        std::optional<std::string> front;  // what is in front while it shows
    };
    // The shortfall is the amount needed less the balance: 5.00 - 1.20 gives 3.80, and 1000 - 1200
    // gives -200, shown with its sign.
    const Case cases[] = {
        {"DialogRedEnvelopesInsufficient",
         [](TransferDialogsTest& t, std::function<void()> close) {
             t.Get<DialogRedEnvelopesInsufficient>().Show(std::move(close), 5.0f, 1.2f);
         },
         "您的余额暂时不足，提现需要5.00元，还差3.80元", "gmButtonContinue", std::nullopt},
        {"DialogTransferSuccess",
         [](TransferDialogsTest& t, std::function<void()> close) {
             // The amount appears as it was passed, 0.3, not padded to two decimals.
             t.Get<DialogTransferSuccess>().Show(std::move(close), "0.3");
         },
         "恭喜您提现成功，0.3元现金已经打款到微信\t～", "gmButtonOk", "DialogTransferSuccess"},
        {"DialogInsufficientBalance",
         [](TransferDialogsTest& t, std::function<void()> close) {
             // Show takes no amount here, so the total that the text measures against 1000 is set
             // first.
             t.Data().SetItemTotalAmount(1200);
             t.Get<DialogInsufficientBalance>().Show(std::move(close));
         },
         "您的余额暂时不足，满<color='red'>1000元</"
         "color>即可立即提现到微信，还差<color='red'>-200元"
         "</color>，继续合成水果即可领取更多奖励～",
         "gmButtonOk", "DialogInsufficientBalance"},
    };
    Launch(Finished(), RunMode::Editor);
    for (const Case& c : cases) {
        for (const char* button : {"gmButtonClose", c.button}) {
            SCOPED_TRACE(std::string(c.dialog) + " " + button);
            const std::string name = c.dialog;
            (void)AdCalls();
            // The count carries over between showings, so it is compared with its value just
            // before this one.
            int entries = DialogEntries::Get().GetDialogEnterTimes();
            int closed = 0;
            c.show(*this, [&closed] { ++closed; });
            EXPECT_TRUE(Visible(name + ".gmTextContent"));
            EXPECT_EQ(TextOf(name + ".gmTextContent"), c.text);
            EXPECT_EQ(Front(), c.front);
            EXPECT_EQ(AdCalls(), std::vector<std::string>{name});
            // Counted, unless the interstitial it brought reset the count.
            int after = DialogEntries::Get().GetDialogEnterTimes();
            EXPECT_TRUE(after == entries + 1 || after == 0) << after;

            (void)host->TakeSounds();
            Tap(name + "." + button);
            EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"CLICK"});
            EXPECT_EQ(closed, 1);
            EXPECT_FALSE(Visible(name + ".gmTextContent"));
            EXPECT_FALSE(Front().has_value());
            // Only the removal is left: the look above already took the placing, and closing must
            // place nothing new.
            EXPECT_EQ(AdCalls(), std::vector<std::string>{"close:close:native"});
        }
    }
}

}  // namespace
}  // namespace pomora
