// The game context holds a fixed list of services: created in one order, destroyed in the
// reverse, and never made by asking for one.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "state/CommonData.h"
#include "support/StateFixture.h"

namespace pomora {
namespace {

using GameContextTest = test::StateFixture;

// Plain state of a run, told where to write that it went.
struct Older {
    explicit Older(std::vector<std::string>& gone) : _gone(gone) {}
    ~Older() { _gone.push_back("older"); }
    std::vector<std::string>& _gone;
};

// A service that uses the older one while it is made and while it goes.
struct Newer {
    Newer(GameContext::Key, GameContext& context, std::vector<std::string>& gone)
        : _context(context), _gone(gone) {
        (void)context.Get<Older>();
    }
    ~Newer() { _gone.push_back(_context.Has<Older>() ? "newer, older still there" : "newer"); }
    GameContext& _context;
    std::vector<std::string>& _gone;
};

struct Unlisted {};

TEST_F(GameContextTest, ServicesGoNewestFirstWhileTheOlderOnesStillStand) {
    context.reset();
    std::vector<std::string> gone;
    {
        GameContext bare(engine, memory, settings);
        bare.Create<Older>(gone);
        bare.Create<Newer>(gone);
    }
    EXPECT_EQ(gone, (std::vector<std::string>{"newer, older still there", "older"}));
}

TEST_F(GameContextTest, AskingForWhatItDoesNotHoldIsAnErrorNamingTheTypeAndMakesNothing) {
    try {
        (void)context->Get<Unlisted>();
        ADD_FAILURE() << "an unlisted type was made";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("pomora::(anonymous namespace)::Unlisted"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(context->Has<Unlisted>());

    // The list ran once; a second CommonData would be a second player's state.
    CommonData* before = &Data();
    try {
        context->Create<CommonData>();
        ADD_FAILURE() << "a second CommonData was made";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("pomora::CommonData"), std::string::npos) << e.what();
    }
    EXPECT_EQ(&Data(), before);

    context.reset();
    EXPECT_THROW(CommonData::GetInstance(), std::logic_error) << "nothing outlives the run";
}

}  // namespace
}  // namespace pomora
