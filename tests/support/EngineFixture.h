#pragma once

// An engine on a virtual clock with recording audio and a readable log, for tests of the
// platform and of single controllers.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/FixedStep.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "support/TestPaths.h"

namespace pomora::test {

class EngineFixture : public ::testing::Test {
protected:
    explicit EngineFixture(std::filesystem::path assets = AssetsDir())
        : resources(std::move(assets)),
          engine(EngineServices{&clock, &resources, &log, &random, &audio}) {}

    // Frames of 1/60 s.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Tick(step.Next());
    }
    // Runs frames of 1/60 s until at least `seconds` more have passed.
    void Advance(double seconds) {
        int64_t target = step.Elapsed() + std::llround(seconds * 1e6);
        while (step.Elapsed() < target)
            engine.Tick(step.Next());
    }

    VirtualClock clock{1'700'000'000'000, 8 * 60};
    Resources resources;
    Log log;
    Random random{1};
    RecordingAudio audio;
    Engine engine;
    FixedStep step;
};

// A behaviour with nothing of its own: something to own timers and routines in tests.
class Probe : public Behaviour {
public:
    static constexpr std::string_view kTypeName = "Probe";
    std::string_view TypeName() const override { return kTypeName; }
};

// A started scene holding one node with a Probe.
class ProbeFixture : public EngineFixture {
protected:
    ProbeFixture() {
        node = &engine.GetScene().Root().AddChild(engine.GetScene().CreateNode("probe"));
        probe = static_cast<Probe*>(&node->AddBehaviour(std::make_unique<Probe>()));
        engine.GetScene().Start();
    }
    Node* node = nullptr;
    Probe* probe = nullptr;
};

}  // namespace pomora::test
