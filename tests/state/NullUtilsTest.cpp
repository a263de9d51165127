/*
 * Checks that IsNull tells whether a pointer, smart pointer, std::function or optional is empty,
 * so a zero held inside one still counts as present.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "state/NullUtils.h"

namespace pomora {
namespace {

TEST(NullUtils, NullMeansNoObjectNotAFalsyValue) {
    int value = 0;
    int* none = nullptr;
    EXPECT_TRUE(NullUtils::IsNull(none));
    EXPECT_FALSE(NullUtils::IsNull(&value));
    EXPECT_TRUE(NullUtils::IsNull(std::shared_ptr<int>()));
    EXPECT_FALSE(NullUtils::IsNull(std::make_unique<int>(0)));
    EXPECT_TRUE(NullUtils::IsNull(std::function<void()>()));
    EXPECT_TRUE(NullUtils::IsNull(std::optional<int>()));
    EXPECT_FALSE(NullUtils::IsNull(std::optional<int>(0)));
    // An engaged optional that holds a null pointer is itself not null.
    EXPECT_FALSE(NullUtils::IsNull(std::optional<int*>(nullptr)));
    // Evaluated by the compiler, so IsNull has to stay constexpr for an optional.
    static_assert(NullUtils::IsNull(std::optional<double>()));
}

}  // namespace
}  // namespace pomora
