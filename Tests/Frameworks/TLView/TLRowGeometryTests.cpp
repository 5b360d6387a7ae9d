/*
 * Checks row tops, total height and y-to-row lookup against plain sums of the heights, including
 * after one height is changed. The tests fill a geometry through reset and then query it; one
 * compares a thousand rows with a running sum.
 */
#include "Frameworks/TLView/TLRowGeometry.h"

#include <gtest/gtest.h>

#include <numeric>

TEST(TLRowGeometry, PrefixSumsFollowHeightChanges) {
    TLRowGeometry geometry;
    geometry.reset({10, 20, 30, 40, 50});
    EXPECT_EQ(geometry.top(0), 0);
    EXPECT_EQ(geometry.top(3), 60);
    EXPECT_EQ(geometry.totalHeight(), 150);
    geometry.setHeight(1, 5);
    EXPECT_EQ(geometry.top(2), 15);
    // The index one past the last row is allowed and gives the bottom edge: 10 + 5 + 30 + 40 + 50
    // = 135.
    EXPECT_EQ(geometry.top(5), 135);
    EXPECT_EQ(geometry.totalHeight(), 135);
}

TEST(TLRowGeometry, RowAtYFindsTheRowSpanningIt) {
    TLRowGeometry geometry;
    geometry.reset({10, 20, 30});
    struct Case {
        double y;
        int row;
    };
    // A shared edge belongs to the lower row, so y 10 is row 1. Above the top gives -1; from the
    // bottom edge at 60 onwards the row count, 3, comes back.
    for (const Case& c : {Case{-1, -1}, Case{0, 0}, Case{9.9, 0}, Case{10, 1}, Case{29.9, 1}, Case{30, 2}, Case{59, 2},
                          Case{60, 3}, Case{500, 3}})
        EXPECT_EQ(geometry.rowAtY(c.y), c.row) << c.y;
}

TEST(TLRowGeometry, AgreesWithALinearScanOnManyRows) {
    std::vector<double> heights;
    for (int i = 0; i < 1000; ++i)
        heights.push_back(10 + (i * 7) % 13);
    TLRowGeometry geometry;
    geometry.reset(heights);
    geometry.setHeight(500, 99);
    heights[500] = 99;
    double top = 0;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_DOUBLE_EQ(geometry.top(i), top) << i;
        ASSERT_EQ(geometry.rowAtY(top + 0.5), i);
        top += heights[size_t(i)];
    }
}

TEST(TLRowGeometry, EmptyHasNoRows) {
    TLRowGeometry geometry;
    geometry.reset(0, 10);
    EXPECT_EQ(geometry.rowAtY(5), -1);
    EXPECT_EQ(geometry.totalHeight(), 0);
}
