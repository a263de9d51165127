#pragma once

// The home screen: the balances, the buy offer, the side buttons and the game's repeating
// timers. It sits on top of the merge board and hears from it (the board's signals) when a
// fruit is picked up, let go over the recycle zone or merged.
//
// Sections of Home.cpp: showing and binding (with the table of the pages the side buttons
// open), the first-time tutorial, the timers and the texts they refresh, buying, recycling,
// the welcome-back reward and the online stamp.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Behaviour.h"

namespace pomora {

class Button;
class DialogAutomaticSynthesis;
class DialogRecycle;
class DialogWelcomeBack;
class FreeCoin;
class Image;
class SyntheticArea;
class Text;

class Home : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "Home";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // Once per run, after loading.
    void Show();
    void StartGame();
    void InitEvent();
    void InitGame();

    void RefreshMyInfo();
    void RefreshBuyInfo();
    void BuyItem();
    void AutomaticSynthesisCheck();
    void RefreshFreeCoin();
    void RefreshAmount();
    void CheckWelcomeBackReward();
    void ShowRedEnvelopeBubbles1();
    void ShowRedEnvelopeBubbles2();
    void PlayTreasureChest();
    void PlayRabbit();
    void PlayTurtle();
    int32_t getTotalAmount();

    void ShowRecycle();
    void ReleaseRecycle();
    void CheckRecycle(Vec2 touchPosition, int32_t position);

    Routine Guide();
    void CheckGuide();

    bool GameStarted() const { return _gameStarted; }

    Image* gmImageAvatar = nullptr;
    Button* gmButtonAvatar = nullptr;
    Text* gmTextTotalCoin = nullptr;
    Text* gmTextGenCoin = nullptr;
    Text* gmTextRedEnvelope = nullptr;
    Text* gmTextIngots = nullptr;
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
    Button* gmButtonRedEnvelopeBubbles1 = nullptr;
    Button* gmButtonRedEnvelopeBubbles2 = nullptr;
    Button* gmButtonAutomaticSynthesis = nullptr;
    Node* gmRecycleTime = nullptr;
    Node* gmRecycel = nullptr;
    Button* gmFinger = nullptr;
    Node* gmGuide2 = nullptr;
    Node* gmGuide3 = nullptr;
    SyntheticArea* scriptSyntheticArea = nullptr;
    FreeCoin* ScriptFreeCoin = nullptr;
    DialogAutomaticSynthesis* scriptDialogAutomaticSynthesis = nullptr;
    DialogWelcomeBack* scriptDialogWelcomeBack = nullptr;
    DialogRecycle* scriptDialogRecycle = nullptr;

private:
    // A side button and the page or dialog it opens; a page that the game does not have yet
    // (no `open`) says so in the log when tapped.
    struct PageButton {
        Button* Home::*button;
        std::string_view page;
        void (Home::*open)();
    };
    static const PageButton kPageButtons[];

    Routine OnLine();
    void LoadAvatar();
    void OpenPage(const PageButton& entry);
    void NotYet(std::string_view page);
    void OpenAutomaticSynthesis();
    void OpenTransfer();
    // The tutorial's free fruit, once per install and never over a fruit the player owns.
    void GiveGuideGift();

    bool _gameStarted = false;
};

}  // namespace pomora
