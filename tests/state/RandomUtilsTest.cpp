#include <gtest/gtest.h>

#include "platform/Random.h"
#include "state/GameServices.h"
#include "state/RandomUtils.h"

namespace pomora {
namespace {

TEST(RandomUtils, DrawsFromTheInstalledGenerator) {
    Random installed{42};
    GameServices::Install({.random = &installed});
    EXPECT_EQ(&RandomUtils::Random(), &installed);

    Random same{42};
    for (int i = 0; i < 200; ++i) {
        int32_t drawn = RandomUtils::Random().Next(3, 7);
        EXPECT_EQ(drawn, same.Next(3, 7));
        EXPECT_GE(drawn, 3);
        EXPECT_LT(drawn, 7);  // the upper bound is never drawn
    }
    GameServices::Uninstall();
    EXPECT_THROW(RandomUtils::Random(), std::logic_error);
}

}  // namespace
}  // namespace pomora
