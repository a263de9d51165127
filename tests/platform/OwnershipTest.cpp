#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "platform/Behaviour.h"
#include "platform/Signal.h"
#include "platform/Tween.h"
#include "support/EngineFixture.h"

namespace pomora {
namespace {

Signal<int> gSignal;

// Every way a callback can arrive later than the call that asked for it, each owned by the
// probe: while the probe lives the callback runs; once it is gone the same arrival does
// nothing.
enum class Late { Post, TweenCompletion, OtherThread, SignalEmission };
constexpr Late kLate[] = {Late::Post, Late::TweenCompletion, Late::OtherThread,
                          Late::SignalEmission};

class OwnershipTest : public test::ProbeFixture {
protected:
    // Asks for a late callback that sets `ran`; returns what makes it arrive.
    std::function<void()> Ask(Late kind, bool& ran) {
        switch (kind) {
            case Late::Post:
                probe->Post([&ran] { ran = true; });
                return [this] { Frames(1); };
            case Late::TweenCompletion: {
                Node& moved = engine.GetScene().Root().AddChild(engine.GetScene().CreateNode("m"));
                probe->CreateTween().AppendMove(moved, {10, 10, 0}, 0.5f).OnComplete([&ran] {
                    ran = true;
                });
                return [this] { Advance(1.0); };
            }
            case Late::OtherThread: {
                LifeWatch watch = probe->Watch();  // taken on the main loop
                return [this, watch, &ran] {
                    Dispatcher& dispatcher = engine.GetDispatcher();
                    std::thread([&dispatcher, watch, &ran] {
                        dispatcher.Enqueue(watch, [&ran] { ran = true; });
                    }).join();
                    Frames(1);
                };
            }
            case Late::SignalEmission:
                gSignal.Connect(probe->Watch(), [&ran](int) { ran = true; });
                return [] { gSignal.Emit(1); };
        }
        return {};
    }
    // Destroys the probe between two frames, before anything it asked for has arrived.
    void Kill() {
        engine.GetScene().Destroy(*node);
        engine.GetScene().FlushDestroyed();
        ASSERT_TRUE(engine.GetScene().FindBehaviours<test::Probe>().empty());
    }
};

TEST_F(OwnershipTest, ALateCallbackRunsWhileItsOwnerLivesAndNeverAfter) {
    for (Late kind : kLate) {
        SCOPED_TRACE(static_cast<int>(kind));
        bool ran = false;
        Ask(kind, ran)();
        EXPECT_TRUE(ran) << "while the owner lives";
    }
    bool ran[std::size(kLate)] = {};
    std::function<void()> arrive[std::size(kLate)];
    for (size_t i = 0; i < std::size(kLate); ++i)
        arrive[i] = Ask(kLate[i], ran[i]);
    Kill();
    for (size_t i = 0; i < std::size(kLate); ++i) {
        SCOPED_TRACE(static_cast<int>(kLate[i]));
        arrive[i]();
        EXPECT_FALSE(ran[i]) << "after the owner went";
    }
    EXPECT_FALSE(gSignal.Connected());
}

TEST(Lifetime, ACopyHasALifeOfItsOwn) {
    auto original = std::make_unique<Lifetime>();
    Lifetime copy = *original;
    LifeWatch watchOriginal = original->Watch();
    LifeWatch watchCopy = copy.Watch();
    original.reset();
    EXPECT_FALSE(watchOriginal.Alive());
    EXPECT_TRUE(watchCopy.Alive());
    EXPECT_FALSE(LifeWatch{}.Alive());
}

}  // namespace
}  // namespace pomora
