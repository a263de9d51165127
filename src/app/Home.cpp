#include "app/Home.h"

#include <charconv>
#include <cstdio>

#include "app/FreeCoin.h"
#include "board/SyntheticArea.h"
#include "dialogs/DialogAutomaticSynthesis.h"
#include "dialogs/DialogRecycle.h"
#include "dialogs/DialogWelcomeBack.h"
#include "net/Api.h"
#include "net/ImageUtils.h"
#include "platform/Binder.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "state/BalanceSync.h"
#include "state/CoinMath.h"
#include "state/CommonData.h"
#include "state/Config.h"
#include "state/PriceUtils.h"
#include "state/Shell.h"
#include "state/TimeUtils.h"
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

// ----- showing and binding

// Every side button plays the click, then opens its page. A page without an opener comes
// with a later screen of the game.
const Home::PageButton Home::kPageButtons[] = {
    {&Home::gmButtonAvatar, "Settings", nullptr},
    {&Home::gmButtonAutomaticSynthesis, "DialogAutomaticSynthesis", &Home::OpenAutomaticSynthesis},
    {&Home::gmButtonLottery, "DialogTurntable", nullptr},
    {&Home::gmButtonIllustrate, "DialogIllustrate", nullptr},
    {&Home::gmButtonSignin, "DialogSignin", nullptr},
    {&Home::gmButtonPokedex, "DialogPokedex", nullptr},
    {&Home::gmButtonAllTransfer, "MyFruit", nullptr},
    {&Home::gmButtonIngotsTransfer, "Transfer", &Home::OpenTransfer},
    {&Home::gmFinger, "Transfer", &Home::OpenTransfer},
    {&Home::gmButtonRedEnvelopeTransfer, "Transfer", nullptr},
    {&Home::gmButtonRedEnvelopeBubbles1, "DialogRedEnvelopeBubbles", nullptr},
    {&Home::gmButtonRedEnvelopeBubbles2, "DialogRedEnvelopeBubbles", nullptr},
};

void Home::Bind(Binder& b) {
    b.Bind("gmImageAvatar", gmImageAvatar);
    b.Bind("gmButtonAvatar", gmButtonAvatar);
    b.Bind("gmTextTotalCoin", gmTextTotalCoin);
    b.Bind("gmTextGenCoin", gmTextGenCoin);
    b.Bind("gmTextRedEnvelope", gmTextRedEnvelope);
    b.Bind("gmTextIngots", gmTextIngots);
    b.Bind("gmTextAllTransferValue", gmTextAllTransferValue);
    b.Bind("gmTextSignProgress", gmTextSignProgress);
    b.Bind("gmButtonBuy", gmButtonBuy);
    b.Bind("gmImageBuyImage", gmImageBuyImage);
    b.Bind("gmTextBuyCoin", gmTextBuyCoin);
    b.Bind("gmTextBuyLevel", gmTextBuyLevel);
    b.Bind("gmButtonCoin", gmButtonCoin);
    b.Bind("gmButtonLottery", gmButtonLottery);
    b.Bind("gmButtonPokedex", gmButtonPokedex);
    b.Bind("gmButtonIllustrate", gmButtonIllustrate);
    b.Bind("gmButtonSignin", gmButtonSignin);
    b.Bind("gmButtonAllTransfer", gmButtonAllTransfer);
    b.Bind("gmButtonIngotsTransfer", gmButtonIngotsTransfer);
    b.Bind("gmButtonRedEnvelopeTransfer", gmButtonRedEnvelopeTransfer);
    b.Bind("gmButtonRedEnvelopeBubbles1", gmButtonRedEnvelopeBubbles1);
    b.Bind("gmButtonRedEnvelopeBubbles2", gmButtonRedEnvelopeBubbles2);
    b.Bind("gmButtonAutomaticSynthesis", gmButtonAutomaticSynthesis);
    b.Bind("gmRecycleTime", gmRecycleTime);
    b.Bind("gmRecycel", gmRecycel);
    b.Bind("gmFinger", gmFinger);
    b.Bind("gmGuide2", gmGuide2);
    b.Bind("gmGuide3", gmGuide3);
    b.BindController("scriptSyntheticArea", scriptSyntheticArea);
    b.BindController("ScriptFreeCoin", ScriptFreeCoin);
    b.BindController("scriptDialogAutomaticSynthesis", scriptDialogAutomaticSynthesis);
    b.BindController("scriptDialogWelcomeBack", scriptDialogWelcomeBack);
    b.BindController("scriptDialogRecycle", scriptDialogRecycle);
    if (gmRecycleTime->FindTextInSubtree() == nullptr)
        b.Fail("gmRecycleTime", "needs a text label inside");

    SyntheticArea& board = *scriptSyntheticArea;
    board.onPickUp.Connect(Watch(), [this] { ShowRecycle(); });
    board.onDrop.Connect(Watch(), [this](Vec2 point, int32_t slot) { CheckRecycle(point, slot); });
    board.onRelease.Connect(Watch(), [this] { ReleaseRecycle(); });
    board.onMerged.Connect(Watch(), [this] { CheckGuide(); });
    // A reward that credited cash asks for the balances again.
    BalanceSync::Get().onRefresh.Connect(Watch(), [this] { RefreshAmount(); });
}

void Home::Show() {
    Node& node = GetNode();
    if (!node.ActiveSelf()) node.SetActive(true);
    StartGame();
    Shell::Get().ShowUI(node);
}

void Home::StartGame() {
    InitEvent();
    if (Data().GetGuide(1)) {
        InitGame();
    } else {
        // The timers wait for the tutorial's end; the player still sees the balances and
        // the offer from the start.
        RefreshMyInfo();
        RefreshBuyInfo();
        StartRoutine(Guide());
    }
}

void Home::InitEvent() {
    gmButtonBuy->RemoveAllListeners();
    gmButtonBuy->AddListener([this] {
        Click();
        BuyItem();
    });
    for (const PageButton& entry : kPageButtons) {
        (this->*entry.button)->AddListener([this, &entry] { OpenPage(entry); });
    }
    gmButtonCoin->AddListener([] { Shell::Get().ShowToast("水果等级越高，生成金币越快"); });
    LoadAvatar();
}

void Home::LoadAvatar() {
    Rect rect = gmImageAvatar->GetNode().LocalRect();
    Log& log = GetEngine().GetLog();
    StartRoutine(ImageUtils::LoadImage(
        *gmImageAvatar, Data().GetAvatar().value_or(""), rect.w, rect.h,
        [&log] { log.Write("头像加载成功"); }, [&log] { log.Write("头像加载失败"); }));
}

void Home::OpenPage(const PageButton& entry) {
    Click();
    if (entry.open != nullptr) {
        (this->*entry.open)();
    } else {
        NotYet(entry.page);
    }
}

void Home::NotYet(std::string_view page) {
    GetEngine().GetLog().Write(std::string(page) + " not available yet");
}

void Home::OpenAutomaticSynthesis() {
    if (Data().GetAutomaticSynthesisTime() > 0) return;  // the countdown runs: only the click
    scriptDialogAutomaticSynthesis->Show([] {},
                                         [this] {
                                             Data().SetAutomaticSynthesisTime(300);
                                             AutomaticSynthesisCheck();
                                         });
}

void Home::OpenTransfer() {
    Data().SetFinger();
    gmFinger->GetNode().SetActive(false);
    NotYet("Transfer");
}

// ----- the first-time tutorial

Routine Home::Guide() {
    co_await Seconds{1.0f};
    if (Data().GetGuide(1)) co_return;
    // The opening dialog joins with the tutorial's screens; until then its start button is
    // taken as pressed.
    NotYet("Guide1");
    GiveGuideGift();
    Data().SetCurrentUI(std::nullopt);
    gmGuide3->SetActive(true);
}

void Home::GiveGuideGift() {
    CommonData& data = Data();
    // A tutorial that resumes at the next start must not hand out another fruit, nor put one
    // over a fruit the player has bought or merged meanwhile.
    if (data.GetGuideGift()) return;
    CommonData::SaveTogether save(data);
    for (auto& [i, item] : data.GameItems()) {
        if (item.Level != SyntheticItem::Empty) continue;
        item.Level = 1;
        item.Status = SyntheticItem::StatusNormal;
        data.UpdateGameItemsData();
        break;
    }
    data.SetGuideGift();
}

void Home::CheckGuide() {
    CommonData& data = Data();
    if (data.GetGuide(3) && !data.GetGuide(1)) {
        data.SetGuide(1);
        gmGuide2->SetActive(false);
        InitGame();
    }
}

// ----- the timers and the texts they refresh

void Home::InitGame() {
    if (_gameStarted) return;  // once per run, from the start or from the tutorial's end
    _gameStarted = true;
    RefreshMyInfo();
    InvokeRepeating([this] { RefreshMyInfo(); }, 4, 4);
    RefreshBuyInfo();
    InvokeRepeating([this] { RefreshBuyInfo(); }, 1, 1);
    InvokeRepeating([this] { AutomaticSynthesisCheck(); }, 3, 1);
    InvokeRepeating([this] { PlayTreasureChest(); }, 30, 60);
    InvokeRepeating([this] { PlayRabbit(); }, 60, 120);
    InvokeRepeating([this] { PlayTurtle(); }, 120, 120);
    InvokeRepeating([this] { RefreshFreeCoin(); }, 1, 1);
    InvokeRepeating([this] { ShowRedEnvelopeBubbles1(); }, 10, 20);
    InvokeRepeating([this] { ShowRedEnvelopeBubbles2(); }, 21, 15);
    CheckWelcomeBackReward();
    InvokeRepeating([this] { RefreshAmount(); }, 1, 5);
}

void Home::RefreshMyInfo() {
    CommonData& data = Data();
    int64_t coins = data.GetCoin();
    int64_t perSecond = scriptSyntheticArea->GetSecondGenCoin();
    data.SetCurrentGenCoin(perSecond);
    gmTextTotalCoin->SetText(UnitSizeUtils::GetUnit(coins));
    gmTextGenCoin->SetText(UnitSizeUtils::GetUnit(perSecond) + "/秒");
    gmTextAllTransferValue->SetText(std::to_string(getTotalAmount()) + "元");
    int32_t videos = data.GetCurrentDayRewardedVideoTimes();
    gmTextSignProgress->SetText(videos >= 10 ? std::string("已打卡")
                                             : std::to_string(videos) + "/10 ");
}

int32_t Home::getTotalAmount() {
    CommonData& data = Data();
    const auto& items = data.ItemInfos();
    auto n = static_cast<int32_t>(items.size());
    int32_t total = 0;
    for (int32_t i = 1; i < n; ++i) {
        auto it = items.find(i);
        if (it != items.end() && data.IsItemUnlock(i)) total += it->second.amount;
    }
    return total;
}

void Home::RefreshBuyInfo() {
    CommonData& data = Data();
    int64_t price = PriceUtils::GetPrice(data.GetBuyTimes());
    int32_t level = BuyUtils::GetItemLevel(data.GetCurrentLevel());
    gmTextBuyCoin->SetText(UnitSizeUtils::GetUnit(price));
    gmTextBuyLevel->SetText("LV." + std::to_string(level));
    if (level != 0)
        gmImageBuyImage->SetPicture(std::string(Config::ItemPath) + std::to_string(level));
}

void Home::RefreshFreeCoin() {
    CommonData& data = Data();
    int64_t price = PriceUtils::GetPrice(data.GetBuyTimes());
    int64_t coins = data.GetCoin();
    RefreshMyInfo();
    Node& buy = gmButtonBuy->GetNode();
    if (coins > price) {
        if (ScriptFreeCoin->IsShowing()) ScriptFreeCoin->Hide();
        if (!buy.ActiveSelf()) buy.SetActive(true);
    } else {
        if (!ScriptFreeCoin->IsShowing()) ScriptFreeCoin->Show();
        if (buy.ActiveSelf()) buy.SetActive(false);
    }
}

void Home::AutomaticSynthesisCheck() {
    CommonData& data = Data();
    int32_t t = data.GetAutomaticSynthesisTime();
    Text* label = gmRecycleTime->FindTextInSubtree();
    if (t < 1) {
        scriptSyntheticArea->SetAutomaticSynthesisEnabled(false);
        label->SetText("自动合成");
    } else {
        scriptSyntheticArea->SetAutomaticSynthesisEnabled(true);
        label->SetText(TimeUtils::SecondFormatMinute(t));
    }
    label->SetFontSize(28);
    data.SetAutomaticSynthesisTime(t - 1);
}

void Home::ShowRedEnvelopeBubbles1() {
    gmButtonRedEnvelopeBubbles1->GetNode().SetActive(true);
}

void Home::ShowRedEnvelopeBubbles2() {
    gmButtonRedEnvelopeBubbles2->GetNode().SetActive(true);
}

// The wandering visitors join with their own screens.
void Home::PlayTreasureChest() {}
void Home::PlayRabbit() {}
void Home::PlayTurtle() {}

// ----- the backend balances

void Home::RefreshAmount() {
    StartRoutine(Api::GetInstance().SyncIncome([this](const Result& result) {
        // A failed sync keeps the last good texts; the timer asks again in 5 seconds.
        if (result.Exception()) return;
        Json answer = Json::parse(result.DataString(), nullptr, false);
        if (!answer.is_object()) return;
        CommonData& data = Data();
        auto text = [&answer](const char* member) -> std::optional<std::string> {
            if (!answer.contains(member) || !answer.at(member).is_string()) return std::nullopt;
            return answer.at(member).get<std::string>();
        };
        std::optional<std::string> amount = text("Amount");
        data.setAmount(amount);
        std::optional<std::string> income = text("Income");
        if (!income) return;
        data.setIncome(income);
        float ingots = 0;
        auto [end, error] =
            std::from_chars(income->data(), income->data() + income->size(), ingots);
        if (error != std::errc() || end != income->data() + income->size()) {
            GetEngine().GetLog().Write("Income is not a number: " + *income);
            return;
        }
        char shown[64];
        std::snprintf(shown, sizeof shown, "%.2f", static_cast<double>(ingots));
        gmTextIngots->SetText(std::string(shown) + "元");
        gmTextRedEnvelope->SetText(amount.value_or("") + "元");
        // 0.3 read in single precision is a little above 0.3, so it shows the hint.
        if (!data.IsFinger() && static_cast<double>(ingots) > 0.3)
            gmFinger->GetNode().SetActive(true);
    }));
}

// ----- buying

void Home::BuyItem() {
    if (!scriptSyntheticArea->IsEmptyArea()) {
        Shell::Get().ShowToast("没有空位了，请先合成或者拖动回收");
        return;
    }
    CommonData& data = Data();
    int64_t price = PriceUtils::GetPrice(data.GetBuyTimes());
    int32_t level = BuyUtils::GetItemLevel(data.GetCurrentLevel());
    int64_t coins = data.GetCoin();
    RefreshMyInfo();
    if (coins - price <= 0) {
        Shell::Get().ShowToast("金币不足，先获取金币");
        return;
    }
    CommonData::SaveTogether save(data);
    if (gmGuide3->ActiveSelf()) {
        gmGuide3->SetActive(false);
        data.SetGuide(3);
        gmGuide2->SetActive(true);
    }
    data.SetCoin(coins - price);
    scriptSyntheticArea->Buy(level);
    data.AddBuyTimes();
    data.AddBuyLevelTimes(data.GetCurrentLevel());
    RefreshMyInfo();
    RefreshBuyInfo();
}

// ----- recycling

void Home::ShowRecycle() {
    gmRecycel->SetActive(true);
}

void Home::ReleaseRecycle() {
    gmRecycel->SetActive(false);
}

void Home::CheckRecycle(Vec2 touchPosition, int32_t position) {
    if (!gmRecycel->RectContainsScreenPoint(touchPosition)) return;
    auto& items = Data().GameItems();
    auto it = items.find(position);
    if (it == items.end()) return;
    SyntheticItem& item = it->second;
    auto exec = [this, &item] {
        if (item.Level <= 0) return;
        CommonData& data = Data();
        auto price = data.recyclingPrice().find(item.Level);
        if (price == data.recyclingPrice().end()) {
            throw std::out_of_range("Config/RecyclingPrice has no level " +
                                    std::to_string(item.Level));
        }
        CommonData::SaveTogether save(data);
        data.AddCoin(price->second);
        item.Level = SyntheticItem::Empty;
        item.Status = SyntheticItem::StatusNormal;
        data.UpdateGameItemsData();
        RefreshMyInfo();
        RefreshBuyInfo();
    };
    scriptDialogRecycle->Show(
        item, [] {}, exec);
}

// ----- the welcome-back reward and the online stamp

void Home::CheckWelcomeBackReward() {
    CommonData& data = Data();
    int64_t last = 0;
    if (!ParseDecimalInt64(data.GetOnLineTimestamp(), last)) last = 0;
    int64_t now = TimeUtils::Timestamp();
    if (last > 0 && now - last > 1'800'000) {
        Shell::Get().PlaySound(SoundEffects::WELCOME_BACK);
        int64_t perSecond = scriptSyntheticArea->GetSecondGenCoin();
        int64_t seconds = (now - last) / 1000;
        int64_t offline = coins::Mul(coins::Mul(perSecond, seconds) / 100, 30);
        int64_t cap = coins::Mul(8, PriceUtils::GetPrice(data.GetBuyTimes()));
        int64_t reward = offline >= 0 && offline <= cap ? offline : cap;
        scriptDialogWelcomeBack->Show([] {}, seconds, reward);
    }
    StartRoutine(OnLine());
}

Routine Home::OnLine() {
    for (;;) {
        co_await Seconds{1.0f};
        Data().SetOnLineTimestamp(TimeUtils::Timestamp());
    }
}

}  // namespace pomora
