// The my-fruit page on the real scene: the grid of every fruit with its unlock state, the
// totals that count only the levels reached below the last, the grid rewritten in place at
// every opening, a cell's detail dialog giving the front back, and the close.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/MyFruit.h"
#include "platform/Json.h"
#include "platform/Widgets.h"
#include "state/CommonData.h"
#include "support/GameFixture.h"

namespace pomora {
namespace {

constexpr int kRows = 43;  // the shipped item table

class MyFruitTest : public test::GameFixture {
protected:
    MyFruit& Page() { return *host->World().Find<MyFruit>(); }
    Node& Grid() { return *Page().gmGridLayoutGroupContent; }
    Node& Cell(int level) { return *Grid().Child(static_cast<size_t>(level - 1)); }
    // Opens the page from the home screen and lets its grid fill.
    void Open() {
        Tap("Home.gmButtonAllTransfer");
        host->Frames(1);
    }
    void Close() {
        Tap("MyFruit.gmButtonClose");
        host->Frames(1);
    }
    // What the cell of `level` shows: its name, or its lock, marker and amount.
    bool ShowsUnlocked(int level) {
        Node& cell = Cell(level);
        bool name = cell.Child(1)->ActiveSelf();
        bool marker = cell.Child(2)->ActiveSelf();
        bool lock = cell.Child(0)->Child(0)->Child(0)->ActiveSelf();
        bool amount = cell.Child(3)->ActiveSelf();
        EXPECT_TRUE(name != marker && marker == lock && lock == amount)
            << "level " << level << " shows a mix of locked and unlocked parts";
        return name;
    }
    int32_t AmountOf(int level) { return Data().ItemInfos().at(level).amount; }
    int32_t SumUpTo(int last) {
        int32_t sum = 0;
        for (int level = 1; level <= last; ++level)
            sum += AmountOf(level);
        return sum;
    }
    // The native-advertisement closes asked of the SDK since the last look.
    int NativeCloses() {
        int n = 0;
        Json dump = host->Dump();
        for (const auto& call : dump["sdk"])
            n += call["op"] == "close" && call["args"][0] == "close:native";
        return n;
    }
};

TEST_F(MyFruitTest, TheGridShowsEveryFruitWhileTheTotalsCountTheReachedLevelsBelowTheLast) {
    struct Case {
        const char* what;
        int highest;
        std::vector<int> flagged;  // per-level unlock flags set beyond the highest level
        int counted;               // the levels the totals cover
    };
    const Case cases[] = {
        {"a new player", 1, {}, 1},
        {"highest level 5", 5, {}, 5},
        {"a flag above the highest level unlocks the cell only", 5, {9, 30}, 5},
        {"every level reached leaves the last out", kRows, {}, kRows - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs prefs = Finished();
        prefs["_current_level"] = c.highest;
        for (int level : c.flagged)
            prefs["_SYNTHETIC_ITEM_UNLOCK" + std::to_string(level)] = 1;
        Launch(prefs);
        Open();
        ASSERT_EQ(Front(), "MyFruit");
        ASSERT_EQ(Grid().ChildCount(), static_cast<size_t>(kRows));
        EXPECT_EQ(TextOf("MyFruit.gmTextUlockNum"),
                  std::to_string(c.counted) + "/" + std::to_string(kRows));
        EXPECT_EQ(TextOf("MyFruit.gmTextAmount"), std::to_string(SumUpTo(c.counted)) + "元");
        EXPECT_EQ(Page().getTotalAmount(), GetHome().getTotalAmount()) << "the home screen's rule";
        std::set<int> flagged(c.flagged.begin(), c.flagged.end());
        for (int level = 1; level <= kRows; ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            const ItemInfo& info = Data().ItemInfos().at(level);
            Node& cell = Cell(level);
            EXPECT_EQ(ShowsUnlocked(level), level <= c.highest || flagged.contains(level));
            EXPECT_EQ(cell.Child(1)->GetText()->GetText(), info.name);
            EXPECT_EQ(cell.Child(3)->Child(1)->GetText()->GetText(),
                      "+" + std::to_string(info.amount) + "元");
            EXPECT_EQ(cell.Child(0)->Child(0)->GetImage()->GetPicture()->path,
                      "Texture/items/" + std::to_string(level));
        }
    }
}

TEST_F(MyFruitTest, OpeningAgainRewritesTheCellsInPlaceAndBindsEachTapOnce) {
    Prefs prefs = Finished();
    prefs["_current_level"] = 5;
    Launch(prefs);
    Open();
    std::vector<const Node*> first;
    for (int level = 1; level <= kRows; ++level)
        first.push_back(&Cell(level));
    EXPECT_FALSE(ShowsUnlocked(6));
    Close();

    Data().SetCurrentLevel(6);
    Open();
    ASSERT_EQ(Grid().ChildCount(), static_cast<size_t>(kRows));
    for (int level = 1; level <= kRows; ++level) {
        EXPECT_EQ(&Cell(level), first[static_cast<size_t>(level - 1)]) << "level " << level;
        EXPECT_EQ(Cell(level).GetButton()->ListenerCount(), 1u) << "level " << level;
    }
    EXPECT_TRUE(ShowsUnlocked(6));
    EXPECT_EQ(TextOf("MyFruit.gmTextUlockNum"), "6/43");

    // Two openings before the grid's frame fill it once.
    Page().Show([] {});
    Page().Show([] {});
    host->Frames(2);
    EXPECT_EQ(Grid().ChildCount(), static_cast<size_t>(kRows));
    EXPECT_EQ(Cell(1).GetButton()->ListenerCount(), 1u);
}

TEST_F(MyFruitTest, ACellOpensItsFruitsDetailAndClosingItGivesThePageTheFront) {
    Prefs prefs = Finished();
    prefs["_current_level"] = 5;
    prefs["_SYNTHETIC_ITEM_UNLOCK9"] = 1;
    Launch(prefs);
    Open();
    struct Case {
        int level;
        const char* status;
    };
    const Case cases[] = {{2, "状态: 已解锁"}, {9, "状态: 已解锁"}, {30, "状态: 未解锁"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // The cells down the list are scrolled out of view: their button is clicked.
        if (c.level == 2) {
            host->Tap(Cell(c.level));
        } else {
            Cell(c.level).GetButton()->Click();
        }
        EXPECT_EQ(Front(), "DialogUnlock");
        EXPECT_EQ(TextOf("DialogUnlock.gmTextLevel"), "等级: Lv." + std::to_string(c.level));
        EXPECT_EQ(TextOf("DialogUnlock.gmTextStatus"), c.status);
        EXPECT_NE(
            TextOf("DialogUnlock.gmTextRewardValue").find(std::to_string(AmountOf(c.level)) + "元"),
            std::string::npos);
        Tap("DialogUnlock.gmButtonOk");
        EXPECT_EQ(Front(), "MyFruit");
        EXPECT_TRUE(Visible("MyFruit.gmTextAmount"));
    }
}

TEST_F(MyFruitTest, ClosingThePageGivesTheBoardBackAndRemovesTheNativeAdvertisement) {
    Launch();
    int closed = 0;
    Page().Show([&closed] { ++closed; });
    host->Frames(1);
    EXPECT_EQ(Front(), "MyFruit");
    EXPECT_TRUE(Visible("MyFruit.gmButtonTransferAll"));
    (void)NativeCloses();
    (void)host->TakeSounds();
    Close();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(Front().has_value());
    EXPECT_FALSE(Visible("MyFruit.gmButtonTransferAll"));
    EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"CLICK"});
    EXPECT_EQ(NativeCloses(), 1);

    // The home screen's button opens it with a close that does nothing.
    Open();
    EXPECT_EQ(Front(), "MyFruit");
    Close();
    EXPECT_EQ(closed, 1);
}

TEST_F(MyFruitTest, WithdrawAllOpensTheThousandYuanNotice) {
    Launch();
    Open();
    (void)host->TakeSounds();
    Tap("MyFruit.gmButtonTransferAll");
    EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"CLICK"});
    EXPECT_EQ(Front(), "DialogInsufficientBalance");
}

}  // namespace
}  // namespace pomora
