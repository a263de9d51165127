/*
 * Lets a test start a routine on a probe and drives engine frames until its callback arrives. The
 * constructor points the settings at the local backend, makes the context, then starts a scene
 * whose added node carries the probe. Await starts an operation and relies on RunUntil, which
 * advances game time by fixed steps while the network runs in real time.
 */
#pragma once

// The game's context (no scene) against the real devserver, through the real HTTP client.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/CurlHttpClient.h"
#include "sdk/Result.h"
#include "support/DevServer.h"
#include "support/LocalBackend.h"
#include "support/StateFixture.h"
#include "support/TempDir.h"

namespace pomora::test {

class BackendFixture : public ::testing::Test {
protected:
    // The initialisers follow declaration order: curl reads the CA file of a backend already
    // built, and the engine receives the addresses of services declared before it.
    BackendFixture()
        : curl(CurlHttpSettings{backend.CaFile()}),
          resources(AssetsDir()),
          engine(EngineServices{&clock, &resources, &log, &random, &audio, &curl}) {
        backend.Apply(settings);
        settings.dataDir = backend.dir / "device";
        std::filesystem::create_directory(*settings.dataDir);
        context = MakeContext(engine, memory, settings);
        Node& node = engine.GetScene().Root().AddChild(engine.GetScene().CreateNode("owner"));
        owner = static_cast<Probe*>(&node.AddBehaviour(std::make_unique<Probe>()));
        engine.GetScene().Start();
    }
    // The context goes first, while the engine, store and settings it was made from still exist.
    ~BackendFixture() override { context.reset(); }

    // Runs frames until `done` holds (real time passes for the real network), at most 10 s.
    bool RunUntil(const std::function<bool()>& done) {
        // The limit is measured on the real clock, because the virtual one moves with the frames.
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
        // On a timeout this records a failure and carries on, so the caller gets a Result holding
        // an exception with code 0 instead of an empty optional.
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); })) << "no callback";
        return result.value_or(Result(std::make_shared<const AppException>(0, "no callback")));
    }
    void Fault(const std::string& path, Json fault, int count = 1) {
        backend.Fault(path, std::move(fault), count);
    }

    LocalBackend backend;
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
