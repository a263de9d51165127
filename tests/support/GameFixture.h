#pragma once

// The headless game for tests: the real scene from assets/, a virtual clock at 2024-03-08
// noon UTC+8, a fresh memory store (or one seeded with preference values), recording audio
// and the desktop's SDK answers. Tests tap widgets by name, drag between slots, advance time
// and read texts, stored values, sounds and log lines.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "app/Home.h"
#include "automation/HeadlessHost.h"
#include "board/SyntheticArea.h"
#include "dialogs/DialogException.h"
#include "dialogs/DialogLoading.h"
#include "platform/Node.h"
#include "state/CommonData.h"
#include "state/FrontStack.h"
#include "support/ScriptedHttp.h"
#include "support/StateFixture.h"
#include "support/TestPaths.h"

namespace pomora::test {

class GameFixture : public ::testing::Test {
protected:
    using Prefs = std::map<std::string, PreferenceValue>;

    // A player who logged in with WeChat once (no login screen on the phone).
    static Prefs LoggedIn() { return {{"_weChatOpenId", std::string("o-tester")}}; }
    // Logged in, and the tutorial is done, unless a test says otherwise.
    static Prefs Finished() {
        Prefs prefs = LoggedIn();
        prefs["_guide_1"] = 1;
        prefs["_guide_3"] = 1;
        return prefs;
    }

    // Makes and starts a game over `prefs`, then runs until the home screen is up and the
    // board has made its slots.
    void Launch(Prefs prefs = Finished(), RunMode mode = RunMode::Device) {
        HeadlessOptions o = Options(mode);
        o.prefs = std::move(prefs);
        LaunchWith(std::move(o));
    }
    // The options Launch starts from: the real assets, the fixture's clock and zone, and the
    // fixture's scripted network (no backend answers unless a test scripts it).
    HeadlessOptions Options(RunMode mode = RunMode::Device) {
        HeadlessOptions o;
        o.http = &http;
        o.assets = AssetsDir();
        o.mode = mode;
        o.startWallMs = kMarch8Noon;
        o.utcOffsetMinutes = 8 * 60;
        return o;
    }
    void LaunchWith(HeadlessOptions o) {
        host = std::make_unique<HeadlessHost>(std::move(o));
        host->Start();
        for (int i = 0; i < 600 && (Board().Slots().empty() || !host->Visible(GetHome().GetNode()));
             ++i)
            host->Frames(1);
        ASSERT_FALSE(Board().Slots().empty()) << "the board never set up";
    }

    // A board of the given levels, written into the store's records.
    static Prefs WithBoard(const std::array<int, 12>& levels, Prefs prefs = Finished()) {
        for (int i = 0; i < 12; ++i)
            prefs["game_item_level" + std::to_string(i)] = levels[static_cast<size_t>(i)];
        return prefs;
    }

    // A balance of `coins`, the starting coins marked as given (else the first read gives them).
    static Prefs WithCoins(int64_t coins, Prefs prefs = Finished()) {
        prefs["_INIT"] = 1;
        prefs["_COIN"] = std::to_string(coins);
        return prefs;
    }

    std::array<int, 12> Levels() {
        std::array<int, 12> levels{};
        for (const auto& [i, item] : Data().GameItems())
            levels[static_cast<size_t>(i)] = item.Level;
        return levels;
    }

    Node& Widget(const std::string& name) {
        Node* node = host->FindWidget(name);
        if (node == nullptr) throw std::runtime_error("no widget " + name);
        return *node;
    }
    std::string TextOf(const std::string& name) { return Widget(name).GetText()->GetText(); }
    bool Visible(const std::string& name) { return host->Visible(Widget(name)); }
    void Tap(const std::string& name) { host->Tap(Widget(name)); }
    // Picks up the fruit of slot `from` and lets it go over slot `to`.
    void DragSlot(int from, int to) { host->Drag(FruitCenter(from), SlotCenter(to)); }
    Vec2 FruitCenter(int slot) {
        return HeadlessHost::Center(*Board().Slots().at(static_cast<size_t>(slot))->Child(1));
    }
    Vec2 SlotCenter(int slot) {
        return HeadlessHost::Center(*Board().Slots().at(static_cast<size_t>(slot)));
    }
    // One frame of a busy scene for the picture tests: a fruit carried from `from` to `to` over
    // frames 20 to 40, then the error dialog opening at frame `dialogAt`; runs that frame.
    void DragThenDialog(int frame, Vec2 from, Vec2 to, int dialogAt) {
        if (frame == 20) host->Press(from);
        if (frame > 20 && frame < 40)
            host->Move(from + (to - from) * (static_cast<float>(frame - 20) / 20.0f));
        if (frame == 40) host->Release(to);
        if (frame == dialogAt)
            host->World().Find<DialogException>()->Show(
                "网络请求失败，请检查网络后重试", [] {}, [] {});
        host->Frames(1);
    }

    bool Logged(const std::string& line) {
        auto lines = host->GetLog().Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    CommonData& Data() { return CommonData::GetInstance(); }
    // The name of the page or dialog in front.
    const std::optional<std::string>& Front() { return FrontStack::Get().CurrentUI(); }
    // Something in front of the board: the busy overlay.
    DialogLoading& Busy() { return *host->World().Find<DialogLoading>(); }
    SyntheticArea& Board() { return *host->World().Find<SyntheticArea>(); }
    Home& GetHome() { return *host->World().Find<Home>(); }
    PreferenceStore& Store() { return host->Store(); }

    ScriptedHttp http;
    std::unique_ptr<HeadlessHost> host;
};

}  // namespace pomora::test
