#include "app/GameControllers.h"

#include "app/AutomaticSynthesisCountdown.h"
#include "app/ButtonHandler.h"
#include "app/CashBalances.h"
#include "app/FreeCoin.h"
#include "app/Home.h"
#include "app/Loading.h"
#include "app/Login.h"
#include "app/MainScene.h"
#include "app/OnlineTime.h"
#include "app/RedEnvelopeBubbles.h"
#include "app/Tutorial.h"
#include "board/SyntheticArea.h"
#include "dialogs/DialogAutomaticSynthesis.h"
#include "dialogs/DialogCashRedEnvelope.h"
#include "dialogs/DialogCongratulations.h"
#include "dialogs/DialogException.h"
#include "dialogs/DialogGiftBag.h"
#include "dialogs/DialogLoading.h"
#include "dialogs/DialogNewItemUnlock.h"
#include "dialogs/DialogReceiveDividends.h"
#include "dialogs/DialogRecycle.h"
#include "dialogs/DialogRedEnvelopeBubbles.h"
#include "dialogs/DialogReward2.h"
#include "dialogs/DialogSuperJackpot.h"
#include "dialogs/DialogUnlock.h"
#include "dialogs/DialogWelcomeBack.h"
#include "platform/Scene.h"
#include "sdk/AdOverlay.h"

namespace pomora {

void RegisterGameControllers(BehaviourRegistry& registry) {
    registry.Register<MainScene>();
    registry.Register<Loading>();
    registry.Register<Login>();
    registry.Register<DialogLoading>();
    registry.Register<DialogException>();
    registry.Register<Home>();
    registry.Register<Tutorial>();
    registry.Register<CashBalances>();
    registry.Register<RedEnvelopeBubbles>();
    registry.Register<AutomaticSynthesisCountdown>();
    registry.Register<OnlineTime>();
    registry.Register<ButtonHandler>();
    registry.Register<FreeCoin>();
    registry.Register<SyntheticArea>();
    registry.Register<AdOverlay>();
    registry.Register<DialogAutomaticSynthesis>();
    registry.Register<DialogWelcomeBack>();
    registry.Register<DialogNewItemUnlock>();
    registry.Register<DialogUnlock>();
    registry.Register<DialogRecycle>();
    registry.Register<DialogReward2>();
    registry.Register<DialogCongratulations>();
    registry.Register<DialogGiftBag>();
    registry.Register<DialogReceiveDividends>();
    registry.Register<DialogRedEnvelopeBubbles>();
    registry.Register<DialogSuperJackpot>();
    registry.Register<DialogCashRedEnvelope>();
}

}  // namespace pomora
