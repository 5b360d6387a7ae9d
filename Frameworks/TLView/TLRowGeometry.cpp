/*
 * Keeps row heights in a Fenwick tree, so changing a height, finding a row's top and finding the
 * row at a position each take logarithmic time. Entry i sums the rows ending at i, as many as its
 * lowest set bit: four rows of 20 give 20, 40, 20, 80. A reset rebuilds everything. Heights must
 * not be negative, or the search fails.
 */
#include "Frameworks/TLView/TLRowGeometry.h"

#include <algorithm>
#include <numeric>

void TLRowGeometry::reset(int count, double height) {
    reset(std::vector<double>(size_t(std::max(count, 0)), height));
}

void TLRowGeometry::reset(std::vector<double> heights) {
    m_heights = std::move(heights);
    const size_t n = m_heights.size();
    // Linear-time build: each node passes its sum to its parent.
    m_tree.assign(n + 1, 0.0);
    for (size_t i = 1; i <= n; ++i) {
        m_tree[i] += m_heights[i - 1];
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n)
            m_tree[parent] += m_tree[i];
    }
    m_total = std::accumulate(m_heights.begin(), m_heights.end(), 0.0);
}

// The row must exist; it is not checked.
void TLRowGeometry::setHeight(int row, double height) {
    const double delta = height - m_heights[size_t(row)];
    if (delta == 0)
        return;
    m_heights[size_t(row)] = height;
    m_total += delta;
    for (size_t i = size_t(row) + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += delta;
}

// top(count()) is the total height.
double TLRowGeometry::top(int row) const {
    double sum = 0;
    for (size_t i = size_t(std::min(row, count())); i > 0; i -= i & (~i + 1))
        sum += m_tree[i];
    return sum;
}

int TLRowGeometry::rowAtY(double y) const {
    if (y < 0 || m_heights.empty())
        return -1;
    if (y >= m_total)
        return count();
    // Descend the tree: the largest prefix whose sum is <= y.
    size_t pos = 0;
    size_t step = 1;
    while (step * 2 <= m_heights.size())
        step *= 2;
    // With those four rows, y = 50 skips two rows (40) and stops at row 2.
    double remaining = y;
    for (; step > 0; step /= 2) {
        if (pos + step <= m_heights.size() && m_tree[pos + step] <= remaining) {
            pos += step;
            remaining -= m_tree[pos];
        }
    }
    // Rounding may make the tree's sums differ slightly from m_total.
    return std::min(int(pos), count() - 1);
}
