// The reward popups, and the dialogs that pay through them: what they show, what they credit,
// and what each button does.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/FreeCoin.h"
#include "dialogs/DialogCongratulations.h"
#include "dialogs/DialogNewItemUnlock.h"
#include "dialogs/DialogReward2.h"
#include "dialogs/DialogUnlock.h"
#include "dialogs/DialogWelcomeBack.h"
#include "net/AESUtils.h"
#include "sdk/EditorSdk.h"
#include "sdk/SdkClient.h"
#include "sdk/SimulatedSdk.h"
#include "state/PriceUtils.h"
#include "state/UnitSizeUtils.h"
#include "support/GameFixture.h"

namespace pomora {
namespace {

// Drives the reward popups through a launched game and checks what the player sees against what
// the game stored. A test launches with chosen preferences, calls a dialog's Show or plays until
// it opens, then taps widgets by their dotted names and reads back texts, coins, sounds and SDK
// calls. Sounds and dumped calls are taken since the last look, so a test empties them before the
// tap it judges. Expected coin texts come from UnitSizeUtils rather than being written out.
class RewardDialogsTest : public test::GameFixture {
protected:
    template <class T>
    T& Dialog() {
        return *host->World().Find<T>();
    }
    // The texts of a DialogReward2 group's amounts.
    std::string Amount(const char* group, size_t child) {
        // Child 1 holds the first amount; in the two-amount groups, gmCI and gmRI, child 3 holds
        // the second.
        return Widget(std::string("DialogReward2.") + group).Child(child)->GetText()->GetText();
    }
    bool Active(const char* group) {
        return Widget(std::string("DialogReward2.") + group).ActiveSelf();
    }
};

TEST_F(RewardDialogsTest, ThePopupWritesYuanWithTwoDecimalsNeverBelowACentAndCoinsInUnits) {
    Launch(Finished(), RunMode::Editor);
    DialogReward2& popup = Dialog<DialogReward2>();
    struct Case {
        const char* ingots;
        const char* shown;
    };
    // The one-cent floor applies to a number that was read: 0 and -3 both show 0.01. Text with no
    // leading number shows 0.00 instead, and 2.5x keeps its leading 2.5.
    const Case cases[] = {
        {"0", "+0.01元"},   {"-3", "+0.01元"},  {"1.5", "+1.50元"},
        {"0.3", "+0.30元"}, {"12", "+12.00元"}, {"2.5x", "+2.50元"},  // what could be read
        {"", "+0.00元"},    {"abc", "+0.00元"},                       // nothing could be read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ingots);
        popup.ShowIngots([] {}, c.ingots);
        EXPECT_TRUE(Active("gmI"));
        EXPECT_EQ(Amount("gmI", 1), c.shown);
        Tap("DialogReward2.gmButtonReceiver");
    }

    popup.ShowCoinIngots([] {}, "1234567", "0.3");
    EXPECT_TRUE(Active("gmCI"));
    // The loop above used gmI, so this catches a group left on when the popup changes form.
    EXPECT_FALSE(Active("gmI"));
    EXPECT_EQ(Amount("gmCI", 1), "+" + UnitSizeUtils::GetUnit(1234567));
    EXPECT_EQ(Amount("gmCI", 3), "+0.30元");
    Tap("DialogReward2.gmButtonReceiver");

    (void)host->Dump();
    int closed = 0;
    popup.ShowRedEnvelope([&closed] { ++closed; }, "0.5");
    EXPECT_EQ(Amount("gmR", 1), "+0.50元");
    EXPECT_EQ(Front(), "DialogReward2");
    // The dump was emptied before this showing, so its SDK calls belong to the red envelope alone.
    Json dump = host->Dump();
    for (const auto& call : dump["sdk"])
        EXPECT_NE(call["op"], "showAd") << "the cash-only form places no advertisement";
    (void)host->TakeSounds();
    Tap("DialogReward2.gmButtonReceiver");
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(host->TakeSounds().empty());
    // A second dump is needed: the first was taken before the tap and cannot hold the removal.
    dump = host->Dump();
    bool exited = false;
    for (const auto& call : dump["sdk"])
        exited = exited || call["op"] == "close";
    EXPECT_TRUE(exited) << "and still removes one on close";
    EXPECT_FALSE(Front().has_value());

    popup.ShowRedEnvelopeIngots([] {}, "1", "2");
    EXPECT_EQ(Amount("gmRI", 1), "+1.00元");
    EXPECT_EQ(Amount("gmRI", 3), "+2.00元");
}

// The two kinds pay at different moments: coins inside Show, cash through a request sent on
// dismissal. The coin half therefore reads the balance both before and after the close button,
// which must not pay a second time.
TEST_F(RewardDialogsTest, TheCongratulationsCreditCoinsAtOnceAndCashOnlyWhenDismissed) {
    Prefs prefs = WithCoins(5000);
    Launch(prefs, RunMode::Editor);
    auto& popup = Dialog<DialogCongratulations>();
    int closed = 0;
    popup.Show([&closed] { ++closed; }, "coin", 1200);
    EXPECT_EQ(Data().GetCoin(), 6200) << "credited before the player does anything";
    EXPECT_EQ(TextOf("DialogCongratulations.gmTextReward"), UnitSizeUtils::GetUnit(1200));
    EXPECT_TRUE(Widget("DialogCongratulations.gmImageCoin").ActiveSelf());
    EXPECT_FALSE(Widget("DialogCongratulations.gmTextHint").ActiveSelf());
    Tap("DialogCongratulations.gmButtonClose");
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Data().GetCoin(), 6200);

    // Cash: the backend previews the amount now and grants it on dismissal.
    std::vector<std::string> paths;
    // Each request gets the same successful answer, so only the recorded paths tell preview, grant
    // and sync apart.
    http.SetHandler([&paths](const HttpRequest& r) -> std::optional<HttpResponse> {
        // Cuts the host off, leaving for example biz/report; a URL without biz/ would make substr
        // throw.
        paths.push_back(r.url.substr(r.url.find("biz/")));
        return HttpResponse{200, R"({"code":0,"data":{"amount":"0.35"}})", ""};
    });
    int rewards = Data().GetRewardTimes();
    // The amount passed is 0 for cash; the 0.35 shown comes from the backend's answer.
    popup.Show([&closed] { ++closed; }, "cash", 0);
    host->Frames(2);
    EXPECT_EQ(TextOf("DialogCongratulations.gmTextReward"), "0.35元");
    EXPECT_TRUE(Widget("DialogCongratulations.gmTextHint").ActiveSelf());
    // Comparing the whole list also proves that no grant was asked for before the dismissal.
    EXPECT_EQ(paths, std::vector<std::string>{"biz/report"});
    Tap("DialogCongratulations.gmButtonAccept");  // the same as the close button
    host->Frames(2);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(paths, (std::vector<std::string>{"biz/report", "biz/reward", "biz/SyncIncome"}))
        << "the grant, then the balances fetched again";
    EXPECT_EQ(Data().GetRewardTimes(), rewards + 1);
    EXPECT_EQ(Data().GetCoin(), 6200) << "cash is not coins";
}

// Each case launches anew with 5000 coins and an offer of 1200: paid once gives 6200, twice 7400,
// and closing leaves 5000. The paid cases go on to the congratulations popup, and the caller's
// callback is held back until that is accepted; a plain close calls it at once.
TEST_F(RewardDialogsTest, WelcomeBackPaysTheOfferOnceOrTwiceOrNothing) {
    struct Case {
        const char* button;
        int64_t coins;  // afterwards
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {"DialogWelcomeBack.gmButtonOrdinaryReceive", 6200, {"CLICK"}},
        {"DialogWelcomeBack.gmButtonDoubleReceive", 7400, {"CLICK"}},  // the editor's video
        {"DialogWelcomeBack.gmButtonClose", 5000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Prefs prefs = WithCoins(5000);
        Launch(prefs, RunMode::Editor);
        int closed = 0;
        Dialog<DialogWelcomeBack>().Show([&closed] { ++closed; }, 7200, 1200);
        EXPECT_EQ(TextOf("DialogWelcomeBack.gmTextRewardValue"), UnitSizeUtils::GetUnit(1200));
        (void)host->TakeSounds();
        Tap(c.button);
        EXPECT_EQ(host->TakeSounds(), c.sounds);
        EXPECT_EQ(Data().GetCoin(), c.coins);
        EXPECT_FALSE(Visible("DialogWelcomeBack.gmButtonClose"));
        if (c.coins != 5000) {
            EXPECT_EQ(closed, 0) << "the caller hears of it once the popup goes";
            Tap("DialogCongratulations.gmButtonAccept");
        }
        EXPECT_EQ(closed, 1);
    }
}

TEST_F(RewardDialogsTest, TheFreeCoinOfferPaysTheNextTwelvePricesOncePerVideo) {
    Prefs prefs = WithCoins(0);
    // With the count at 7, the next twelve prices are those at indexes 7 to 18, which the loop
    // below sums.
    prefs["_buy_times"] = 7;
    // In device mode the video is still pending after the tap, so the second tap meets an offer
    // that is waiting; Settle then lets the video finish.
    Launch(prefs, RunMode::Device);
    host->Advance(1.5);  // the offer stands in for the buy button
    ASSERT_TRUE(Visible("FreeCoin.gmImageProgress1"));
    int64_t twelve = 0;
    for (int i = 7; i < 19; ++i)
        twelve += PriceUtils::GetPrice(i);
    FreeCoin& offer = *host->World().Find<FreeCoin>();
    Node& button = offer.GetNode();
    host->Tap(button);
    EXPECT_TRUE(offer.VideoAsked());
    host->Tap(button);  // a second tap while the video loads asks for nothing
    ASSERT_TRUE(host->Settle(5));
    EXPECT_FALSE(offer.VideoAsked());
    // The game started with no coins, so the balance is exactly the payment.
    EXPECT_EQ(Data().GetCoin(), twelve);
    EXPECT_EQ(Front(), "DialogReward2");
    EXPECT_EQ(Amount("gmCI", 1), "+" + UnitSizeUtils::GetUnit(twelve));
    EXPECT_EQ(Data().GetCurrentDayRewardedVideoTimes(), 1) << "one video, not two";
    Tap("DialogReward2.gmButtonReceiver");

    // A skipped video pays nothing and frees the offer again.
    SdkClient::GetInstance().Simulated()->SetNextAd(SimulatedSdk::AdEnd::Skip);
    offer.Show();
    host->Tap(button);
    ASSERT_TRUE(host->Settle(5));
    EXPECT_FALSE(offer.VideoAsked());
    EXPECT_EQ(Data().GetCoin(), twelve);
}

// Dragging one level 9 fruit onto another makes a level 10, one above the stored highest. The
// level, its unlock and its cash amount are checked while the dialog is still up, because
// announcing the fruit records them and the receive button does not.
TEST_F(RewardDialogsTest, ANewLevelIsRecordedUnlockedAndCreditedAsItIsAnnounced) {
    Prefs prefs = WithBoard({9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    prefs["_current_level"] = 9;
    Launch(prefs, RunMode::Editor);
    int amount10 = Data().ItemInfos().at(10).amount;
    // Read before the merge, because the announcement itself raises the total.
    int before = Data().GetItemTotalAmount();
    DragSlot(0, 1);
    EXPECT_EQ(Front(), "DialogNewItemUnlock");
    EXPECT_EQ(TextOf("DialogNewItemUnlock.gmTextLevel"), "Lv.10");
    EXPECT_EQ(TextOf("DialogNewItemUnlock.gmTextName"), Data().ItemInfos().at(10).name);
    EXPECT_EQ(TextOf("DialogNewItemUnlock.gmTextAmount"), "+" + std::to_string(amount10) + "元");
    EXPECT_EQ(Data().GetCurrentLevel(), 10);
    EXPECT_TRUE(Data().GetItemUnlock(10));
    EXPECT_EQ(Data().GetItemTotalAmount(), before + amount10);
    // The store is read as well as the live data, so the level must be written there before the
    // dialog closes.
    EXPECT_EQ(Store().GetInt("_current_level"), 10);
    DragSlot(1, 2);
    EXPECT_EQ(Levels()[1], 10) << "the board waits for the announcement";
    (void)host->TakeSounds();
    Tap("DialogNewItemUnlock.gmButtonReceive");
    EXPECT_TRUE(host->TakeSounds().empty());
    EXPECT_EQ(Front(), "DialogGiftBag") << "a new level brings a gift bag";
    host->Advance(3.1);
    Tap("DialogGiftBag.gmButtonClose");

    // A dividend picture: the row and picture of 41, shown as Lv.38.
    Dialog<DialogNewItemUnlock>().Show([] {}, 41);
    // The catalogue test shows row 40 as Lv.38 too, so a label cannot be turned back into a row.
    EXPECT_EQ(TextOf("DialogNewItemUnlock.gmTextLevel"), "Lv.38");
    // Show alone moves the level from 10 to 41, with no merge behind it.
    EXPECT_EQ(Data().GetCurrentLevel(), 41);
    EXPECT_EQ(Widget("DialogNewItemUnlock.gmImagePrice").GetImage()->GetPicture()->path,
              "Texture/items/41");
}

// Shows a locked fruit, then an unlocked one without closing the dialog between, so the second
// showing has to undo the grey material and the tint left by the first.
TEST_F(RewardDialogsTest, ACatalogueFruitShowsItsStateAndItsReward) {
    Launch(Finished(), RunMode::Editor);
    auto& dialog = Dialog<DialogUnlock>();
    const ItemInfo& info = Data().ItemInfos().at(40);
    dialog.Show([] {}, info, 40, false);
    EXPECT_EQ(TextOf("DialogUnlock.gmTextLevel"), "等级: Lv.38");
    EXPECT_EQ(TextOf("DialogUnlock.gmTextStatus"), "状态: 未解锁");
    EXPECT_EQ(TextOf("DialogUnlock.gmTextRewardValue"),
              "奖励：      " + std::to_string(info.amount) + "元 (解锁可领)");
    Image* icon = Widget("DialogUnlock.gmImageIcon").GetImage();
    EXPECT_NE(icon->GetMaterial(), nullptr) << "a locked fruit is greyed";
    EXPECT_EQ(icon->GetColor().ToHex(), "#b67d2e");
    // gmLock is off for a locked fruit and on for an unlocked one, whatever its name suggests.
    EXPECT_FALSE(Widget("DialogUnlock.gmLock").ActiveSelf());
    int closed = 0;
    dialog.Show([&closed] { ++closed; }, Data().ItemInfos().at(3), 3, true);
    EXPECT_EQ(TextOf("DialogUnlock.gmTextStatus"), "状态: 已解锁");
    EXPECT_EQ(icon->GetMaterial(), nullptr);
    EXPECT_EQ(icon->GetColor().ToHex(), "#ffffff");
    EXPECT_TRUE(Widget("DialogUnlock.gmLock").ActiveSelf());
    (void)host->TakeSounds();
    Tap("DialogUnlock.gmButtonOk");
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"CLICK"});
}

}  // namespace
}  // namespace pomora
