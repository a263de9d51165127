#pragma once

// The first-time player's steps on the home screen: a free fruit, the buy hint, the merge hint,
// and the end of the tutorial once the first merge is done, after which the game's timers run.

#include <string_view>

#include "platform/Behaviour.h"
#include "platform/Signal.h"

namespace pomora {

class Tutorial : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "Tutorial";
    std::string_view TypeName() const override { return kTypeName; }

    void Bind(Binder& binder) override;

    // Whether the tutorial was finished, in this run or an earlier one.
    static bool Finished();
    // One second in, the free fruit and the buy hint (unless the tutorial was finished).
    void Start();
    // A purchase: from the buy hint to the merge hint. Inside the purchase's save.
    void OnBought();
    // After every merge: the first one after the buy hint ends the tutorial.
    void CheckGuide();

    // The tutorial has just ended.
    Signal<> onFinished;

    Node* gmGuide2 = nullptr;
    Node* gmGuide3 = nullptr;

private:
    Routine Guide();
    // The free fruit, once per install and never over a fruit the player owns.
    static void GiveGuideGift();
};

}  // namespace pomora
