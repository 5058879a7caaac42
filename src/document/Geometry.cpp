/*
 * Provides the matrix arithmetic behind the warp from unit square to quad, and the polygon tests
 * that work on local points. Making a warp first proves the quad strictly convex, which the
 * solving of its perspective terms relies on, then stores the matrix with its inverse so that
 * points can be taken both ways. The outline check compares edges pair by pair, while containment
 * counts edge crossings.
 */
#include "document/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmo {

Mat3 Mat3::identity() {
    Mat3 m;
    for (int i = 0; i < 3; ++i)
        m.columns[i][i] = 1;
    return m;
}

std::array<double, 3> Mat3::apply(const std::array<double, 3>& v) const {
    std::array<double, 3> r{};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            r[row] += columns[c][row] * v[c];
    return r;
}

Mat3 Mat3::inverted() const {
    auto at = [this](int row, int c) { return columns[c][row]; };
    // Cofactors of the row-major view; inverse = adjugate / determinant.
    double c00 = at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1);
    double c01 = at(1, 2) * at(2, 0) - at(1, 0) * at(2, 2);
    double c02 = at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0);
    double det = at(0, 0) * c00 + at(0, 1) * c01 + at(0, 2) * c02;
    double k = 1.0 / det;
    Mat3 r;
    // The adjugate is the transposed cofactor matrix, which is why c01 lands in row 1, column 0.
    auto set = [&r](int row, int c, double v) { r.columns[c][row] = v; };
    set(0, 0, c00 * k);
    set(1, 0, c01 * k);
    set(2, 0, c02 * k);
    set(0, 1, (at(0, 2) * at(2, 1) - at(0, 1) * at(2, 2)) * k);
    set(1, 1, (at(0, 0) * at(2, 2) - at(0, 2) * at(2, 0)) * k);
    set(2, 1, (at(0, 1) * at(2, 0) - at(0, 0) * at(2, 1)) * k);
    set(0, 2, (at(0, 1) * at(1, 2) - at(0, 2) * at(1, 1)) * k);
    set(1, 2, (at(0, 2) * at(1, 0) - at(0, 0) * at(1, 2)) * k);
    set(2, 2, (at(0, 0) * at(1, 1) - at(0, 1) * at(1, 0)) * k);
    return r;
}

std::optional<Warp> Warp::make(std::span<const Vec2> points) {
    if (points.size() != 4) return std::nullopt;
    const Vec2 p0 = points[0], p1 = points[1], p2 = points[2], p3 = points[3];
    const Vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p3 - p2, e3 = p0 - p3;
    // Written so that a NaN corner fails too.
    constexpr double minTurn = 2e-6;
    // Each cross product is the sine of the turn times both edge lengths, so very short edges fail
    // as well as straight corners. Four turns in the same direction, each below 180 degrees, can
    // only add up to one full round, which rules out a crossed quad.
    if (!(cross(e0, e1) > minTurn && cross(e1, e2) > minTurn && cross(e2, e3) > minTurn &&
          cross(e3, e0) > minTurn))
        return std::nullopt;

    // [p1 - p2, p3 - p2] (g, h) = p0 - p1 + p2 - p3, by Cramer's rule. A strictly convex quad
    // keeps the two columns apart, so the determinant cannot vanish.
    const Vec2 a = p1 - p2, b = p3 - p2, s = p0 - p1 + p2 - p3;
    // For a parallelogram s is zero, so g = h = 0 and the map is affine. For corners (0, 0), (1,
    // 0), (0.75, 0.5), (0.25, 0.5), det = -0.25, g = 0 and h = 1; local (1, 1) then gives (1.5, 1,
    // 2), which divides to (0.75, 0.5), the third corner.
    const double det = cross(a, b);
    const double g = cross(s, b) / det;
    const double h = cross(a, s) / det;

    Warp w;
    w.matrix.columns[0] = {p1.x * (g + 1) - p0.x, p1.y * (g + 1) - p0.y, g};
    w.matrix.columns[1] = {p3.x * (h + 1) - p0.x, p3.y * (h + 1) - p0.y, h};
    w.matrix.columns[2] = {p0.x, p0.y, 1};
    w.inverse = w.matrix.inverted();
    return w;
}

Vec2 Warp::transform(Vec2 p, const Mat3& m) {
    const auto r = m.apply({p.x, p.y, 1});
    return {r[0] / r[2], r[1] / r[2]};
}

namespace {

bool boxesDisjoint(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    return std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
           std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y);
}

// Touching and collinear overlap count as meeting.
bool segmentsMeet(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    // Needed for correctness, not just speed: for separate segments on one line all the cross
    // products below are zero, and they would count as meeting.
    if (boxesDisjoint(a, b, c, d)) return false;
    // A product of at most zero means that the two ends lie on opposite sides of the other
    // segment's line, or that one lies on it.
    return cross(b - a, c - a) * cross(b - a, d - a) <= 0 && cross(d - c, a - c) * cross(d - c, b - c) <= 0;
}

} // namespace

bool Polygon::valid(std::span<const Vec2> points) {
    const std::size_t n = points.size();
    if (n < 3 || n > 64) return false;
    if (!std::all_of(points.begin(), points.end(), inUnitSquare)) return false;
    auto at = [&](std::size_t i) { return points[i % n]; };
    for (std::size_t i = 0; i < n; ++i)
        if (!(length(at(i + 1) - at(i)) >= 1e-6)) return false;
    // Starting at i + 2 leaves out the next edge, which always shares a point with edge i.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue; // the closing edge neighbours edge 0
            if (segmentsMeet(at(i), at(i + 1), at(j), at(j + 1))) return false;
        }
    double area = 0;
    for (std::size_t i = 0; i < n; ++i)
        area += cross(at(i), at(i + 1));
    // The sum is twice the signed area, so the limit is an area of 1e-6, and either winding
    // direction passes.
    return std::abs(area) > 2e-6;
}

bool Polygon::contains(Vec2 p, std::span<const Vec2> polygon) {
    bool inside = false;
    const std::size_t n = polygon.size();
    // Counts the edges crossed by a ray from p towards larger x; an odd count is inside. Comparing
    // with a strict < at both ends counts a vertex level with p once when the outline passes
    // through it, and twice or not at all when it turns back there.
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 c = polygon[i], e = polygon[(i + 1) % n];
        // The first test guarantees c.y != e.y before the division.
        if ((p.y < c.y) != (p.y < e.y) && p.x < c.x + (p.y - c.y) * (e.x - c.x) / (e.y - c.y))
            inside = !inside;
    }
    return inside;
}

const std::vector<Vec2>& projectionCircle() {
    static const std::vector<Vec2> circle = [] {
        std::vector<Vec2> points;
        points.reserve(64);
        for (int k = 0; k < 64; ++k) {
            const double theta = k * std::numbers::pi / 32;
            // The clamp keeps rounding from pushing a point outside the unit square. Step 16 is a
            // quarter turn and gives the bottom point (0.5, 1).
            points.push_back({std::clamp(0.5 + 0.5 * std::cos(theta), 0.0, 1.0),
                              std::clamp(0.5 + 0.5 * std::sin(theta), 0.0, 1.0)});
        }
        return points;
    }();
    return circle;
}

} // namespace velmo
