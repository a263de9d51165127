/*
 * Ties the merge board, the tutorial, the side controllers and the player's data together on the
 * home screen. Bind resolves the widgets and subscribes to the controllers' signals; Show leads
 * through StartGame either to InitGame or to the tutorial, whose end signal calls InitGame later.
 * Coins, levels and board slots are read from CommonData for each refresh or action and not kept
 * here, and buying and selling write them back before the texts are redrawn.
 */
#include "app/Home.h"

#include "app/AutomaticSynthesisCountdown.h"
#include "app/CashBalances.h"
#include "app/FreeCoin.h"
#include "app/OnlineTime.h"
#include "app/RedEnvelopeBubbles.h"
#include "app/Tutorial.h"
#include "app/Visitors.h"
#include "board/SyntheticArea.h"
#include "dialogs/DialogRecycle.h"
#include "net/ImageUtils.h"
#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "state/CatalogueTotal.h"
#include "state/CoinMath.h"
#include "state/CommonData.h"
#include "state/Config.h"
#include "state/PriceUtils.h"
#include "state/Shell.h"
#include "state/UnitSizeUtils.h"

namespace pomora {

namespace {

CommonData& Data() {
    return CommonData::GetInstance();
}

void Click() {
    Shell::Get().PlaySound(SoundEffects::CLICK);
}

}  // namespace

// ----- showing, and the pages the side buttons open

const Home::PageButton Home::kPageButtons[] = {
    {"gmButtonAvatar", &Home::gmButtonAvatar, "Settings"},
    {"gmButtonLottery", &Home::gmButtonLottery, "DialogTurntable"},
    {"gmButtonIllustrate", &Home::gmButtonIllustrate, "DialogIllustrate"},
    {"gmButtonSignin", &Home::gmButtonSignin, "DialogSignin"},
    {"gmButtonPokedex", &Home::gmButtonPokedex, "DialogPokedex"},
    {"gmButtonAllTransfer", &Home::gmButtonAllTransfer, "MyFruit"},
    {"gmButtonIngotsTransfer", &Home::gmButtonIngotsTransfer, "Transfer", true},
    {"gmFinger", &Home::gmFinger, "Transfer", true},
    {"gmButtonRedEnvelopeTransfer", &Home::gmButtonRedEnvelopeTransfer, "Transfer"},
};

void Home::Bind(Binder& b) {
    BasePage::Bind(b);
    b.Bind("gmImageAvatar", gmImageAvatar);
    b.Bind("gmTextTotalCoin", gmTextTotalCoin);
    b.Bind("gmTextGenCoin", gmTextGenCoin);
    b.Bind("gmTextAllTransferValue", gmTextAllTransferValue);
    b.Bind("gmTextSignProgress", gmTextSignProgress);
    b.Bind("gmButtonBuy", gmButtonBuy);
    b.Bind("gmImageBuyImage", gmImageBuyImage);
    b.Bind("gmTextBuyCoin", gmTextBuyCoin);
    b.Bind("gmTextBuyLevel", gmTextBuyLevel);
    b.Bind("gmButtonCoin", gmButtonCoin);
    b.Bind("gmRecycel", gmRecycel);
    // Each row adds one opener in table order, so _pages[i] belongs to kPageButtons[i]; InitEvent
    // relies on this pairing.
    for (const PageButton& row : kPageButtons) {
        b.Bind(row.field, this->*row.button);
        _pages.emplace_back(*this, row.page);
    }
    b.BindController("scriptSyntheticArea", scriptSyntheticArea);
    b.BindController("ScriptFreeCoin", ScriptFreeCoin);
    b.BindController("scriptDialogRecycle", scriptDialogRecycle);
    b.BindController("scriptTutorial", scriptTutorial);
    b.BindController("scriptCashBalances", scriptCashBalances);
    b.BindController("scriptRedEnvelopeBubbles", scriptRedEnvelopeBubbles);
    b.BindController("scriptAutomaticSynthesisCountdown", scriptAutomaticSynthesisCountdown);
    b.BindController("scriptOnlineTime", scriptOnlineTime);
    b.BindController("scriptVisitors", scriptVisitors);

    SyntheticArea& board = *scriptSyntheticArea;
    board.onPickUp.Connect(Watch(), [this] { ShowRecycle(); });
    board.onDrop.Connect(Watch(), [this](Vec2 point, int32_t slot) { CheckRecycle(point, slot); });
    board.onRelease.Connect(Watch(), [this] { ReleaseRecycle(); });
    board.onMerged.Connect(Watch(), [this] { scriptTutorial->CheckGuide(); });
    scriptTutorial->onFinished.Connect(Watch(), [this] { InitGame(); });
    // The offer checks every second whether it stands in for the buy button; the texts follow.
    ScriptFreeCoin->onChecked.Connect(Watch(), [this] { RefreshMyInfo(); });
}

void Home::Show() {
    BeginShow();
    StartGame();
}

void Home::StartGame() {
    // The listeners are needed on both paths: a purchase made during the tutorial is reported to
    // it through BuyItem.
    InitEvent();
    if (Tutorial::Finished()) {
        InitGame();
    } else {
        // The timers wait for the tutorial's end; the player still sees the balances and
        // the offer from the start.
        RefreshMyInfo();
        RefreshBuyInfo();
        scriptTutorial->Start();
    }
}

void Home::InitEvent() {
    gmButtonBuy->RemoveAllListeners();
    gmButtonBuy->AddListener([this] {
        Click();
        BuyItem();
    });
    for (size_t i = 0; i < std::size(kPageButtons); ++i) {
        // The listener keeps a reference to the row, which stays valid because the table is
        // static.
        const PageButton& row = kPageButtons[i];
        (this->*row.button)->AddListener([this, &row, i] {
            Click();
            if (row.dismissesFinger) scriptCashBalances->DismissFinger();
            _pages[i].Open([] {});
        });
    }
    gmButtonCoin->AddListener([] { Shell::Get().ShowToast("水果等级越高，生成金币越快"); });
    LoadAvatar();
}

void Home::LoadAvatar() {
    Rect rect = gmImageAvatar->GetNode().LocalRect();
    Log& log = GetEngine().GetLog();
    StartRoutine(ImageUtils::LoadImage(
        gmImageAvatar->GetNode().Ref(), Data().GetAvatar().value_or(""), rect.w, rect.h,
        [&log] { log.Write("头像加载成功"); }, [&log] { log.Write("头像加载失败"); }));
}

// ----- starting the game

void Home::InitGame() {
    if (_gameStarted) return;  // once per run, from the start or from the tutorial's end
    _gameStarted = true;
    // Both texts are refreshed at once because the timers first fire after 4 seconds and 1 second.
    RefreshMyInfo();
    InvokeRepeating([this] { RefreshMyInfo(); }, 4, 4);
    RefreshBuyInfo();
    InvokeRepeating([this] { RefreshBuyInfo(); }, 1, 1);
    scriptAutomaticSynthesisCountdown->Start();
    scriptVisitors->Start();
    ScriptFreeCoin->StartChecking();
    scriptRedEnvelopeBubbles->Start();
    scriptOnlineTime->CheckWelcomeBackReward();
    scriptCashBalances->Start();
}

// ----- the texts

void Home::RefreshMyInfo() {
    CommonData& data = Data();
    int64_t coins = data.GetCoin();
    int64_t perSecond = scriptSyntheticArea->GetSecondGenCoin();
    // A refresh does more than draw: it also stores the board's present rate in the player's data.
    data.SetCurrentGenCoin(perSecond);
    gmTextTotalCoin->SetText(UnitSizeUtils::GetUnit(coins));
    gmTextGenCoin->SetText(UnitSizeUtils::GetUnit(perSecond) + "/秒");
    gmTextAllTransferValue->SetText(std::to_string(getTotalAmount()) + "元");
    int32_t videos = data.GetCurrentDayRewardedVideoTimes();
    // Ten videos complete the day: 9 shows "9/10 ", while 10 or more shows the finished text.
    gmTextSignProgress->SetText(videos >= 10 ? std::string("已打卡")
                                             : std::to_string(videos) + "/10 ");
}

int32_t Home::getTotalAmount() {
    return CatalogueTotal::Of(Data().ItemInfos(), Data().GetCurrentLevel());
}

// Price and level come from the same calls and inputs as in BuyItem, so the offer on screen
// matches the purchase until the buy count or the current level changes.
void Home::RefreshBuyInfo() {
    CommonData& data = Data();
    int64_t price = PriceUtils::GetPrice(data.GetBuyTimes());
    int32_t level = BuyUtils::GetItemLevel(data.GetCurrentLevel());
    gmTextBuyCoin->SetText(UnitSizeUtils::GetUnit(price));
    gmTextBuyLevel->SetText("LV." + std::to_string(level));
    // At level 0 the picture stays as it was, though the text still reads "LV.0".
    if (level != 0)
        gmImageBuyImage->SetPicture(std::string(Config::ItemPath) + std::to_string(level));
}

// ----- buying

void Home::BuyItem() {
    // Space is checked before money, so a player short of both hears about the full board, and
    // nothing has been charged.
    if (!scriptSyntheticArea->IsEmptyArea()) {
        Shell::Get().ShowToast("没有空位了，请先合成或者拖动回收");
        return;
    }
    CommonData& data = Data();
    int64_t price = PriceUtils::GetPrice(data.GetBuyTimes());
    int32_t level = BuyUtils::GetItemLevel(data.GetCurrentLevel());
    int64_t coins = data.GetCoin();
    RefreshMyInfo();
    if (!coins::CanPay(coins, price)) {
        Shell::Get().ShowToast("金币不足，先获取金币");
        return;
    }
    // Lives to the end of the function, so it spans the tutorial's step, the coins, the board and
    // both counters.
    CommonData::SaveTogether save(data);
    scriptTutorial->OnBought();
    // Sets an absolute balance from the value read above: 500 coins at a price of 120 become 380.
    // A coin change made between that read and this line would be overwritten.
    data.SetCoin(coins - price);
    scriptSyntheticArea->Buy(level);
    // The price is computed from this count, so it has to rise before RefreshBuyInfo shows the
    // next offer.
    data.AddBuyTimes();
    data.AddBuyLevelTimes(data.GetCurrentLevel());
    RefreshMyInfo();
    RefreshBuyInfo();
}

// ----- recycling

void Home::ShowRecycle() {
    // Active from pick-up until release; CheckRecycle tests the drop point against this node's
    // rectangle.
    gmRecycel->SetActive(true);
}

void Home::ReleaseRecycle() {
    gmRecycel->SetActive(false);
}

// Runs on the board's drop signal. A drop outside the recycling area, or from a slot without a
// record, ends here with no change; otherwise nothing is sold until the dialog calls exec.
void Home::CheckRecycle(Vec2 touchPosition, int32_t position) {
    if (!gmRecycel->RectContainsScreenPoint(touchPosition)) return;
    auto& items = Data().GameItems();
    auto it = items.find(position);
    if (it == items.end()) return;
    // The sale reads the slot when the player confirms, not a record held meanwhile.
    auto exec = [this, position] {
        CommonData& data = Data();
        SyntheticItem& item = data.GameItems().at(position);
        // The slot can change while the dialog is open, so its level is judged at confirmation; 0
        // or below sells nothing.
        if (item.Level <= 0) return;
        auto price = data.recyclingPrice().find(item.Level);
        // Looked up before the first write, so a level without a price throws with the coins and
        // the item unchanged.
        if (price == data.recyclingPrice().end()) {
            throw std::out_of_range("Config/RecyclingPrice has no level " +
                                    std::to_string(item.Level));
        }
        CommonData::SaveTogether save(data);
        data.AddCoin(price->second);
        // The item is a reference into the stored map, so these two writes empty the slot itself;
        // UpdateGameItemsData has to come after them to see the emptied slot.
        item.Level = SyntheticItem::Empty;
        item.Status = SyntheticItem::StatusNormal;
        data.UpdateGameItemsData();
        RefreshMyInfo();
        RefreshBuyInfo();
    };
    scriptDialogRecycle->Show(
        it->second, [] {}, exec);
}

}  // namespace pomora
