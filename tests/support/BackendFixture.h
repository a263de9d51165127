#pragma once

// The game's context against the real devserver on loopback ports, through the real HTTP
// client: HTTPS checked against the devserver's own CA, the payload key in a file, the fault
// mode on. The game's clock is virtual, so the devserver takes any timestamp.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/CurlHttpClient.h"
#include "sdk/Result.h"
#include "support/DevServer.h"
#include "support/StateFixture.h"
#include "support/TempDir.h"

namespace pomora::test {

class BackendFixture : public ::testing::Test {
protected:
    BackendFixture()
        : server(StartServer(dir)),
          curl(CurlHttpSettings{server->Ready()["ca_file"].get<std::string>()}),
          resources(AssetsDir()),
          engine(EngineServices{&clock, &resources, &log, &random, &audio, &curl}) {
        settings.backendUrl = server->Ready()["https_url"].get<std::string>();
        settings.weChatOrigin = server->Ready()["wechat_origin"].get<std::string>();
        settings.caFile = server->Ready()["ca_file"].get<std::string>();
        settings.payloadKey = kDevKey;
        settings.dataDir = dir / "device";
        std::filesystem::create_directory(*settings.dataDir);
        context = std::make_unique<GameContext>(engine, memory, settings);
        Node& node = engine.GetScene().Root().AddChild(engine.GetScene().CreateNode("owner"));
        owner = static_cast<Probe*>(&node.AddBehaviour(std::make_unique<Probe>()));
        engine.GetScene().Start();
    }
    ~BackendFixture() override { context.reset(); }

    static std::unique_ptr<DevServer> StartServer(const TempDir& dir) {
        WriteKeyFile(dir / "key", kDevKey);
        std::filesystem::create_directory(dir / "server");
        return std::make_unique<DevServer>(
            dir / "server", dir / "key",
            std::vector<std::string>{"--faults", "--token-window-s", "0", "--seed", "7"},
            dir.Path());
    }

    // Runs frames until `done` holds (real time passes for the real network), at most 10 s.
    bool RunUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine.Tick(step.Next());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Starts an operation on the owner and waits for its one callback.
    Result Await(const std::function<Routine(std::function<void(const Result&)>)>& op) {
        std::optional<Result> result;
        owner->StartRoutine(op([&result](const Result& r) { result = r; }));
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); })) << "no callback";
        return result.value_or(Result(std::make_shared<const AppException>(0, "no callback")));
    }
    // Damages the next `count` answers of `path` (a devserver fault: see docs/devserver.md).
    void Fault(const std::string& path, Json fault, int count = 1) {
        fault["path"] = path;
        fault["count"] = count;
        auto client = server->Https();
        auto answer = client->Post("/__faults", fault.dump(), "application/json");
        ASSERT_TRUE(answer && answer->status == 200) << "the devserver took no fault";
    }

    TempDir dir;
    std::unique_ptr<DevServer> server;
    CurlHttpClient curl;
    VirtualClock clock{kMarch8Noon, 8 * 60};
    Resources resources;
    Log log;
    Random random{3};
    RecordingAudio audio;
    Engine engine;
    FixedStep step;
    GameSettings settings;
    PreferenceStore memory;
    std::unique_ptr<GameContext> context;
    Probe* owner = nullptr;
};

}  // namespace pomora::test
