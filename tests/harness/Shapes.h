#pragma once
// Outlines that tests and benchmarks draw surfaces with.

#include "document/Vec2.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace velmo::test {

// `n` points evenly round a circle, starting at its rightmost point.
inline std::vector<Vec2> ring(int n, Vec2 center, double radius) {
    std::vector<Vec2> points;
    points.reserve(std::size_t(n));
    for (int k = 0; k < n; ++k) {
        const double a = 2 * std::numbers::pi * k / n;
        points.push_back({center.x + radius * std::cos(a), center.y + radius * std::sin(a)});
    }
    return points;
}

} // namespace velmo::test
