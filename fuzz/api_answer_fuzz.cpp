// Every answer of the backend (and of WeChat's user information) as the client takes it: for
// each request kind, the input becomes the answer's body as it comes (plain), its sealed data
// under the payload key, a report's data, or the body of another status. Each request's callback
// runs exactly once, with data or an error, whatever the answer holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "FuzzGame.h"
#include "FuzzHttp.h"
#include "FuzzOwner.h"
#include "app/GameWorld.h"
#include "net/AESUtils.h"
#include "net/Api.h"
#include "net/BalanceSync.h"
#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/FixedStep.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "state/GameContext.h"
#include "state/GameSettings.h"

namespace {

using namespace pomora;

using fuzz::Owner;

HttpResponse gAnswer;

struct Client {
    Client()
        : resources(POMORA_ASSETS_DIR),
          engine(EngineServices{&clock, &resources, &log, &random, &audio, &http}) {
        settings.sdk = SdkKind::Editor;
        context = std::make_unique<GameContext>(engine, store, settings);
        CreateGameServices(*context);
        Node& node = engine.GetScene().Root().AddChild(engine.GetScene().CreateNode("owner"));
        owner = static_cast<Owner*>(&node.AddBehaviour(std::make_unique<Owner>()));
        engine.GetScene().Start();
    }

    VirtualClock clock{1'709'870'400'000, 8 * 60};
    Resources resources;
    Log log;
    Random random{1};
    RecordingAudio audio;
    fuzz::FuzzHttp http{[](const HttpRequest&) { return gAnswer; }};
    Engine engine;
    FixedStep step;
    GameSettings settings;
    PreferenceStore store;
    std::unique_ptr<GameContext> context;
    Owner* owner = nullptr;
};

using Request = std::function<Routine(Api&, Api::Action)>;
const Request kRequests[] = {
    [](Api& api, Api::Action a) { return api.SyncIncome(std::move(a)); },
    [](Api& api, Api::Action a) { return api.GetTransferRecord(std::move(a)); },
    [](Api& api, Api::Action a) { return api.getSgSignLog(std::move(a)); },
    [](Api& api, Api::Action a) { return api.getSgSignLog(std::move(a), "3"); },
    [](Api& api, Api::Action a) { return api.RewardExplainShuiguo(std::move(a)); },
    [](Api& api, Api::Action a) { return api.report(std::move(a)); },
    [](Api& api, Api::Action a) { return api.reward(std::move(a)); },
    [](Api& api, Api::Action a) { return api.Registered(R"({"code":"c"})", std::move(a)); },
    [](Api& api, Api::Action a) { return api.GetUserInfo(std::move(a)); },
    [](Api& api, Api::Action a) { return api.GetUserWeChatInfo("t", "o", std::move(a)); },
};
constexpr size_t kRequestCount = sizeof kRequests / sizeof kRequests[0];

HttpResponse AnswerOf(uint8_t form, const std::string& text) {
    switch (form % 4) {
        case 0:
            return {200, text, {}};
        case 1: {
            // Sealed under the key, as the backend seals its data.
            Json body = Json::object();
            body["code"] = 0;
            body["data"] = AESUtils::Encrypt(text, "pomora-dev-key!!");
            return {200, body.dump(), {}};
        }
        case 2: {
            // A report's data: the input as JSON where it is JSON, else as a text.
            Json body = Json::object();
            body["code"] = "0";
            Json data = JsonUtils::TryParse(text);
            body["data"] = data.is_discarded() ? Json(text) : std::move(data);
            return {200, body.dump(-1, ' ', false, Json::error_handler_t::replace), {}};
        }
        default: {
            static const int kStatus[] = {0, 204, 301, 401, 404, 500, 502, 200};
            return {kStatus[(form >> 2) % 8], text, "fuzz"};
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    pomora::fuzz::GameTargetFlags(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Client client;
    if (size < 2) return 0;
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    gAnswer = AnswerOf(data[1], text);
    int calls = 0;
    std::optional<Result> heard;
    client.owner->StartRoutine(
        kRequests[data[0] % kRequestCount](Api::GetInstance(), [&](const Result& r) {
            ++calls;
            heard = r;
        }));
    for (int i = 0; i < 3; ++i)
        client.engine.Tick(client.step.Next());
    if (calls != 1) std::abort();
    // The balances read the sync's data as the home screen does.
    if (data[0] % kRequestCount == 0 && !heard->Exception())
        (void)Balances::FromData(heard->DataString());
    client.log.Clear();
    return 0;
}
