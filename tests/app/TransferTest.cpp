// The withdrawal page: the options the backend offers and the one chosen at opening, the
// checks of the chosen option against its balance as one table, a failed options request, and
// a real withdrawal through the simulated SDK against the devserver (paid once under a double
// tap, the balance lowered, the records showing it).

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/Transfer.h"
#include "app/TransferContainer.h"
#include "app/TransferRecord.h"
#include "dialogs/DialogRedEnvelopesInsufficient.h"
#include "net/BalanceSync.h"
#include "platform/Widgets.h"
#include "support/DevServer.h"
#include "support/GameFixture.h"
#include "support/LocalBackend.h"

namespace pomora {
namespace {

// Two red-envelope options after one without uses left, and two ingot options.
constexpr const char* kOptions = R"({"code": 0, "data": {
  "dayCount": 2, "level": 1,
  "tipBarList": ["第一条", "第二条"],
  "withdrawConfigs": [
    {"id": 7, "balance": "9", "tipBar1": "用完了", "residue": 0, "progressTotal": 1, "progressCurrent": 0},
    {"id": 1, "balance": "0.3", "tipBar1": "新人专享", "residue": 3, "progressTotal": 1, "progressCurrent": 1},
    {"id": 2, "balance": "5", "tipBar1": "累计提现3次后可提现", "residue": 1, "progressTotal": 3, "progressCurrent": 1}
  ],
  "withdrawMoreConfigs": [
    {"id": 101, "balance": "1", "tipBar1": "秒到账"},
    {"id": 102, "balance": "5", "tipBar1": "热门"}
  ]}})";

class TransferTest : public test::GameFixture {
protected:
    ~TransferTest() override { host.reset(); }  // its connections go before the backend does

    // The options answer above (or `options`), every other request failing, in the editor: the
    // SDK records a withdrawal and never answers it.
    void StartScripted(std::string options = kOptions) {
        http.SetHandler([options](const HttpRequest& r) -> std::optional<HttpResponse> {
            if (r.url.find("ballBiz/RewardExplainShuiguo") != std::string::npos)
                return HttpResponse{200, options, ""};
            return HttpResponse{500, "", ""};
        });
        Launch(Finished(), RunMode::Editor);
    }
    void OpenPage() {
        Tap("Home.gmButtonIngotsTransfer");
        host->Frames(3);
        ASSERT_EQ(Front(), "Transfer");
    }

    Transfer& Page() { return *host->World().Find<Transfer>(); }
    TransferContainer& Panel() { return *Page().newObj->GetBehaviour<TransferContainer>(); }
    // The tile of option `id` on the current panel.
    Node& Tile(int id) {
        TransferContainer& panel = Panel();
        for (Node* grid : {panel.gmMyRedEnvelopeGridLayoutGroup, panel.gmMyIngotsGridLayoutGroup}) {
            if (Node* tile = grid->Find("item" + std::to_string(id))) return *tile;
        }
        throw std::runtime_error("no tile for option " + std::to_string(id));
    }
    bool Marked(int id) { return Tile(id).Child(1)->ActiveSelf(); }
    std::vector<std::string> TileNames(Node* grid) {
        std::vector<std::string> names;
        for (size_t i = 0; i < grid->ChildCount(); ++i) {
            if (!grid->Child(i)->Destroyed()) names.push_back(grid->Child(i)->Name());
        }
        return names;
    }
    // The withdrawal requests handed to the SDK since the last look.
    std::vector<Json> Transfers() {
        std::vector<Json> asked;
        Json dump = host->Dump();
        for (const auto& call : dump["sdk"]) {
            if (call["op"] == "transfer")
                asked.push_back(Json::parse(call["args"][0].get<std::string>()));
        }
        return asked;
    }

    // A balance text of the backend ("2.24") in cents; -1 when there is none.
    static int64_t Cents(const std::optional<std::string>& yuan) {
        return yuan ? std::llround(std::stod(*yuan) * 100) : -1;
    }

    std::unique_ptr<test::LocalBackend> backend;
};

TEST_F(TransferTest, TheFirstOfferedRedOptionIsChosenAndTapsMoveTheChoice) {
    StartScripted();
    BalanceSync::Get().Record({"3.2", "12.5"});
    OpenPage();
    TransferContainer& panel = Panel();
    EXPECT_EQ(TextOf("TransferContainer.gmTextAmount"), "3.2元")
        << "the cash as the backend wrote it";
    EXPECT_EQ(TextOf("TransferContainer.gmTextIngots"), "12.50元");
    EXPECT_EQ(TileNames(panel.gmMyRedEnvelopeGridLayoutGroup),
              (std::vector<std::string>{"item1", "item2"}))
        << "an option without uses left is not offered";
    EXPECT_EQ(TileNames(panel.gmMyIngotsGridLayoutGroup),
              (std::vector<std::string>{"item101", "item102"}));
    EXPECT_EQ(TextOf("TransferContainer.gmTextTransferDesc"), "第一条\n第二条\n");
    EXPECT_EQ(Tile(2).Child(3)->GetText()->GetText(), "5元");
    EXPECT_FALSE(Tile(2).Child(2)->ActiveSelf()) << "red options have no tag";
    EXPECT_EQ(Tile(102).Child(2)->Child(0)->GetText()->GetText(), "热门");

    // Chosen at opening although it is the second element: option 1, so no progress bar.
    EXPECT_EQ(panel.GetSelect(), 1);
    EXPECT_TRUE(panel.IsRed());
    EXPECT_EQ(panel.GetAmount(), "0.3");
    EXPECT_TRUE(Marked(1));
    EXPECT_FALSE(Marked(2));
    EXPECT_EQ(TextOf("TransferContainer.gmTextTransferRile"), "新人专享");
    EXPECT_EQ(TextOf("TransferContainer.gmTextProgress"), "1/1");
    EXPECT_FALSE(Widget("TransferContainer.gmProgress").ActiveSelf());

    // Tapped, the bar follows the element's position (1, not 0), not its id.
    Tap("/Main/Canvas/Transfer/gmVerticalLayoutGroup/TransferContainer/"
        "gmMyRedEnvelopeGridLayoutGroup/item1");
    EXPECT_TRUE(Widget("TransferContainer.gmProgress").ActiveSelf());

    host->Tap(Tile(2));
    EXPECT_EQ(panel.GetSelect(), 2);
    EXPECT_EQ(panel.GetTipBar1(), "累计提现3次后可提现");
    EXPECT_EQ(TextOf("TransferContainer.gmTextProgress"), "1/3");
    EXPECT_FLOAT_EQ(Widget("TransferContainer.gmImageProgress").GetImage()->FillAmount(), 1.0f / 3);
    EXPECT_TRUE(Marked(2));
    EXPECT_FALSE(Marked(1));

    // An ingot option keeps the rule line and the bar as they were.
    host->Tap(Tile(101));
    EXPECT_EQ(panel.GetSelect(), 101);
    EXPECT_FALSE(panel.IsRed());
    EXPECT_EQ(panel.GetAmount(), "1");
    EXPECT_TRUE(Marked(101));
    EXPECT_FALSE(Marked(2));
    EXPECT_EQ(TextOf("TransferContainer.gmTextTransferRile"), "累计提现3次后可提现");
    EXPECT_EQ(TextOf("TransferContainer.gmTextProgress"), "1/3");

    // Showing again starts from a fresh panel.
    Tap("Transfer.gmButtonClose");
    EXPECT_FALSE(Front().has_value());
    OpenPage();
    EXPECT_EQ(Panel().GetSelect(), 1);
    EXPECT_TRUE(Marked(1));
}

TEST_F(TransferTest, TheChosenOptionIsCheckedAgainstTheBalanceItIsPaidFrom) {
    struct Case {
        const char* name;
        std::optional<int> tap;  // the option tapped; none keeps the one chosen at opening
        std::optional<std::string> cash, ingots;
        std::optional<int> paid;  // the option sent to the SDK
        std::optional<std::string> toast;
        std::optional<std::string> shortText;  // the balance-short dialog
    };
    const std::string kShort = "您的余额暂时不足，提现需要";
    const Case cases[] = {
        {"cash equal to the first option", {}, "0.3", {}, 1, {}, {}},
        {"cash a cent short", {}, "0.29", "50", {}, {}, kShort + "0.30元，还差0.01元"},
        {"no balance heard yet", {}, {}, {}, {}, "余额不足", {}},
        {"a cash text that is no number", {}, "abc", {}, {}, "余额不足", {}},
        {"another red option, covered", 2, "6", {}, {}, "累计提现3次后可提现", {}},
        {"another red option, not covered", 2, "4", {}, {}, {}, kShort + "5.00元，还差1.00元"},
        {"ingots covering the option", 101, "0", "1.00", 101, {}, {}},
        {"ingots short, whatever the cash", 102, "100", "4.99", {}, "余额不足", {}},
        {"ingots not heard, only the cash", 101, "100", {}, {}, "余额不足", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartScripted();
        BalanceSync::Get().Record({c.cash, c.ingots});
        OpenPage();
        if (c.tap) host->Tap(Tile(*c.tap));
        (void)Transfers();
        (void)host->TakeToasts();
        Tap("Transfer.gmButtonTransfer");
        std::vector<std::string> toasts = host->TakeToasts();
        std::vector<Json> asked = Transfers();
        if (c.paid) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0], Json({{"wid", *c.paid},
                                      {"openid", "o-tester"},
                                      {"user_name", Data().GetNickname().value_or("")}}));
        } else {
            EXPECT_TRUE(asked.empty());
        }
        EXPECT_EQ(toasts,
                  c.toast ? std::vector<std::string>{*c.toast} : std::vector<std::string>{});
        auto& shortDialog = *host->World().Find<DialogRedEnvelopesInsufficient>();
        EXPECT_EQ(host->Visible(shortDialog.GetNode()), c.shortText.has_value());
        if (c.shortText) {
            EXPECT_EQ(TextOf("DialogRedEnvelopesInsufficient.gmTextContent"), *c.shortText);
            EXPECT_EQ(Front(), "Transfer") << "the page stays in front under it";
            Tap("DialogRedEnvelopesInsufficient.gmButtonContinue");
            EXPECT_FALSE(host->Visible(shortDialog.GetNode()));
            EXPECT_EQ(Front(), "Transfer");
        }
        host.reset();
    }
}

TEST_F(TransferTest, AFailedOptionsRequestLeavesNothingToChoose) {
    StartScripted(R"({"code": 1, "msg": "no"})");
    BalanceSync::Get().Record({"100", "100"});
    OpenPage();
    EXPECT_TRUE(TileNames(Panel().gmMyRedEnvelopeGridLayoutGroup).empty());
    EXPECT_TRUE(TileNames(Panel().gmMyIngotsGridLayoutGroup).empty());
    EXPECT_EQ(Panel().GetSelect(), -1);
    (void)Transfers();
    (void)host->TakeToasts();
    Tap("Transfer.gmButtonTransfer");
    EXPECT_EQ(host->TakeToasts(), std::vector<std::string>{"请选择提现项目"});
    EXPECT_TRUE(Transfers().empty());
}

// Every red-envelope option used up: nothing is chosen, and an ingot option still can be.
TEST_F(TransferTest, WithEveryRedOptionUsedUpOnlyAnIngotOptionIsChosen) {
    StartScripted(R"({"code": 0, "data": {"tipBarList": [],
      "withdrawConfigs": [{"id": 1, "balance": "0.3", "tipBar1": "a", "residue": 0,
                           "progressTotal": 0, "progressCurrent": 0}],
      "withdrawMoreConfigs": [{"id": 101, "balance": "1", "tipBar1": "秒到账"}]}})");
    BalanceSync::Get().Record({"1", "1"});
    OpenPage();
    EXPECT_EQ(Panel().GetSelect(), -1);
    (void)host->TakeToasts();
    Tap("Transfer.gmButtonTransfer");
    EXPECT_EQ(host->TakeToasts(), std::vector<std::string>{"请选择提现项目"});
    host->Tap(Tile(101));
    (void)Transfers();
    Tap("Transfer.gmButtonTransfer");
    EXPECT_EQ(Transfers().size(), 1u);
}

// The editor's SDK never answers a withdrawal: the button waits for the answer, but not for
// ever.
TEST_F(TransferTest, AWithdrawalTheSdkNeverAnswersHoldsTheButtonForAMinute) {
    StartScripted();
    BalanceSync::Get().Record({"1", "1"});
    OpenPage();
    (void)Transfers();
    Tap("Transfer.gmButtonTransfer");
    EXPECT_EQ(Transfers().size(), 1u);
    host->Advance(Transfer::kAnswerLimit - 1);
    Tap("Transfer.gmButtonTransfer");
    EXPECT_TRUE(Transfers().empty()) << "the first is still in flight";
    host->Advance(1);
    Tap("Transfer.gmButtonTransfer");
    EXPECT_EQ(Transfers().size(), 1u) << "given up on after a minute";
}

// The real thing: a player who logged in with WeChat, the simulated SDK paying out through the
// devserver, the balance lowered there and the records listing each payout.
TEST_F(TransferTest, AWithdrawalIsPaidOnceUnderADoubleTapAndShowsInTheRecords) {
    backend = std::make_unique<test::LocalBackend>();
    HeadlessOptions o = Options(RunMode::Device);
    o.http = nullptr;
    backend->Apply(o.settings);
    Prefs prefs = Finished();
    prefs.erase("_weChatOpenId");
    o.prefs = prefs;
    host = std::make_unique<HeadlessHost>(o);
    host->Start();
    host->Frames(2);
    Tap("Login.gmButtonSelect");
    Tap("Login.gmButtonWeChatLogin");
    ASSERT_TRUE(host->Settle(10));
    for (int i = 0; i < 600 && !host->Visible(GetHome().GetNode()); ++i)
        host->Frames(1);
    ASSERT_TRUE(host->Visible(GetHome().GetNode()));
    std::string openid = Data().GetWeChatOpenId().value_or("");

    // 2 yuan of ingots from a watched video, and at least 0.30 yuan of cash from grants.
    std::string user = Data().getUserId().value_or("");
    auto https = backend->server->Https();
    std::string paid = test::Post(*https, "/sim-sdk/video-income",
                                  test::Sealed({{"userId", user},
                                                {"CurrentIncome", "2"},
                                                {"timestamp", test::NowMs()},
                                                {"nonce", "n"}}));
    ASSERT_FALSE(paid.empty());
    for (int gate = 1000; gate < 1040; ++gate) {
        (void)test::CheckB(https->Post(
            "/biz/reward", test::RewardBody(user, gate, test::NowMs() + gate), "application/json"));
        BalanceSync::Get().RequestRefresh();
        ASSERT_TRUE(host->Settle(10));
        auto cash = BalanceSync::Get().Last().Amount;
        if (cash && std::stod(*cash) >= 0.3) break;
    }
    // The grants pay ingots too.
    int64_t ingotsBefore = Cents(BalanceSync::Get().Last().Income);
    ASSERT_GE(ingotsBefore, 200);
    std::string cashBefore = BalanceSync::Get().Last().Amount.value_or("");

    OpenPage();
    ASSERT_TRUE(host->Settle(10));
    host->Tap(Tile(101));
    (void)Transfers();
    // Two taps in one frame, before the SDK can have answered the first.
    Button& button = *Widget("Transfer.gmButtonTransfer").GetButton();
    button.Click();
    button.Click();
    ASSERT_TRUE(host->Settle(10));
    std::vector<Json> asked = Transfers();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["wid"], 101);
    EXPECT_EQ(asked[0]["openid"], openid);
    EXPECT_EQ(Front(), "DialogTransferSuccess");
    EXPECT_EQ(TextOf("DialogTransferSuccess.gmTextContent"),
              "恭喜您提现成功，1元现金已经打款到微信\t～")
        << "the option's balance as the backend sent it";
    EXPECT_EQ(Cents(BalanceSync::Get().Last().Income), ingotsBefore - 100)
        << "paid from the ingots, and heard";
    EXPECT_EQ(BalanceSync::Get().Last().Amount, cashBefore);

    // The success dialog's close brings a fresh panel, which asks for the options again.
    Node* before = Page().newObj;
    Tap("DialogTransferSuccess.gmButtonOk");
    EXPECT_EQ(Front(), "Transfer");
    EXPECT_NE(Page().newObj, before);
    ASSERT_TRUE(host->Settle(10));
    EXPECT_EQ(Panel().GetSelect(), 1);
    EXPECT_EQ(TextOf("TransferContainer.gmTextIngots"), *BalanceSync::Get().Last().Income + "元");

    // The first red-envelope option, chosen at opening, from the cash.
    Tap("Transfer.gmButtonTransfer");
    ASSERT_TRUE(host->Settle(10));
    EXPECT_EQ(TextOf("DialogTransferSuccess.gmTextContent"),
              "恭喜您提现成功，0.3元现金已经打款到微信\t～");
    Tap("DialogTransferSuccess.gmButtonClose");
    ASSERT_TRUE(host->Settle(10));

    Tap("Transfer.gmButtonTransferRecord");
    ASSERT_TRUE(host->Settle(10));
    EXPECT_EQ(Front(), "TransferRecord");
    Node& rows = Widget("TransferRecord.gmVerticalLayoutGroupContent");
    ASSERT_EQ(rows.ChildCount(), 2u);
    std::vector<std::string> amounts;
    for (size_t i = 0; i < rows.ChildCount(); ++i) {
        Node& row = *rows.Child(i);
        EXPECT_EQ(row.Child(2)->GetText()->GetText(), "Pomora提现");
        EXPECT_TRUE(row.Child(5)->ActiveSelf()) << "paid";
        amounts.push_back(row.Child(4)->GetText()->GetText());
    }
    EXPECT_EQ(amounts, (std::vector<std::string>{"0.30", "1.00"})) << "newest first";
    Tap("TransferRecord.gmButtonClose");
    EXPECT_EQ(Front(), "Transfer") << "the records give the front back to the page";
}

// A refusal is the SDK's message as a toast, and the panel keeps its choice.
TEST_F(TransferTest, ARefusedWithdrawalShowsTheMessageAndKeepsTheChoice) {
    backend = std::make_unique<test::LocalBackend>();
    HeadlessOptions o = Options(RunMode::Device);
    o.http = nullptr;
    backend->Apply(o.settings);
    o.prefs = Finished();  // an open id the devserver never issued
    LaunchWith(std::move(o));
    ASSERT_TRUE(host->Settle(10));
    BalanceSync::Get().Record({"1", "1"});
    OpenPage();
    ASSERT_TRUE(host->Settle(10));
    host->Tap(Tile(101));
    (void)host->TakeToasts();
    Tap("Transfer.gmButtonTransfer");
    ASSERT_TRUE(host->Settle(10));
    host->Frames(1);
    EXPECT_EQ(host->TakeToasts(), std::vector<std::string>{"微信账号未授权"});
    EXPECT_EQ(Front(), "Transfer");
    EXPECT_EQ(Panel().GetSelect(), 101);
}

}  // namespace
}  // namespace pomora
