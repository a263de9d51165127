/*
 * Checks colour parsing and printing, and that a 2D transform's inverse brings a point back to
 * where it started within rounding error.
 */
#include <gtest/gtest.h>

#include "platform/Math.h"

namespace pomora {
namespace {

TEST(Color, ParsesHexAndNamesAndRefusesTheRest) {
    EXPECT_EQ(Color::Parse("#ffffff"), Color::White());
    // Hex prints in lower case, and full opacity is left out: only the colour with alpha 80 prints
    // eight digits.
    EXPECT_EQ(Color::Parse("#B67D2E")->ToHex(), "#b67d2e");
    EXPECT_EQ(Color::Parse("#ff000080")->ToHex(), "#ff000080");
    EXPECT_EQ(Color::Parse("red"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(Color::Parse("RED"), (Color{1, 0, 0, 1}));
    for (const char* bad : {"", "#", "#fff", "#gggggg", "#1234567", "reddish"}) {
        EXPECT_FALSE(Color::Parse(bad).has_value()) << bad;
    }
}

TEST(Affine2D, InverseUndoesRotationScaleAndTranslation) {
    Affine2D m = Affine2D::Translate(100, 50) * Affine2D::RotateDegrees(30) * Affine2D::Scale(2, 3);
    Vec2 p{7, -4};
    Vec2 back = m.Inverse()->Apply(m.Apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
    // A zero scale flattens x, so no inverse exists and the result is empty.
    EXPECT_FALSE(Affine2D::Scale(0, 1).Inverse().has_value());
}

}  // namespace
}  // namespace pomora
