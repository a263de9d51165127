#pragma once

// The game's context over a memory store (or one the test opens), the real shipped tables and
// a virtual clock at UTC+8: a fresh context, and so fresh services, for every test.

#include <gtest/gtest.h>

#include <memory>

#include "app/GameWorld.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/FixedStep.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "state/CommonData.h"
#include "state/GameContext.h"
#include "state/GameSettings.h"
#include "support/EngineFixture.h"
#include "support/ScriptedHttp.h"
#include "support/TestPaths.h"

namespace pomora::test {

// 2024-03-08 12:00 at UTC+8.
inline constexpr int64_t kMarch8Noon = 1'709'870'400'000;

// A context without a world, holding the run's services as a world creates them.
inline std::unique_ptr<GameContext> MakeContext(Engine& engine, PreferenceStore& store,
                                                const GameSettings& settings) {
    auto context = std::make_unique<GameContext>(engine, store, settings);
    CreateGameServices(*context);
    return context;
}

class StateFixture : public ::testing::Test {
protected:
    StateFixture()
        : resources(AssetsDir()),
          engine(EngineServices{&clock, &resources, &log, &random, &audio, &http}) {
        context = MakeContext(engine, *store, settings);
    }
    ~StateFixture() override { context.reset(); }

    // A new run of the game over `next` (and, if given, other settings).
    void Restart(PreferenceStore& next, std::optional<GameSettings> with = std::nullopt) {
        context.reset();
        store = &next;
        if (with) settings = *with;
        context = MakeContext(engine, *store, settings);
    }
    CommonData& Data() { return CommonData::GetInstance(); }
    // Frames of 1/60 s, for what waits on the frame loop (routines, answers, hand-offs).
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Tick(step.Next());
    }
    // A started behaviour to own routines and listeners.
    Probe& Owner() {
        if (_owner == nullptr) {
            Node& node = engine.GetScene().Root().AddChild(engine.GetScene().CreateNode("owner"));
            _owner = static_cast<Probe*>(&node.AddBehaviour(std::make_unique<Probe>()));
            engine.GetScene().Start();
        }
        return *_owner;
    }

    VirtualClock clock{kMarch8Noon, 8 * 60};
    Resources resources;
    Log log;
    Random random{7};
    RecordingAudio audio;
    ScriptedHttp http;  // no backend unless a test scripts one
    Engine engine;
    FixedStep step;
    GameSettings settings;
    PreferenceStore memory;
    PreferenceStore* store = &memory;
    std::unique_ptr<GameContext> context;

private:
    Probe* _owner = nullptr;
};

}  // namespace pomora::test
