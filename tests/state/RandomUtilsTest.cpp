/*
 * Checks that RandomUtils hands out the generator of the running context and throws once that
 * context is gone.
 */
#include <gtest/gtest.h>

#include "state/RandomUtils.h"
#include "support/StateFixture.h"

namespace pomora {
namespace {

using RandomUtilsTest = test::StateFixture;

TEST_F(RandomUtilsTest, DrawsFromTheRunningGamesGenerator) {
    EXPECT_EQ(&RandomUtils::Random(), &random);

    // The draws agree only while the fixture's generator starts from the same seed and nothing has
    // drawn from it earlier.
    Random same{7};
    for (int i = 0; i < 200; ++i) {
        int32_t drawn = RandomUtils::Random().Next(3, 7);
        EXPECT_EQ(drawn, same.Next(3, 7));
        EXPECT_GE(drawn, 3);
        EXPECT_LT(drawn, 7);  // the upper bound is never drawn
    }
    context.reset();
    EXPECT_THROW(RandomUtils::Random(), std::logic_error);
}

}  // namespace
}  // namespace pomora
