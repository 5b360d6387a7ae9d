/*
 * Runs two rectangle-fitting functions over one table and expects both to give the same largest
 * whole-number rectangle of the wanted ratio, centred in the outer one.
 */
#include "Frameworks/VeskFoundation/VFGeometry.h"

#include <gtest/gtest.h>

struct GeometryCase {
    QRectF rect;
    QSizeF ratio;
    QRect expected;
};

class VFGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(VFGeometryTest, LargestCentredIntegralRect) {
    const GeometryCase& c = GetParam();
    EXPECT_EQ(VFLargestCenteredIntegralRectInRectWithAspectRatioAsSize(c.rect, c.ratio), c.expected);
    EXPECT_EQ(VFCenterAndFitIntegralRectInRectWithSameAspectRatioAsSize(c.rect, c.ratio), c.expected);
}

// Sizes and origins round down. In the wide case 200 / 1.3 is 153.8, so the width is 153, and (400
// - 153) / 2 is 123.5, so x is 123. A ratio with no width gives an empty rectangle at the centre.
INSTANTIATE_TEST_SUITE_P(
    Cases, VFGeometryTest,
    ::testing::Values(GeometryCase{{0, 0, 256, 256}, {1.0, 1.3}, {30, 0, 196, 256}},   // square: full height
                      GeometryCase{{0, 0, 400, 200}, {1.0, 1.3}, {123, 0, 153, 200}},  // wide
                      GeometryCase{{0, 0, 100, 400}, {1.0, 1.3}, {0, 135, 100, 130}},  // tall: full width
                      GeometryCase{{10, 20, 100, 100}, {200, 100}, {10, 45, 100, 50}}, // offset origin, scaled down
                      GeometryCase{{0, 0, 196, 256}, {200, 260}, {0, 1, 196, 254}},    // scaled down to fit
                      GeometryCase{{0, 0, 100, 100}, {0, 10}, {50, 50, 0, 0}}));       // degenerate ratio
