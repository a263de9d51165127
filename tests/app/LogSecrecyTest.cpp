// What the logs hold after a whole session on the phone against the devserver over loopback:
// a WeChat login, the backend's rewards of ten merges, a rewarded video and a withdrawal. No
// line of the game's log, of the driver's dumps or of the devserver's log carries the payload
// key, a request token, a WeChat access token or a body that holds a token; no line of either
// log carries a sealed body or a sealed answer (the game's check-in requests aside, whose
// wrapper its diagnostic log states by design: they hold no token).

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/Transfer.h"
#include "app/TransferContainer.h"
#include "platform/CurlHttpClient.h"
#include "platform/Widgets.h"
#include "state/GameSettings.h"
#include "support/DevServer.h"
#include "support/OnlineGameFixture.h"

namespace pomora {
namespace {

// The game's own network, with every request and answer kept for the test to read.
class RecordingHttp final : public HttpClient {
public:
    explicit RecordingHttp(CurlHttpSettings settings) : _inner(std::move(settings)) {}
    std::vector<HttpRequest> requests;
    std::vector<HttpResponse> answers;

    void Flush() override { _inner.Flush(); }

protected:
    void Start(ExchangeId id, const HttpRequest& request) override {
        requests.push_back(request);
        _exchanges[id] = _inner.Send(request, [this, id](HttpResponse response) {
            answers.push_back(response);
            _exchanges.erase(id);
            Complete(id, std::move(response));
        });
    }
    void Abort(ExchangeId id) override { _exchanges.erase(id); }
    void Advance() override { _inner.Poll(); }

private:
    CurlHttpClient _inner;
    std::map<ExchangeId, HttpExchange> _exchanges;
};

class LogSecrecyTest : public test::OnlineGameFixture {
protected:
    ~LogSecrecyTest() override { host.reset(); }  // before the network it uses

    // The bodies a path of the devserver received, as it took them.
    std::vector<std::string> Received(const std::string& path) {
        auto answer = backend->server->Https()->Get("/__received?path=" + path);
        EXPECT_TRUE(answer && answer->status == 200);
        return Json::parse(answer->body)["data"].get<std::vector<std::string>>();
    }
    Node& Tile(int id) {
        auto& panel = *host->World().Find<Transfer>()->newObj->GetBehaviour<TransferContainer>();
        for (Node* grid : {panel.gmMyRedEnvelopeGridLayoutGroup, panel.gmMyIngotsGridLayoutGroup}) {
            if (Node* tile = grid->Find("item" + std::to_string(id))) return *tile;
        }
        throw std::runtime_error("no tile for option " + std::to_string(id));
    }

    std::unique_ptr<RecordingHttp> recording;
    std::vector<std::string> dumps;
    void Looked(const Json& dump) override { dumps.push_back(dump.dump()); }
};

// Where a secret was found, for the failure message.
std::string Around(const std::string& text, size_t at) {
    size_t from = at > 60 ? at - 60 : 0;
    return text.substr(from, 200);
}

TEST_F(LogSecrecyTest, NoKeyTokenOrSealedBodyReachesAnyLogOfAWholeSession) {
    // A new player on the phone who has merged five times: the sixth merge on asks the backend
    // for rewards, the fifteenth brings a rewarded video.
    Prefs prefs = WithCoins(0, WithBoard({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    prefs.erase("_weChatOpenId");
    prefs["_current_level"] = 6;
    prefs["_SynthesisTimes"] = 5;
    HeadlessOptions o = OnlineOptions(prefs);
    recording = std::make_unique<RecordingHttp>(HttpSettingsOf(o.settings));
    o.http = recording.get();
    host = std::make_unique<HeadlessHost>(o);
    host->Start();
    host->Frames(2);
    Tap("Login.gmButtonSelect");
    Tap("Login.gmButtonWeChatLogin");
    ASSERT_TRUE(host->Settle(10));
    for (int i = 0; i < 600 && (!host->Visible(GetHome().GetNode()) || Board().Slots().empty());
         ++i)
        host->Frames(1);
    ASSERT_TRUE(host->Visible(GetHome().GetNode()));
    ASSERT_FALSE(Board().Slots().empty());
    host->Advance(1.5);  // past the first balance sync
    Settle();

    int videos = 0;
    for (int merge = 6; merge <= 15; ++merge) {
        SCOPED_TRACE(merge);
        MergeTwoOnes();
        if (Front() == "DialogReward2") {
            ++videos;
            Tap("DialogReward2.gmButtonReceiver");
        }
        ASSERT_FALSE(Front().has_value());
        host->Advance(1.0);
        Settle();
    }
    EXPECT_EQ(videos, 1);
    ASSERT_EQ(Received("biz/reward").size(), 4u) << "the 6th, 9th, 12th and 15th merges";

    // A withdrawal of 1 yuan from the ingots, which another video paid for.
    std::string user = Data().getUserId().value_or("");
    auto https = backend->server->Https();
    ASSERT_FALSE(test::Post(*https, "/sim-sdk/video-income",
                            test::Sealed({{"userId", user},
                                          {"CurrentIncome", "2"},
                                          {"timestamp", test::NowMs()},
                                          {"nonce", "n"}}))
                     .empty());
    host->Advance(6.0);  // the next balance sync
    Settle();
    Tap("Home.gmButtonIngotsTransfer");
    ASSERT_TRUE(host->Settle(10));
    ASSERT_EQ(Front(), "Transfer");
    host->Tap(Tile(101));
    Tap("Transfer.gmButtonTransfer");
    ASSERT_TRUE(host->Settle(10));
    ASSERT_EQ(Front(), "DialogTransferSuccess");
    (void)Dump();

    // The secrets of the session: the key; every token the game sent (the reward tokens, the
    // WeChat access token in its query) with the bodies that held them; every sealed body and
    // answer, the game's and the simulated SDK's.
    std::set<std::string> tokens = {test::kDevKey};
    std::set<std::string> sealed;
    auto look = [&](const std::string& body, bool signIn) {
        Json json = Json::parse(body, nullptr, false);
        if (!json.is_object()) return;
        if (json.contains("token")) {
            tokens.insert(json["token"].get<std::string>());
            tokens.insert(body);
        }
        for (const char* member : {"param", "data"}) {
            if (json.contains(member) && json[member].is_string() && !signIn) {
                sealed.insert(json[member].get<std::string>());
                sealed.insert(body);
            }
        }
    };
    size_t accessTokens = 0;
    for (const HttpRequest& request : recording->requests) {
        bool signIn = request.url.find("getSgSignLog") != std::string::npos ||
                      request.url.find("getSigninReward") != std::string::npos;
        look(request.body, signIn);
        const std::string query = "access_token=";
        if (size_t at = request.url.find(query); at != std::string::npos) {
            at += query.size();
            tokens.insert(request.url.substr(at, request.url.find('&', at) - at));
            ++accessTokens;
        }
    }
    for (const HttpResponse& answer : recording->answers)
        look(answer.body, false);
    for (const char* path : {"sim-sdk/wechat-auth", "sim-sdk/video-income", "sim-sdk/transfer"}) {
        std::vector<std::string> bodies = Received(path);
        EXPECT_FALSE(bodies.empty()) << path << " was never asked";
        for (const std::string& body : bodies)
            look(body, false);
    }
    EXPECT_EQ(accessTokens, 1u) << "the login asked WeChat for the profile";
    EXPECT_GE(tokens.size(), 1u + 2 * 8) << "the key, and 8 token-bearing requests with theirs";
    EXPECT_GE(sealed.size(), 10u);

    std::string gameLog;
    for (const std::string& line : host->GetLog().Lines())
        gameLog += line + "\n";
    ASSERT_NE(gameLog.find("reward data:"), std::string::npos) << "the rewards were logged";
    std::string devserverLog = backend->server->Log();
    ASSERT_NE(devserverLog.find("/biz/reward 200"), std::string::npos);
    std::string driverDumps;
    for (const std::string& dump : dumps)
        driverDumps += dump + "\n";
    struct Log {
        const char* name;
        const std::string& text;
        bool checkSealed;  // the dumps show the requests the game sent, tokens masked
    };
    for (const Log& log :
         {Log{"the game's log", gameLog, true}, Log{"the devserver's log", devserverLog, true},
          Log{"the driver's dumps", driverDumps, false}}) {
        for (const std::string& secret : tokens) {
            size_t at = log.text.find(secret);
            EXPECT_EQ(at, std::string::npos)
                << log.name << " holds a secret: " << Around(log.text, at);
        }
        if (!log.checkSealed) continue;
        for (const std::string& body : sealed) {
            size_t at = log.text.find(body);
            EXPECT_EQ(at, std::string::npos)
                << log.name << " holds a sealed text: " << Around(log.text, at);
        }
    }
}

}  // namespace
}  // namespace pomora
