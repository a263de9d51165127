// The login screen of a player without a WeChat identity, played through the simulated SDK
// against the real devserver: the agreements, the authorisation, the profile, every failure
// with its retry, and what is stored.

#include <gtest/gtest.h>

#include "app/Login.h"
#include "support/GameFixture.h"
#include "support/LocalBackend.h"

namespace pomora {
namespace {

// The host is a member of the base fixture, while the backend and the store's folder belong to
// this class. Both outlive a single host, so a test can drop the game and boot it again against
// the same server and the same stored data.
class LoginTest : public test::GameFixture {
protected:
    // Members of this class are destroyed before those of the base, so without this reset the
    // backend and the folder would go while the host still used them.
    ~LoginTest() override { host.reset(); }  // its connections go before the backend does

    // A first start on the phone against a devserver of its own (the real network).
    void Start(std::vector<std::string> backendFlags = {},
               std::optional<SdkKind> sdk = std::nullopt) {
        // The backend must exist before Boot, which applies its settings to the host's options.
        backend = std::make_unique<test::LocalBackend>(std::move(backendFlags));
        Boot(sdk);
        ASSERT_TRUE(Visible("MainScene.gmUILogin"));
    }
    // Starts the phone over the real network to this test's backend, keeping the store in
    // this test's folder, and runs two frames.
    void Boot(std::optional<SdkKind> sdk = std::nullopt) {
        HeadlessOptions o = Options(RunMode::Device);
        // With no client handed in, the host opens real connections, and the backend's settings on
        // the next line decide where they go.
        o.http = nullptr;
        backend->Apply(o.settings);
        o.settings.sdk = sdk;
        // Every Boot within a test uses the same folder, so a second start reads what the first
        // one stored. No prefs are set here, so an identity can come only from that store.
        o.dataDir = dir.Path();
        host = std::make_unique<HeadlessHost>(o);
        host->Start();
        host->Frames(2);
    }
    Login& login() { return *host->World().Find<Login>(); }
    void TapLogin() {
        Tap("Login.gmButtonWeChatLogin");
        ASSERT_TRUE(host->Settle(10));
    }
    // The tests count on a dump listing just the SDK calls since the previous dump. Calling this
    // and dropping the result therefore clears the list before the step under test.
    std::vector<std::string> SdkOps() {
        std::vector<std::string> ops;
        Json dump = host->Dump();
        for (const auto& call : dump["sdk"])
            ops.push_back(call["op"]);
        return ops;
    }
    // Comparing optionals makes this false, not an error, when no dialog is in front.
    bool Shows(const char* ui) { return Front() == std::optional<std::string>(ui); }

    test::TempDir dir;
    std::unique_ptr<test::LocalBackend> backend;
};

TEST_F(LoginTest, TheAgreementsMustBeTickedEveryTimeTheScreenShows) {
    Start();
    EXPECT_FALSE(Widget("Login.gmImageSelect").ActiveSelf());
    (void)SdkOps();
    Tap("Login.gmButtonWeChatLogin");
    host->Frames(2);
    EXPECT_EQ(host->TakeToasts(),
              std::vector<std::string>{"请阅读并勾选《用户协议》和《隐私政策》"});
    EXPECT_TRUE(SdkOps().empty()) << "nothing is asked of the SDK";
    Tap("Login.gmButtonSelect");
    EXPECT_TRUE(Widget("Login.gmImageSelect").ActiveSelf());
    // The second tap on the same button takes the tick away again.
    Tap("Login.gmButtonSelect");
    EXPECT_FALSE(login().Selected());
    Tap("Login.gmButtonSelect");
    // The box is ticked again just before this, so the unticked state afterwards can only come
    // from Show itself.
    login().Show([] {});
    EXPECT_FALSE(login().Selected()) << "a new showing starts unticked";
    Tap("Login.gmButtonUserAgreement");
    Tap("Login.gmButtonPrivacyPolicy");
    // The previous read found the list empty, so these two entries belong to the two agreement
    // buttons, one each.
    EXPECT_EQ(SdkOps(), (std::vector<std::string>{"open", "open"}));
}

TEST_F(LoginTest, ALoginStoresTheProfileThenLoadsTheHomeScreen) {
    Start();
    Tap("Login.gmButtonSelect");
    TapLogin();
    ASSERT_TRUE(Data().GetWeChatOpenId().has_value());
    std::string openid = *Data().GetWeChatOpenId();
    EXPECT_EQ(openid.rfind("o", 0), 0u);
    // The identity is checked in the store as well as in memory, because the next start depends on
    // the stored one.
    EXPECT_EQ(Store().GetString("_weChatOpenId"), openid);
    EXPECT_FALSE(Store().GetString("_nickname").value_or("").empty());
    EXPECT_NE(Store().GetString("_avatar").value_or("").find("/avatar/"), std::string::npos);
    EXPECT_FALSE(Visible("MainScene.gmUILogin"));
    EXPECT_FALSE(Front().has_value()) << "the busy overlay is gone";
    EXPECT_TRUE(Visible("MainScene.gmUILoading"));
    bool profileLogged = false;
    for (const auto& line : host->GetLog().Lines())
        profileLogged = profileLogged || line.rfind("用户信息:", 0) == 0;
    EXPECT_TRUE(profileLogged);
    // Loading takes 202 frames at 60 per second, about 3.4 s, so 4 s are enough to reach the home
    // screen.
    host->Advance(4);
    EXPECT_TRUE(Visible("MainScene.gmUIHome"));

    // The next start finds the identity and skips the screen.
    host.reset();
    // Boot is used rather than Start, which would replace the backend and insist on seeing the
    // login screen.
    Boot();
    EXPECT_FALSE(Visible("MainScene.gmUILogin"));
    EXPECT_TRUE(Visible("MainScene.gmUILoading"));
}

TEST_F(LoginTest, AFailedAuthorisationKeepsTheBusyOverlayUnderTheErrorAndRetriesIt) {
    Start();
    // The fault is never lifted in this test, yet the retry is expected to succeed, so it has to
    // affect the first authorisation only.
    backend->Fault("sim-sdk/wechat-auth", {{"fault", "status"}, {"status", 500}});
    Tap("Login.gmButtonSelect");
    TapLogin();
    EXPECT_TRUE(Shows("DialogException"));
    EXPECT_EQ(TextOf("DialogException.gmTextContent"), "微信授权失败");
    Tap("DialogException.gmButtonRetry");
    // No frame runs between the tap and this check: closing the error must uncover an overlay that
    // was there all along.
    EXPECT_TRUE(Shows("DialogLoading")) << "the overlay is still up while the retry runs";
    ASSERT_TRUE(host->Settle(10));
    EXPECT_TRUE(Data().GetWeChatOpenId().has_value()) << "the retry went through";
}

TEST_F(LoginTest, AProfileThatWeChatRefusesShowsTheErrorAndRetryAuthorisesAgain) {
    // Tokens that expire at once: WeChat answers the profile with "errcode".
    Start({"--wechat-token-ttl-s", "0"});
    Tap("Login.gmButtonSelect");
    TapLogin();
    EXPECT_TRUE(Shows("DialogException")) << "and the busy overlay was hidden";
    EXPECT_EQ(TextOf("DialogException.gmTextContent"), "获取用户信息失败");
    EXPECT_FALSE(Data().GetWeChatOpenId().has_value()) << "nothing stored before success";
    (void)SdkOps();
    // The SDK calls were cleared just before, so the first one listed after this tap belongs to
    // the retry and not to the first attempt.
    Tap("DialogException.gmButtonRetry");
    EXPECT_TRUE(Shows("DialogLoading")) << "retry shows the overlay again";
    ASSERT_TRUE(host->Settle(10));
    std::vector<std::string> ops = SdkOps();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.front(), "wechatAuth") << "a retry starts from the authorisation";
    // The zero lifetime applies to the whole run of the backend, so the retry's new token is
    // refused too and the error returns.
    EXPECT_TRUE(Shows("DialogException"));
    Tap("DialogException.gmButtonExit");
    EXPECT_TRUE(host->World().GetEngine().QuitRequested());
}

TEST_F(LoginTest, AProfileNestedTooDeepIsRefusedAsUnreadable) {
    Start();
    // The request itself succeeds; only the body is hostile to a recursive reader. The outcome
    // must be the same dialog as for a refused profile, with no identity stored.
    backend->Fault("wechat/sns/userinfo", {{"fault", "deep"}, {"depth", 100'000}});
    Tap("Login.gmButtonSelect");
    TapLogin();
    EXPECT_TRUE(Shows("DialogException"));
    EXPECT_EQ(TextOf("DialogException.gmTextContent"), "获取用户信息失败");
    EXPECT_FALSE(Data().GetWeChatOpenId().has_value());
}

TEST_F(LoginTest, TheDevelopmentSubstitutesAuthorisationEndsInTheErrorDialog) {
    Start({}, SdkKind::Editor);  // answers "test_code", which is no authorisation
    Tap("Login.gmButtonSelect");
    TapLogin();
    EXPECT_TRUE(Shows("DialogException"));
    // The message is the profile's and not the authorisation's: the substitute's code is accepted
    // as an answer, and the login fails one step later.
    EXPECT_EQ(TextOf("DialogException.gmTextContent"), "获取用户信息失败");
    Tap("DialogException.gmButtonExit");
    EXPECT_TRUE(host->World().GetEngine().QuitRequested());
}

}  // namespace
}  // namespace pomora
