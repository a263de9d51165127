#pragma once

// The first-time player's walk through one purchase and one merge, run by the home screen: the
// opening dialog, a free fruit, the buy hint and the merge hint (each a panel with the dimming
// mask over what the player is to use), and the end of the tutorial once the first merge after
// the purchase is done, after which the game's timers run. Its progress is kept in the
// tutorial flags, so a game left halfway starts it again from the opening dialog.

#include <optional>
#include <string_view>
#include <utility>

#include "platform/Behaviour.h"
#include "platform/Signal.h"

namespace pomora {

class Guide1;
class Guide2;
class SyntheticArea;

class Tutorial : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "Tutorial";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;
    void Update() override;

    // Whether the tutorial was finished, in this run or an earlier one.
    static bool Finished();
    // One second in, the opening dialog (unless the tutorial was finished by then).
    void Start();
    // A purchase: from the buy hint to the merge hint. Inside the purchase's save.
    void OnBought();
    // After every merge: the first one after the buy hint ends the tutorial.
    void CheckGuide();

    // The tutorial has just ended.
    Signal<> onFinished;

    Node* gmGuide2 = nullptr;
    Node* gmGuide3 = nullptr;
    Guide1* scriptGuide1 = nullptr;
    Guide2* scriptGuide2 = nullptr;
    SyntheticArea* scriptSyntheticArea = nullptr;

private:
    Routine Guide();
    // The opening dialog's close: the free fruit and the buy hint.
    void OnGuide1Closed();
    // The free fruit, once per install and never over a fruit the player owns.
    static void GiveGuideGift();
    // The first two slots whose fruits merge together, if any.
    static std::optional<std::pair<int, int>> MergeablePair();
    // Puts the merge hint's finger path onto the two fruits to merge.
    void PointFingerAt(int from, int to);
};

}  // namespace pomora
