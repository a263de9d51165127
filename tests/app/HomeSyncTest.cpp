// The home screen's reach outside the game: the backend balances with the finger hint, the
// welcome-back reward after a long absence, the online stamp and the avatar.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/CashBalances.h"
#include "app/Home.h"
#include "app/OnlineTime.h"
#include "net/AESUtils.h"
#include "net/BalanceSync.h"
#include "state/PriceUtils.h"
#include "state/TimeUtils.h"
#include "state/UnitSizeUtils.h"
#include "support/GameFixture.h"

namespace pomora {
namespace {

class HomeSyncTest : public test::GameFixture {
protected:
    // The backend answers every balance sync with these texts.
    void Balances(const std::string& plaintext) {
        std::string key = GameSettings{}.payloadKey;
        http.SetHandler([plaintext, key](const HttpRequest& r) -> std::optional<HttpResponse> {
            if (r.url.find("biz/SyncIncome") == std::string::npos) return HttpResponse{404, "", ""};
            return HttpResponse{
                200, R"({"code":0,"data":")" + AESUtils::Encrypt(plaintext, key) + "\"}", ""};
        });
    }
    void Sync() {
        host->World().Find<CashBalances>()->RefreshAmount();
        host->Frames(2);
    }
    bool FingerShows() { return Widget("Home.gmFinger").ActiveSelf(); }
};

TEST_F(HomeSyncTest, TheBalancesShowAsTheBackendSendsThemAndTheFingerPointsAtIngots) {
    Launch();
    struct Case {
        const char* answer;
        const char* cash;    // gmTextRedEnvelope afterwards
        const char* ingots;  // gmTextIngots afterwards
        bool finger;
    };
    const Case cases[] = {
        {R"({"Amount":"3.2","Income":"12.5"})", "3.2元", "12.50元", true},
        // 0.3 in single precision is a hair above 0.3.
        {R"({"Amount":"0","Income":"0.3"})", "0元", "0.30元", true},
        {R"({"Amount":"0","Income":"0.29"})", "0元", "0.29元", false},
        // Without "Income" the cash is kept, nothing is shown.
        {R"({"Amount":"9.99"})", "0元", "0.29元", false},
        {R"(not json)", "0元", "0.29元", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Widget("Home.gmFinger").SetActive(false);
        Balances(c.answer);
        Sync();
        EXPECT_EQ(TextOf("CashBalances.gmTextRedEnvelope"), c.cash);
        EXPECT_EQ(TextOf("CashBalances.gmTextIngots"), c.ingots);
        EXPECT_EQ(FingerShows(), c.finger);
    }
    EXPECT_EQ(BalanceSync::Get().Last().Amount, "9.99");

    // A failed sync keeps the last good texts.
    http.SetHandler([](const HttpRequest&) { return HttpResponse{500, "", ""}; });
    Sync();
    EXPECT_EQ(TextOf("CashBalances.gmTextIngots"), "0.29元");

    // Once dismissed, the hint never comes back.
    Balances(R"({"Amount":"1","Income":"50"})");
    Sync();
    ASSERT_TRUE(FingerShows());
    Tap("Home.gmFinger");
    EXPECT_TRUE(Data().IsFinger());
    Sync();
    EXPECT_FALSE(FingerShows());
}

TEST_F(HomeSyncTest, TheSyncRunsEveryFiveSecondsOnceTheTimersStart) {
    Launch();
    size_t before = 0;
    for (const auto& r : http.Requests())
        before += r.url.find("biz/SyncIncome") != std::string::npos;
    host->Advance(10);
    size_t after = 0;
    for (const auto& r : http.Requests())
        after += r.url.find("biz/SyncIncome") != std::string::npos;
    EXPECT_EQ(after - before, 2u);
}

// A backend that takes the request and never answers (until the HTTP time limit ends it):
// the timer and the credits meanwhile start no second sync; one asked for runs after it.
TEST_F(HomeSyncTest, OneSyncAtATimeHoweverLongTheBackendTakes) {
    http.SetHandler([](const HttpRequest& r) -> std::optional<HttpResponse> {
        if (r.url.find("biz/SyncIncome") != std::string::npos) return std::nullopt;  // held
        return HttpResponse{404, "", ""};
    });
    Launch();
    auto syncs = [&] {
        size_t n = 0;
        for (const auto& r : http.Requests())
            n += r.url.find("biz/SyncIncome") != std::string::npos;
        return n;
    };
    host->Advance(60);
    BalanceSync::Get().RequestRefresh();  // a reward credited cash meanwhile
    host->Frames(2);
    EXPECT_EQ(syncs(), 1u);
    EXPECT_EQ(http.Held(), 1u);

    std::string key = GameSettings{}.payloadKey;
    ASSERT_TRUE(http.AnswerHeld(HttpResponse{
        200,
        R"({"code":0,"data":")" + AESUtils::Encrypt(R"({"Amount":"2","Income":"1"})", key) + "\"}",
        ""}));
    host->Frames(2);
    EXPECT_EQ(TextOf("CashBalances.gmTextRedEnvelope"), "2元");
    EXPECT_EQ(syncs(), 2u) << "the refresh asked for meanwhile runs once";
    host->Advance(20);
    EXPECT_EQ(syncs(), 2u) << "and is again the only one";
}

TEST_F(HomeSyncTest, AnAbsenceOfMoreThanHalfAnHourPaysTheFruitsOfflineEarningsUpToACap) {
    // One level-1 fruit (a coin a second); the home screen's own stamp is replaced right
    // before each check.
    Launch(WithBoard({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    int64_t perSecond = Data().GetGenCoin(1);
    ASSERT_EQ(perSecond, 1);
    int64_t cap = 8 * PriceUtils::GetPrice(Data().GetBuyTimes());
    struct Case {
        const char* name;
        int64_t awayMs;  // none: no stamp stored ("0")
        bool offered;
    };
    const Case cases[] = {
        {"first run", 0, false},
        {"exactly 30 minutes", 1'800'000, false},
        {"a millisecond more", 1'800'001, true},  // 1800 s: 1800 / 100 * 30 = 540 coins
        {"a day away", 86'400'000, true},
        {"a year away", 365LL * 86'400'000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t now = host->GetClock().WallMs();
        Data().SetOnLineTimestamp(c.awayMs > 0 ? now - c.awayMs : 0);
        (void)host->TakeSounds();
        host->World().Find<OnlineTime>()->CheckWelcomeBackReward();
        bool offered = Front() == std::optional<std::string>("DialogWelcomeBack");
        EXPECT_EQ(offered, c.offered);
        if (!c.offered) continue;
        int64_t seconds = c.awayMs / 1000;
        int64_t offline = perSecond * seconds / 100 * 30;
        int64_t reward = offline <= cap ? offline : cap;
        EXPECT_EQ(TextOf("DialogWelcomeBack.gmTextRewardValue"), UnitSizeUtils::GetUnit(reward));
        EXPECT_EQ(TextOf("DialogWelcomeBack.gmTextTitle"),
                  "您已离线" + TimeUtils::LeftTime(static_cast<int32_t>(seconds)) +
                      ",您离开的这段时间，小水果们一共为您赚钱");
        EXPECT_EQ(host->TakeSounds(), std::vector<std::string>{"WELCOME_BACK"});
        Tap("DialogWelcomeBack.gmButtonClose");
    }
}

TEST_F(HomeSyncTest, TheAvatarIsDownloadedIntoItsImageOrLeftAsItWas) {
    // A one-pixel PNG as the avatar.
    static const unsigned char kPng[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
        0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    std::string png(reinterpret_cast<const char*>(kPng), sizeof kPng);
    for (bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "a picture" : "a picture cut short");
        std::string body = whole ? png : png.substr(0, png.size() - 12);
        http.SetHandler([body](const HttpRequest& r) -> std::optional<HttpResponse> {
            if (r.url == "https://avatars.example/me.png") return HttpResponse{200, body, ""};
            return HttpResponse{404, "", ""};
        });
        Prefs prefs = Finished();
        prefs["_avatar"] = std::string("https://avatars.example/me.png");
        Launch(prefs);
        host->Frames(2);
        const Picture* shown = Widget("Home.gmImageAvatar").GetImage()->GetPicture();
        EXPECT_EQ(shown != nullptr && shown->encoded != nullptr, whole);
        EXPECT_TRUE(Logged(whole ? "头像加载成功" : "头像加载失败"));
    }
}

}  // namespace
}  // namespace pomora
