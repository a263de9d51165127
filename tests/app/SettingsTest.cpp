// The settings page and the log-out page, played through the headless game: the avatar's tap
// counter, the SDK's pages, the player's card, the log-out's agreement, a log-out that erases
// the player and quits so that the next start is a new player (against the real devserver and
// the simulated SDK, on a store file), and the developer panels that only the editor offers.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/LogOut.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Widgets.h"
#include "sdk/SdkClient.h"
#include "support/GameFixture.h"
#include "support/LocalBackend.h"
#include "support/SaveFile.h"
#include "support/TempDir.h"

namespace pomora {
namespace {

// A scripted player for the settings and log-out pages: the helpers reach a page by tapping from
// the home screen as a player would, and the readers turn SDK calls, the quit flag and the store
// into plain values to compare. The host comes from the base fixture, while the backend it may
// talk to belongs to this class.
class SettingsTest : public test::GameFixture {
protected:
    // Members of a derived class are destroyed before those of its base, so without this reset the
    // backend and the directory would go while the inherited host still existed.
    ~SettingsTest() override { host.reset(); }  // its connections go before the backend does

    // A failed ASSERT in here ends only this helper, not the test that called it, so the caller's
    // later taps still run and may fail as well.
    void OpenSettings() {
        Tap("Home.gmButtonAvatar");
        ASSERT_EQ(Front(), std::optional<std::string>("Settings"));
        ASSERT_TRUE(Visible("Settings.gmButtonClose"));
    }
    void OpenLogOut() {
        OpenSettings();
        Tap("Settings.gmButtonLogout");
        ASSERT_EQ(Front(), std::optional<std::string>("LogOut"));
    }
    // The SDK calls since the last look, as "op arg".
    std::vector<std::string> SdkCalls() {
        // Looking empties the SDK's list, so a test calls this once to drop what came before and
        // again to read what its own taps caused. An entry with op "open" and the argument
        // "open:feedback" reads "open open:feedback"; one without arguments is the bare op, such
        // as "clearAll".
        std::vector<std::string> calls;
        Json sdk = SdkClient::GetInstance().TakeCalls();
        for (const auto& call : sdk) {
            std::string line = call["op"];
            for (const auto& arg : call["args"])
                line += " " + arg.get<std::string>();
            calls.push_back(line);
        }
        return calls;
    }
    bool Quit() { return host->World().GetEngine().QuitRequested(); }
    std::vector<std::string> Keys() {
        // Only the names are kept, so a comparison with an empty list prints which keys were left
        // behind.
        std::vector<std::string> keys;
        for (const auto& [key, value] : Store().Entries())
            keys.push_back(key);
        return keys;
    }

    // Holds the store file that two hosts in turn open. Declared before the backend, it is
    // destroyed after it.
    test::TempDir dir;
    // Null except in the test that logs in against the devserver.
    std::unique_ptr<test::LocalBackend> backend;
};

TEST_F(SettingsTest, EveryTenthTapOnTheAvatarShowsTheUserIdWithoutASound) {
    Launch(Finished(), RunMode::Editor);
    OpenSettings();
    (void)host->TakeSounds();
    (void)host->TakeToasts();
    const std::string id = host->World().Settings().testUserId;
    // Twenty taps in all: the toast is due at the 10th and the 20th. A counter that fired only
    // once, or at every tap from the tenth on, would fail in the second round.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int i = 1; i <= 9; ++i)
            Tap("Settings.gmButtonAvatar");
        EXPECT_TRUE(host->TakeToasts().empty()) << "nine taps show nothing";
        Tap("Settings.gmButtonAvatar");
        EXPECT_EQ(host->TakeToasts(), std::vector<std::string>{id});
        EXPECT_TRUE(host->TakeSounds().empty());
        host->Advance(3);  // the toast goes
    }
}

TEST_F(SettingsTest, TheEntriesOpenTheSdksPagesTheCloseGivesTheBoardBackAndQuittingKeepsAll) {
    Launch(Finished(), RunMode::Editor);
    OpenSettings();
    // The calls are the complete list one tap may cause, so an empty list means the SDK must not
    // be reached at all. The click sound is a separate column because the nickname opens a page
    // silently.
    struct Case {
        const char* button;
        std::vector<std::string> calls;
        bool click;
    } cases[] = {
        {"Settings.gmButtonFeedback", {"open open:feedback"}, true},
        {"Settings.gmButtonUserAgreement", {"open open:user_agreement"}, true},
        {"Settings.gmButtonPrivacyPolicy", {"open open:privacy_policy"}, true},
        {"Settings.gmButtonNickname", {"open open:adtesttool"}, false},
        {"Settings.gmButtonInvite", {}, false},
    };
    (void)SdkCalls();
    (void)host->TakeSounds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Tap(c.button);
        // Reading the calls and the sounds also clears them, which keeps each row's expectation
        // free of the rows before it.
        EXPECT_EQ(SdkCalls(), c.calls);
        EXPECT_EQ(host->TakeSounds(),
                  c.click ? std::vector<std::string>{"CLICK"} : std::vector<std::string>{});
        EXPECT_EQ(Front(), std::optional<std::string>("Settings"));
    }
    Tap("Settings.gmButtonClose");
    EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"CLICK"});
    EXPECT_FALSE(Front().has_value());
    EXPECT_FALSE(Visible("Settings.gmButtonClose"));
    // Closing the page must not count as quitting; without this check the flag seen after the
    // sign-out tap could have been set earlier.
    EXPECT_FALSE(Quit());

    // Quitting keeps the player.
    OpenSettings();
    Tap("Settings.gmButtonSignOut");
    EXPECT_TRUE(Quit());
    EXPECT_EQ(Store().Entries().count("_guide_1"), 1u);
}

TEST_F(SettingsTest, TheCardIsFilledOncePerRun) {
    Prefs prefs = Finished();
    prefs["_nickname"] = std::string("小番茄");
    prefs["_avatar"] = std::string("https://127.0.0.1:1/avatar/tomato.png");
    Launch(prefs);
    OpenSettings();
    EXPECT_EQ(TextOf("Settings.gmTextNickname"), "小番茄");
    // Other requests may have gone out since the launch, so the whole list is searched rather than
    // one position.
    bool asked = false;
    for (const HttpRequest& r : http.Requests())
        asked = asked || r.url == "https://127.0.0.1:1/avatar/tomato.png";
    EXPECT_TRUE(asked) << "the avatar is downloaded";
    host->Frames(5);
    EXPECT_TRUE(host->TakeToasts().empty()) << "a failed download says nothing";

    // The stored name changes, then the page is closed and opened again within the same run. The
    // label must still hold the first name, since opening does not fill the card anew.
    Data().SetNickname("大西瓜");
    Tap("Settings.gmButtonClose");
    OpenSettings();
    EXPECT_EQ(TextOf("Settings.gmTextNickname"), "小番茄") << "a new name shows next start";
}

TEST_F(SettingsTest, LogOutWithoutTheTickErasesNothing) {
    Launch(WithCoins(5000));
    OpenLogOut();
    Node& list = Widget("LogOut.gmVerticalLayoutGroupContent");
    Node& terms = Widget("LogOut.gmItem");
    // This has to be an ASSERT: the loop below uses the terms' count to index the copied list, and
    // a shorter list would be read past its end.
    ASSERT_EQ(list.ChildCount(), terms.ChildCount()) << "the terms are copied in order";
    for (size_t i = 0; i < terms.ChildCount(); ++i)
        EXPECT_EQ(list.Child(i)->GetText()->GetText(), terms.Child(i)->GetText()->GetText());
    (void)host->TakeToasts();
    (void)SdkCalls();

    // Untouched, and ticked twice: the box is empty either way.
    for (int ticks : {0, 2}) {
        SCOPED_TRACE(std::to_string(ticks) + " ticks");
        for (int i = 0; i < ticks; ++i)
            Tap("LogOut.gmButtonSelect");
        EXPECT_FALSE(Widget("LogOut.gmSelect").ActiveSelf());
        Tap("LogOut.gmButtonLogOut");
        EXPECT_EQ(host->TakeToasts(), std::vector<std::string>{"请仔细阅读并勾选协议"});
        host->Advance(3);
        EXPECT_FALSE(Quit());
        EXPECT_EQ(Store().Entries().count("_weChatOpenId"), 1u);
        EXPECT_EQ(Data().GetCoin(), 5000);
    }
    // The calls of both rounds are looked at together. Other SDK calls are allowed here; only the
    // one that erases is ruled out.
    std::vector<std::string> calls = SdkCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "clearAll"), 0) << "the SDK's data stays";

    // The tick stays for the run; closing gives the front back to the settings page.
    Tap("LogOut.gmButtonSelect");
    EXPECT_TRUE(Widget("LogOut.gmSelect").ActiveSelf());
    Tap("LogOut.gmButtonClose");
    EXPECT_EQ(Front(), std::optional<std::string>("Settings"));
    Tap("Settings.gmButtonLogout");
    // The page's own state and the mark the player sees are checked separately, as either could be
    // reset alone when the page opens again.
    EXPECT_TRUE(host->World().Find<LogOut>()->Agreed());
    EXPECT_TRUE(Widget("LogOut.gmSelect").ActiveSelf());
}

// On the phone against the devserver, on a store file: the player logs out, the game quits with
// nothing of the player left on disk, in the SDK or in memory, and the next start logs in anew.
TEST_F(SettingsTest, AfterLogOutARestartIsANewPlayer) {
    backend = std::make_unique<test::LocalBackend>();
    // Both starts share the directory, so the second one, given no prefs, begins with whatever the
    // first left on disk. The old host must be reset before calling this again: the assignment
    // builds the new host before it destroys the old one, and both would hold the same store file.
    auto boot = [&](Prefs prefs) {
        HeadlessOptions o = Options(RunMode::Device);
        o.http = nullptr;
        backend->Apply(o.settings);
        o.dataDir = dir.Path();
        o.prefs = std::move(prefs);
        host = std::make_unique<HeadlessHost>(std::move(o));
        host->Start();
        host->Frames(2);
    };
    // Board, coins and nickname all differ from a new player's, so a leftover of any of them shows
    // in the checks after the log-out.
    Prefs played = WithBoard({5, 5, 7, 0, 0, 0, 0, 0, 0, 0, 0, 3}, WithCoins(123456));
    played["_nickname"] = std::string("老玩家");
    boot(played);
    host->Advance(4);
    ASSERT_TRUE(host->Settle(10));
    ASSERT_TRUE(Visible("MainScene.gmUIHome"));
    std::optional<std::string> oldDevice =
        SdkClient::GetInstance().GetParamsSync(SdkClient::GET_USER_ID);
    // Without an id here, the comparison after the restart would pass for any id at all.
    ASSERT_TRUE(oldDevice.has_value());

    OpenLogOut();
    Tap("LogOut.gmButtonSelect");
    (void)SdkCalls();
    // The coin tick, the online stamp and the balance sync are all due within these seconds;
    // none of them may write the player back.
    Tap("LogOut.gmButtonLogOut");
    EXPECT_TRUE(Quit());
    // Stricter than the test without the tick: erasing must be the one and only SDK call.
    EXPECT_EQ(SdkCalls(), std::vector<std::string>{"clearAll"});
    // The count is taken before thirty seconds pass, and the keys are read after them, so a late
    // write would be caught too.
    int64_t frame = host->World().GetEngine().FrameCount();
    host->Advance(30);
    EXPECT_TRUE(host->Settle(1));
    EXPECT_EQ(host->World().GetEngine().FrameCount(), frame) << "nothing runs after quitting";
    EXPECT_EQ(Keys(), std::vector<std::string>{});
    EXPECT_FALSE(Data().GetWeChatOpenId().has_value());
    EXPECT_FALSE(Data().GetNickname().has_value());
    EXPECT_EQ(Data().PeekCoin(), CommonData::InitCoin) << "the starting coins come again";
    for (const auto& [slot, item] : Data().GameItems())
        EXPECT_EQ(item.Level, 0) << "slot " << slot;
    host.reset();
    EXPECT_TRUE(test::ReadSaveFile(dir / "prefs.sqlite3").empty());

    boot({});
    EXPECT_TRUE(Visible("MainScene.gmUILogin")) << "no WeChat identity: the login comes first";
    EXPECT_NE(SdkClient::GetInstance().GetParamsSync(SdkClient::GET_USER_ID), oldDevice)
        << "the SDK forgot the device";
    Tap("Login.gmButtonSelect");
    Tap("Login.gmButtonWeChatLogin");
    ASSERT_TRUE(host->Settle(10));
    EXPECT_TRUE(Data().GetWeChatOpenId().has_value());
    host->Advance(4);
    EXPECT_TRUE(Visible("MainScene.gmUIHome"));
    EXPECT_FALSE(Data().GetGuide(1)) << "the tutorial starts over";
    EXPECT_EQ(Data().GetCoin(), CommonData::InitCoin);
    // Any other name, or none, passes; only the old player's is ruled out.
    EXPECT_NE(Data().GetNickname(), std::optional<std::string>("老玩家"));
}

TEST_F(SettingsTest, TheDeveloperPanelsWorkInTheEditorOnly) {
    for (RunMode mode : {RunMode::Editor, RunMode::Device}) {
        bool editor = mode == RunMode::Editor;
        SCOPED_TRACE(editor ? "editor" : "device");
        Launch(WithCoins(777), mode);
        OpenSettings();
        for (const char* w : {"DevHelper.gmButtonClear", "Test.gmButtonReport",
                              "Test.gmButtonWeChatLogin", "Test.gmButtonShow"})
            EXPECT_EQ(Visible(w), editor) << w;

        // Requests sent before this point, such as those of the launch, are skipped by counting
        // from here.
        size_t sent = http.Requests().size();
        Tap("Test.gmButtonReport");
        Tap("Test.gmButtonWeChatLogin");
        host->Frames(3);
        size_t reports = 0;
        for (size_t i = sent; i < http.Requests().size(); ++i)
            reports += http.Requests()[i].url.ends_with("biz/report") ? 1 : 0;
        // In the editor the two taps together send two reports; on the device the same taps must
        // send none.
        EXPECT_EQ(reports, editor ? 2u : 0u);

        Tap("DevHelper.gmButtonClear");
        // On the device the tap must leave the store filled, so one comparison covers both modes.
        EXPECT_EQ(Store().Entries().empty(), editor);
        EXPECT_EQ(Store().HasPendingChanges(), false) << "saved at once";
        EXPECT_FALSE(Quit()) << "the game goes on";
        host.reset();
    }
}

}  // namespace
}  // namespace pomora
