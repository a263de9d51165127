#pragma once

// The home screen: the coin balances, the buy offer, recycling and the side buttons, over the
// merge board. It hosts the concerns around the board, each its own controller on the screen
// with its own timers (the tutorial, the cash balances, the red-envelope bubbles, the automatic
// synthesis countdown, the visitors, the free-coin offer, the online time), and connects them: the
// board's signals, the tutorial's end, the start of the game's timers once per run.
//
// Sections of Home.cpp: showing and the table of the pages the side buttons open, starting the
// game, the texts, buying, recycling.

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/PageOpener.h"
#include "dialogs/BasePage.h"
#include "platform/Math.h"

namespace pomora {

class AutomaticSynthesisCountdown;
class Button;
class CashBalances;
class DialogRecycle;
class FreeCoin;
class Image;
class OnlineTime;
class RedEnvelopeBubbles;
class SyntheticArea;
class Text;
class Tutorial;
class Visitors;

class Home : public BasePage {
public:
    static constexpr std::string_view kTypeName = "Home";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // Once per run, after loading.
    void Show();
    void StartGame();
    // The game's timers, once per run: at the start, or when the tutorial ends.
    void InitGame();

    void RefreshMyInfo();
    void RefreshBuyInfo();
    void BuyItem();
    int32_t getTotalAmount();

    void ShowRecycle();
    void ReleaseRecycle();
    void CheckRecycle(Vec2 touchPosition, int32_t position);

    bool GameStarted() const { return _gameStarted; }

    Image* gmImageAvatar = nullptr;
    Button* gmButtonAvatar = nullptr;
    Text* gmTextTotalCoin = nullptr;
    Text* gmTextGenCoin = nullptr;
    Text* gmTextAllTransferValue = nullptr;
    Text* gmTextSignProgress = nullptr;
    Button* gmButtonBuy = nullptr;
    Image* gmImageBuyImage = nullptr;
    Text* gmTextBuyCoin = nullptr;
    Text* gmTextBuyLevel = nullptr;
    Button* gmButtonCoin = nullptr;
    Button* gmButtonLottery = nullptr;
    Button* gmButtonPokedex = nullptr;
    Button* gmButtonIllustrate = nullptr;
    Button* gmButtonSignin = nullptr;
    Button* gmButtonAllTransfer = nullptr;
    Button* gmButtonIngotsTransfer = nullptr;
    Button* gmButtonRedEnvelopeTransfer = nullptr;
    Button* gmFinger = nullptr;
    Node* gmRecycel = nullptr;
    SyntheticArea* scriptSyntheticArea = nullptr;
    FreeCoin* ScriptFreeCoin = nullptr;
    DialogRecycle* scriptDialogRecycle = nullptr;
    Tutorial* scriptTutorial = nullptr;
    CashBalances* scriptCashBalances = nullptr;
    RedEnvelopeBubbles* scriptRedEnvelopeBubbles = nullptr;
    AutomaticSynthesisCountdown* scriptAutomaticSynthesisCountdown = nullptr;
    OnlineTime* scriptOnlineTime = nullptr;
    Visitors* scriptVisitors = nullptr;

protected:
    Steps PageSteps() const override { return {.takesFront = false}; }

private:
    // A side button and the page or dialog (its class name) it opens with a close that does
    // nothing; a new page is one row.
    struct PageButton {
        const char* field;
        Button* Home::*button;
        std::string_view page;
        bool dismissesFinger = false;
    };
    static const PageButton kPageButtons[];

    void InitEvent();
    void LoadAvatar();

    std::vector<PageOpener> _pages;  // one per row of kPageButtons
    bool _gameStarted = false;
};

}  // namespace pomora
