#pragma once

// What the interstitial rule counts: the dialog entries since the start of the run or the last
// interstitial, and whether the player takes the new player's spacing. Values of the run, never
// stored (the target the rule aims at is: CommonData's NextAdInterstitialfull).

#include <cstdint>

#include "state/GameContext.h"

namespace pomora {

class DialogEntries {
public:
    static DialogEntries& Get() { return GameContext::Current().Get<DialogEntries>(); }

    void AddDialogEnterTimes() { ++_dialogEnterTimes; }
    int32_t GetDialogEnterTimes() const { return _dialogEnterTimes; }
    void SetDialogEnterTimes(int32_t times) { _dialogEnterTimes = times; }
    bool IsNewUser() const { return _isNewUser; }
    void SetNewUser(bool newUser) { _isNewUser = newUser; }

private:
    int32_t _dialogEnterTimes = 0;
    bool _isNewUser = false;
};

}  // namespace pomora
