// The parts of the picture to paint again: they cover everything added, in few rectangles.

#include <gtest/gtest.h>

#include "render/DirtyRegion.h"

namespace pomora {
namespace {

bool Covers(const DirtyRegion& region, const PixelRect& r) {
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
            bool in = false;
            for (const PixelRect& part : region.Rects())
                in = in || !Intersect(part, {x, y, 1, 1}).Empty();
            if (!in) return false;
        }
    }
    return true;
}

TEST(DirtyRegion, FarApartPartsStaySeparateAndOverlappingOnesMerge) {
    DirtyRegion region;
    region.Add({0, 0, 20, 20});
    region.Add({500, 900, 20, 20});  // a coin at the other end of the screen
    EXPECT_EQ(region.Rects().size(), 2u);
    EXPECT_EQ(region.Area(), 800);
    region.Add({10, 10, 20, 20});  // overlaps the first
    ASSERT_EQ(region.Rects().size(), 2u);
    EXPECT_TRUE(Covers(region, {0, 0, 30, 30}));
    EXPECT_TRUE(Covers(region, {500, 900, 20, 20}));
    region.Add({0, 0, 0, 10});  // empty
    EXPECT_EQ(region.Rects().size(), 2u);
}

TEST(DirtyRegion, AMergeThatJoinsAThirdGoesOnAndManyPartsBecomeOne) {
    DirtyRegion region;
    region.Add({0, 0, 10, 10});
    region.Add({300, 300, 10, 10});
    ASSERT_EQ(region.Rects().size(), 2u);
    region.Add({5, 5, 300, 300});  // reaches both
    ASSERT_EQ(region.Rects().size(), 1u);
    EXPECT_EQ(region.Rects()[0], (PixelRect{0, 0, 310, 310}));

    // Close neighbours cost less as one pass than as two.
    DirtyRegion near;
    near.Add({0, 0, 10, 10});
    near.Add({30, 0, 10, 10});
    EXPECT_EQ(near.Rects().size(), 1u);

    DirtyRegion many(4);
    for (int i = 0; i < 5; ++i)
        many.Add({i * 300, i * 300, 10, 10});
    ASSERT_EQ(many.Rects().size(), 1u);
    EXPECT_EQ(many.Rects()[0], (PixelRect{0, 0, 1210, 1210}));
}

TEST(DirtyRegion, ClippingKeepsOnlyWhatIsOnTheScreen) {
    DirtyRegion region;
    region.Add({-50, -50, 100, 100});
    region.Add({-4000, 10, 100, 100});  // a hidden page's corner
    region.Clip({0, 0, 750, 1334});
    ASSERT_EQ(region.Rects().size(), 1u);
    EXPECT_EQ(region.Rects()[0], (PixelRect{0, 0, 50, 50}));
}

}  // namespace
}  // namespace pomora
