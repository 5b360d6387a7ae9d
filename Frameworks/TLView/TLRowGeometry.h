#pragma once

#include <cstddef>
#include <vector>

// Heights of the visible rows with prefix sums (a Fenwick tree): a row's top, the row at a y and a height change
// each cost O(log n), so scrolling and measuring touch only the rows on screen.
class TLRowGeometry {
public:
    // Every row at the same height (an estimate until measured).
    void reset(int count, double height);
    void reset(std::vector<double> heights);
    int count() const { return int(m_heights.size()); }
    double height(int row) const { return m_heights[std::size_t(row)]; }
    void setHeight(int row, double height);
    // Sum of the heights of the rows before `row` (row == count gives the total).
    double top(int row) const;
    double totalHeight() const { return m_total; }
    // The row whose span holds y; -1 above the first, count() - 1 below the last is clamped by the caller.
    int rowAtY(double y) const;

private:
    std::vector<double> m_heights;
    std::vector<double> m_tree; // 1-based Fenwick tree
    double m_total = 0;
};
