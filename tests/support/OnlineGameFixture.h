#pragma once

// The headless game on the phone against a devserver of the test's own, over the real network
// and the simulated SDK: a logged-in player whose balances have been heard. Tests read what the
// game asked of the backend and the SDK, what the backend and the SDK answered (drawn at random,
// so read from the log), and the cash the home screen shows.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Widgets.h"
#include "support/GameFixture.h"
#include "support/LocalBackend.h"
#include "support/TempDir.h"

namespace pomora::test {

class OnlineGameFixture : public GameFixture {
protected:
    ~OnlineGameFixture() override { host.reset(); }  // its connections go before the backend

    // Launches a game over `prefs` (see StartWith), runs `seconds` (past the first balance
    // sync) and settles.
    void StartOnline(Prefs prefs = Finished(), double seconds = 1.5) {
        StartWith(OnlineOptions(std::move(prefs)), seconds);
    }
    // The same for options from OnlineOptions that a test changed (a store on file, ...). The
    // backend paths the start asked are forgotten; the SDK's advertisements are not.
    void StartWith(HeadlessOptions o, double seconds = 1.5) {
        LaunchWith(std::move(o));
        host->Advance(seconds);
        Settle();
        (void)Paths();
    }
    // The options of a phone over `prefs` whose network is the real one, to this test's
    // devserver (made on first use, and kept over restarts).
    HeadlessOptions OnlineOptions(Prefs prefs = Finished()) {
        if (backend == nullptr) backend = std::make_unique<LocalBackend>();
        HeadlessOptions o = Options(RunMode::Device);
        o.startWallMs += _launches++ % 16;
        o.http = nullptr;
        backend->Apply(o.settings);
        o.prefs = std::move(prefs);
        return o;
    }
    void Settle() { ASSERT_TRUE(host->Settle(10)); }
    // Two level-1 fruits in slots 0 and 1, dropped on each other, and every answer heard.
    void MergeTwoOnes() {
        Data().GameItems().at(0).Level = 1;
        Data().GameItems().at(1).Level = 1;
        Data().UpdateGameItemsData();
        Board().RefreshItems();
        DragSlot(0, 1);
        Settle();
    }

    template <class T>
    T& Get() {
        return *host->World().Find<T>();
    }

    // The dump, its backend paths ("biz/report", ...; other addresses as they stand) and its
    // SDK advertisements kept for the looks below.
    Json Dump() {
        Json dump = host->Dump();
        for (const auto& request : dump["http"]) {
            std::string url = request["url"];
            size_t biz = url.find("biz/");
            _paths.push_back(biz == std::string::npos ? url : url.substr(biz));
        }
        for (const auto& call : dump["sdk"]) {
            if (call["op"] == "showAd") _ads.push_back(call["args"][0].get<std::string>());
        }
        Looked(dump);
        return dump;
    }
    // For a suite that keeps more of every dump than the paths and the advertisements.
    virtual void Looked(const Json& /*dump*/) {}

    // The backend paths the game asked since the last look.
    std::vector<std::string> Paths() {
        (void)Dump();
        return std::exchange(_paths, {});
    }
    // The advertisements asked of the SDK since the last look, by their "ad_type".
    std::vector<std::string> Ads() {
        (void)Dump();
        std::vector<std::string> types;
        for (const std::string& ad : std::exchange(_ads, {}))
            types.push_back(Json::parse(ad).value("ad_type", ""));
        return types;
    }
    // Rewarded videos asked of the SDK since the last look at the advertisements.
    int VideosAsked() {
        int n = 0;
        for (const std::string& type : Ads())
            n += type == "REWARDED_VIDEO";
        return n;
    }
    // Grants ("biz/reward") asked since the last look at the paths.
    int Grants() {
        int n = 0;
        for (const std::string& path : Paths())
            n += path == "biz/reward";
        return n;
    }

    // The member of the JSON that the last log line beginning with `prefix` carries: what the
    // backend or the SDK answered, which the devserver and the simulated SDK draw at random.
    std::string LoggedMember(const std::string& prefix, const char* member) {
        std::string found;
        for (const auto& line : host->GetLog().Lines())
            if (line.rfind(prefix, 0) == 0) found = line.substr(prefix.size());
        EXPECT_FALSE(found.empty()) << "nothing logged as " << prefix;
        return Json::parse(found, nullptr, false).value(member, "");
    }
    // The cash balance the home screen shows, in cents.
    int64_t CashCents() {
        std::string shown = TextOf("CashBalances.gmTextRedEnvelope");
        return Cents(shown.substr(0, shown.size() - std::string("元").size()));
    }
    // "3.20" -> 320.
    static int64_t Cents(const std::string& yuan) { return std::llround(std::stod(yuan) * 100); }
    // The two amounts of the popup's group `group` ("gmRI" cash and ingots, "gmCI" coins and
    // ingots).
    std::pair<std::string, std::string> Popup(const std::string& group = "gmRI") {
        Node& node = Widget("DialogReward2." + group);
        EXPECT_TRUE(node.ActiveSelf());
        return {node.Child(1)->GetText()->GetText(), node.Child(3)->GetText()->GetText()};
    }
    // A click that lands whether or not the button is still on the screen: the second of two
    // taps that both arrived before the first took the dialog away.
    void Click(const std::string& button) { Widget(button).GetButton()->Click(); }

    TempDir dir;  // for a store on file
    std::unique_ptr<LocalBackend> backend;
    int closes = 0;  // of the case's dialog

private:
    // The devserver gives a reward token (the cipher of a timestamp) to the first player who
    // spends it, and every game of a test starts on the same virtual clock, whose frames lie
    // 16 or 17 ms apart: each launch starts 1 ms after the one before, so that the new players
    // of one test never send the same millisecond.
    int64_t _launches = 0;

    std::vector<std::string> _paths;
    std::vector<std::string> _ads;
};

}  // namespace pomora::test
