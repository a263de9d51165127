/*
 * Fills a scene's registry with the game's concrete controller types, one Register call per type.
 * The GameWorld constructor runs it on the registry of its engine's scene, after the services are
 * created and before Start loads the scene file, so the types are in place when the loader needs
 * them. Each type is passed as a template argument, which is why the controllers' own headers are
 * included here, while the function's header only forward-declares the registry.
 */
#include "app/GameControllers.h"

#include "app/AutomaticSynthesisCountdown.h"
#include "app/ButtonHandler.h"
#include "app/CashBalances.h"
#include "app/CircleGuide.h"
#include "app/DevHelper.h"
#include "app/DialogIllustrate.h"
#include "app/DialogPokedex.h"
#include "app/FreeCoin.h"
#include "app/Guide1.h"
#include "app/Guide2.h"
#include "app/GuideController.h"
#include "app/GuidePanel.h"
#include "app/Home.h"
#include "app/Loading.h"
#include "app/LogOut.h"
#include "app/Login.h"
#include "app/MainScene.h"
#include "app/MyFruit.h"
#include "app/OnlineTime.h"
#include "app/Rabbit.h"
#include "app/RectGuide.h"
#include "app/RedEnvelopeBubbles.h"
#include "app/Settings.h"
#include "app/Test.h"
#include "app/Transfer.h"
#include "app/TransferContainer.h"
#include "app/TransferRecord.h"
#include "app/TransferRecordNew.h"
#include "app/TreasureChest.h"
#include "app/Turtle.h"
#include "app/Tutorial.h"
#include "app/Visitors.h"
#include "board/RedEnvelopeFlightAnim.h"
#include "board/SyntheticArea.h"
#include "dialogs/DialogAutomaticSynthesis.h"
#include "dialogs/DialogCashRedEnvelope.h"
#include "dialogs/DialogCongratulations.h"
#include "dialogs/DialogException.h"
#include "dialogs/DialogGetTreasureChest.h"
#include "dialogs/DialogGiftBag.h"
#include "dialogs/DialogInsufficientBalance.h"
#include "dialogs/DialogLoading.h"
#include "dialogs/DialogMissRabbit.h"
#include "dialogs/DialogMrTurtle.h"
#include "dialogs/DialogNewItemUnlock.h"
#include "dialogs/DialogReceiveDividends.h"
#include "dialogs/DialogRecycle.h"
#include "dialogs/DialogRedEnvelopeBubbles.h"
#include "dialogs/DialogRedEnvelopesInsufficient.h"
#include "dialogs/DialogReward2.h"
#include "dialogs/DialogSignin.h"
#include "dialogs/DialogSigninReward.h"
#include "dialogs/DialogSigninRule.h"
#include "dialogs/DialogSuperJackpot.h"
#include "dialogs/DialogTransferSuccess.h"
#include "dialogs/DialogTurntable.h"
#include "dialogs/DialogUnlock.h"
#include "dialogs/DialogWelcomeBack.h"
#include "platform/Scene.h"
#include "sdk/AdOverlay.h"

namespace pomora {

// A new controller needs its include above and its own line here before a scene file can name it.
// Shared bases such as GuideBase, BasePage and BaseDialog have no line, since scenes use the
// classes derived from them.
void RegisterGameControllers(BehaviourRegistry& registry) {
    registry.Register<MainScene>();
    registry.Register<Loading>();
    registry.Register<Login>();
    registry.Register<DialogLoading>();
    registry.Register<DialogException>();
    // Home::Bind resolves Tutorial, CashBalances, RedEnvelopeBubbles, AutomaticSynthesisCountdown,
    // OnlineTime, FreeCoin, SyntheticArea, DialogRecycle and Visitors as controllers, so they have
    // to be registered along with Home itself.
    registry.Register<Home>();
    registry.Register<Tutorial>();
    registry.Register<Guide1>();
    registry.Register<Guide2>();
    // The next four work together on one node: GuidePanel looks there for a GuideController, which
    // in turn looks there for a RectGuide and a CircleGuide.
    registry.Register<GuidePanel>();
    registry.Register<GuideController>();
    registry.Register<RectGuide>();
    registry.Register<CircleGuide>();
    registry.Register<CashBalances>();
    registry.Register<RedEnvelopeBubbles>();
    registry.Register<AutomaticSynthesisCountdown>();
    registry.Register<OnlineTime>();
    registry.Register<ButtonHandler>();
    registry.Register<FreeCoin>();
    registry.Register<SyntheticArea>();
    registry.Register<RedEnvelopeFlightAnim>();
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
    // Home's button table refers to this class by the string "DialogSignin", and likewise to
    // DialogTurntable, Transfer, MyFruit, DialogPokedex, DialogIllustrate and Settings. Renaming
    // one of them means changing its string in that table too.
    registry.Register<DialogSignin>();
    registry.Register<DialogSigninReward>();
    registry.Register<DialogSigninRule>();
    registry.Register<Visitors>();
    registry.Register<TreasureChest>();
    registry.Register<Rabbit>();
    registry.Register<Turtle>();
    registry.Register<DialogGetTreasureChest>();
    registry.Register<DialogMissRabbit>();
    registry.Register<DialogMrTurtle>();
    registry.Register<DialogRedEnvelopeBubbles>();
    registry.Register<DialogSuperJackpot>();
    registry.Register<DialogCashRedEnvelope>();
    registry.Register<DialogTurntable>();
    registry.Register<Transfer>();
    registry.Register<TransferContainer>();
    registry.Register<TransferRecord>();
    registry.Register<TransferRecordNew>();
    registry.Register<DialogRedEnvelopesInsufficient>();
    registry.Register<DialogTransferSuccess>();
    registry.Register<DialogInsufficientBalance>();
    registry.Register<MyFruit>();
    registry.Register<DialogPokedex>();
    registry.Register<DialogIllustrate>();
    registry.Register<Settings>();
    registry.Register<LogOut>();
    registry.Register<DevHelper>();
    registry.Register<Test>();
}

}  // namespace pomora
