// The daily check-in from the home screen's button against the real devserver: the list the
// backend keeps, a claim paid once whatever the player taps, a claim the backend refuses, and,
// over a scripted backend, a milestone that needs no days.

#include <gtest/gtest.h>

#include "dialogs/DialogSignin.h"
#include "dialogs/DialogSigninReward.h"
#include "net/AESUtils.h"
#include "platform/Widgets.h"
#include "sdk/SdkClient.h"
#include "sdk/SimulatedSdk.h"
#include "support/GameFixture.h"
#include "support/LocalBackend.h"

namespace pomora {
namespace {

// "3.20" -> 320.
int64_t Cents(const std::string& yuan) {
    size_t dot = yuan.find('.');
    if (dot == std::string::npos) return std::stoll(yuan) * 100;
    std::string fraction = (yuan.substr(dot + 1) + "00").substr(0, 2);
    return std::stoll(yuan.substr(0, dot)) * 100 + std::stoll(fraction);
}

class DialogSigninTest : public test::GameFixture {
protected:
    ~DialogSigninTest() override { host.reset(); }  // its connections go before the backend

    // A player with the tutorial done, over the real network to a devserver of its own.
    void LaunchOnBackend() {
        backend = std::make_unique<test::LocalBackend>();
        HeadlessOptions o = Options(RunMode::Device);
        o.prefs = Finished();
        o.http = nullptr;
        backend->Apply(o.settings);
        o.dataDir = dir.Path();
        LaunchWith(std::move(o));
    }
    void OpenFromHome() {
        Tap("Home.gmButtonSignin");
        ASSERT_TRUE(host->Settle(10));
        ASSERT_EQ(Front(), std::optional<std::string>("DialogSignin"));
    }

    Node& Rows() { return Widget("DialogSignin.gmVerticalLayoutGroup"); }
    struct Row {
        std::string title;
        float fill;
        std::string progress;
        std::string label;
        bool greyed;
    };
    std::vector<Row> Shown() {
        std::vector<Row> rows;
        for (size_t i = 0; i < Rows().ChildCount(); ++i) {
            Node& row = *Rows().Child(i);
            if (row.Destroyed()) continue;
            Node& bar = *row.Child(1);
            Node& award = *row.Child(2);
            const auto& material = award.GetImage()->GetMaterial();
            rows.push_back(
                {row.Child(0)->GetText()->GetText(), bar.Child(0)->GetImage()->FillAmount(),
                 bar.Child(1)->GetText()->GetText(), award.Child(0)->GetText()->GetText(),
                 material != nullptr && material->shader == "gray"});
        }
        return rows;
    }
    void TapAward(size_t row) {
        size_t live = 0;
        for (size_t i = 0; i < Rows().ChildCount(); ++i) {
            Node& node = *Rows().Child(i);
            if (node.Destroyed()) continue;
            if (live++ == row) {
                host->Tap(*node.Child(2));
                return;
            }
        }
        FAIL() << "no row " << row;
    }

    // The player's cash on the backend, in cents.
    int64_t BackendCash() {
        Json income = test::CheckA(backend->server->Https()->Post(
            "/biz/SyncIncome", test::Sealed({{"phoneId", *Data().getUserId()}}),
            "application/json"));
        return Cents(income["Amount"].get<std::string>());
    }
    static int VideosAsked(const Json& dump) {
        int n = 0;
        for (const auto& call : dump["sdk"]) {
            if (call["op"] != "showAd") continue;
            n += Json::parse(call["args"][0].get<std::string>()).value("ad_type", "") ==
                 "REWARDED_VIDEO";
        }
        return n;
    }
    // Backend requests sent since the last look whose URL ends in `path`.
    int Sent(const Json& requests, std::string_view path) {
        int n = 0;
        for (const auto& r : requests)
            n += r.value("url", "").ends_with(path);
        return n;
    }

    test::TempDir dir;
    std::unique_ptr<test::LocalBackend> backend;
};

TEST_F(DialogSigninTest, TheListShowsTheBackendsDaysMilestonesAndTodaysVideos) {
    LaunchOnBackend();
    for (int i = 0; i < 12; ++i)
        Data().AddCurrentDayRewardedVideoTimes();
    OpenFromHome();

    EXPECT_EQ(TextOf("DialogSignin.gmTextDay"), "1") << "opening the list checks in today";
    EXPECT_EQ(TextOf("DialogSignin.gmTextHint"),
              "<color='#F4EDE1'>今日打卡进度</color><color='#FEF23A'>（看视频 12/10 次）</color>")
        << "the count is not clamped";
    std::vector<Row> rows = Shown();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].title, "累计打卡1天");
    EXPECT_FLOAT_EQ(rows[0].fill, 1.0f);
    EXPECT_EQ(rows[0].progress, "1/1");
    EXPECT_EQ(rows[0].label, "领0.5元");
    EXPECT_EQ(rows[2].title, "累计打卡7天");
    EXPECT_NEAR(rows[2].fill, 1.0f / 7, 1e-6);
    EXPECT_EQ(rows[2].progress, "1/7");

    TapAward(2);
    EXPECT_EQ(host->TakeToasts(), std::vector<std::string>{"未满足条件"});
    EXPECT_EQ(Front(), std::optional<std::string>("DialogSignin"));

    // The rules open over the list and give it the front back; their leaving removes the
    // native advertisement, and the list does not place its own again.
    (void)host->Dump();
    Tap("DialogSignin.gmButtonRule");
    EXPECT_EQ(Front(), std::optional<std::string>("DialogSigninRule"));
    Tap("DialogSigninRule.gmButtonOk");
    EXPECT_EQ(Front(), std::optional<std::string>("DialogSignin"));
    ASSERT_TRUE(host->Settle(10));
    std::vector<std::string> natives;
    Json calls = host->Dump()["sdk"];
    for (const auto& call : calls) {
        if (call["op"] == "close") natives.push_back(call["args"][0].get<std::string>());
        if (call["op"] != "showAd") continue;
        Json ad = Json::parse(call["args"][0].get<std::string>());
        if (ad.value("ad_type", "") == "NATIVE") natives.push_back(ad.value("page_name", ""));
    }
    EXPECT_EQ(natives, (std::vector<std::string>{"DialogSigninRule", "close:native"}));

    // A second opening builds the list afresh, not twice.
    Tap("DialogSignin.gmButtonClose");
    EXPECT_EQ(Front(), std::nullopt);
    OpenFromHome();
    EXPECT_EQ(Shown().size(), 5u);
    EXPECT_EQ(TextOf("DialogSignin.gmTextDay"), "1") << "the same day counts once";
}

TEST_F(DialogSigninTest, AClaimPaysOnceWhateverThePlayerTapsAndTheListShowsIt) {
    LaunchOnBackend();
    OpenFromHome();
    int64_t before = BackendCash();

    TapAward(0);
    ASSERT_TRUE(host->Settle(10));
    ASSERT_EQ(Front(), std::optional<std::string>("DialogSigninReward"));
    std::string shown = TextOf("DialogSigninReward.gmTextAmount");
    ASSERT_TRUE(shown.ends_with("元")) << shown;
    int64_t video = Cents(shown.substr(0, shown.size() - std::string("元").size()));
    EXPECT_GT(video, 0);

    (void)host->Dump();
    Tap("DialogSigninReward.gmButtonReceive");
    Tap("DialogSigninReward.gmButtonReceive");
    ASSERT_TRUE(host->Settle(10));
    Json dump = host->Dump();
    EXPECT_EQ(VideosAsked(dump), 1);
    EXPECT_EQ(Sent(dump["http"], "biz/getSigninReward/"), 1) << dump["http"].dump(2);
    EXPECT_EQ(Sent(dump["http"], "biz/reward"), 1) << dump["http"].dump(2);
    EXPECT_EQ(BackendCash(), before + 50 + video) << "the milestone's award and the video, once";
    EXPECT_EQ(Front(), std::optional<std::string>("DialogSignin"));
    EXPECT_EQ(Shown().at(0).label, "已领取") << "the list is reloaded after the claim";
    EXPECT_TRUE(Shown().at(0).greyed);
    EXPECT_FALSE(Shown().at(1).greyed);

    TapAward(0);
    EXPECT_EQ(host->TakeToasts(), std::vector<std::string>{"已经领取奖励"});
    EXPECT_EQ(Front(), std::optional<std::string>("DialogSignin"));

    // A list that is out of date (another device claimed it) still offers the milestone: the
    // backend refuses the claim and the video pays nothing.
    host->Advance(3);  // the toast has gone: a toast over another is not shown
    SigninItem stale{1, "累计打卡1天", 1, 0, "领0.5元"};
    host->World().Find<DialogSigninReward>()->Show(stale, [] {});
    ASSERT_TRUE(host->Settle(10));
    (void)host->Dump();
    Tap("DialogSigninReward.gmButtonReceive");
    ASSERT_TRUE(host->Settle(10));
    dump = host->Dump();
    EXPECT_EQ(Sent(dump["http"], "biz/getSigninReward/"), 1);
    EXPECT_EQ(Sent(dump["http"], "biz/reward"), 0) << dump["http"].dump(2);
    EXPECT_EQ(dump["toasts"], Json::array({"网络请求失败"}));
    EXPECT_EQ(BackendCash(), before + 50 + video);
}

// The backend may list a milestone that needs no days: its bar stays empty (a share of nothing
// days has no value) and it can be claimed.
TEST_F(DialogSigninTest, AMilestoneOfNoDaysShowsAnEmptyBar) {
    HeadlessOptions o = Options(RunMode::Device);
    o.prefs = Finished();
    const std::string key = o.settings.payloadKey;
    http.SetHandler([key](const HttpRequest& request) -> std::optional<HttpResponse> {
        if (!request.url.ends_with("biz/getSgSignLog")) return HttpResponse{0, {}, "offline"};
        std::string list =
            R"({"Logins":2,"List":[{"ID":9,"Title":"新人礼","TotalDays":0,"State":0,)"
            R"("AwardTitle":"领0.3元"},{"ID":2,"Title":"累计打卡3天","TotalDays":3,"State":1,)"
            R"("AwardTitle":"领1元"}]})";
        return HttpResponse{
            200, R"({"code":0,"data":")" + AESUtils::Encrypt(list, key) + "\"}", {}};
    });
    LaunchWith(std::move(o));
    Tap("Home.gmButtonSignin");
    host->Frames(3);

    std::vector<Row> rows = Shown();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].fill, 0.0f);
    EXPECT_EQ(rows[0].progress, "2/0");
    EXPECT_EQ(rows[0].label, "领0.3元");
    EXPECT_NEAR(rows[1].fill, 2.0f / 3, 1e-6);
    EXPECT_EQ(rows[1].label, "已领取");
    EXPECT_TRUE(rows[1].greyed);

    TapAward(1);
    EXPECT_EQ(host->TakeToasts(), std::vector<std::string>{"未满足条件"})
        << "too few days, whatever its state";
    TapAward(0);
    host->Frames(2);
    EXPECT_EQ(Front(), std::optional<std::string>("DialogSigninReward"));

    // Leaving without a video claims nothing and reloads the list; a list that does not come
    // leaves no rows and the last day count.
    http.SetHandler([](const HttpRequest&) { return HttpResponse{0, {}, "offline"}; });
    size_t sent = http.Requests().size();
    Tap("DialogSigninReward.gmButtonClose");
    host->Frames(3);
    EXPECT_EQ(Front(), std::optional<std::string>("DialogSignin"));
    std::vector<std::string> urls;
    for (size_t i = sent; i < http.Requests().size(); ++i)
        urls.push_back(http.Requests()[i].url.substr(http.Requests()[i].url.rfind("biz/")));
    EXPECT_EQ(urls, std::vector<std::string>{"biz/getSgSignLog"});
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(TextOf("DialogSignin.gmTextDay"), "2");
}

}  // namespace
}  // namespace pomora
