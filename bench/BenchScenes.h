#pragma once

// The states the benchmarks measure.

#include <string>

#include "app/GameWorld.h"
#include "automation/HeadlessHost.h"
#include "dialogs/DialogAutomaticSynthesis.h"
#include "dialogs/DialogTurntable.h"
#include "platform/OfflineHttpClient.h"

namespace pomora::bench {

// The home screen of a logged-in player on the phone with a full board of twelve different
// levels (nothing merges, so it stays full) and the first-time steps done, so every timer
// runs. No network: each request is answered as a phone without a connection answers it, so
// the balance refresh, the bubbles' previews and the rest take their failure paths.
inline HeadlessOptions FullBoard() {
    static OfflineHttpClient offline;
    HeadlessOptions o;
    o.assets = POMORA_BENCH_ASSETS;
    o.startWallMs = 1'709'870'400'000;
    o.http = &offline;
    o.prefs = {{"_weChatOpenId", std::string("bench-open-id")},
               {"_guide_1", 1},
               {"_guide_3", 1},
               {"_current_level", 20},
               {"automatic_synthesis_time", 100000}};
    for (int i = 0; i < 12; ++i)
        o.prefs["game_item_level" + std::to_string(i)] = 8 + i;
    return o;
}

// Whether the home screen stands on the screen (a bench that measured the login screen would
// time a game with no timers running).
inline bool OnHome(HeadlessHost& host) {
    Node* coins = host.FindWidget("Home.gmTextTotalCoin");
    return coins != nullptr && host.Visible(*coins);
}

// Two dialogs open over the home screen: the lucky wheel and, over it, the automatic
// synthesis offer. Their timers and the home screen's go on beneath.
inline void OpenTwoDialogs(HeadlessHost& host) {
    host.World().Find<DialogTurntable>()->Show([] {});
    host.World().Find<DialogAutomaticSynthesis>()->Show([] {}, [] {});
    host.Frames(60);
}

}  // namespace pomora::bench
