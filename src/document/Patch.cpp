/*
 * Maps points between a surface's own unit square and the canvas. The forward path first shifts a
 * point by five optional offsets and then applies the perspective warp; the backward path undoes
 * the warp and searches a triangle mesh for the bend, which has no direct inverse here. Drawing,
 * hit testing and validation must agree on that mesh: the same cell size and the same diagonal in
 * each cell. Without offsets, the methods that map points fall back to the warp alone.
 */
#include "document/Patch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmo {

namespace {

constexpr double cellSide = 1.0 / Patch::cells;
constexpr int samples = Patch::cells + 1;

Vec2 scaled(Vec2 a, Vec2 s) {
    return {a.x * s.x, a.y * s.y};
}

// Solves d = u·a + w·b; none when a and b are parallel.
std::optional<Vec2> solve(Vec2 d, Vec2 a, Vec2 b) {
    // Cramer's rule. With a = (2, 0), b = (0, 4) and d = (1, 1) the determinant is 8, giving u =
    // 4/8 = 0.5 and w = 2/8 = 0.25.
    const double det = cross(a, b);
    if (det == 0) return std::nullopt;
    return Vec2{cross(d, b) / det, cross(a, d) / det};
}

// The small tolerance makes neighbouring triangles overlap slightly, so that rounding can't drop a
// point on their common edge from both.
bool inTriangle(Vec2 uw) {
    return uw.x + uw.y <= 1.00000001 && std::min(uw.x, uw.y) >= -1e-8;
}

} // namespace

// Each offset has full weight at its own handle and none at the others. At (0.5, 0), wx and ay are
// 1 and the rest vanish, so the point moves by exactly the top offset; at (0.5, 0.5) only the
// centre offset counts. All weights are zero at the four corners, so bending never moves them.
Vec2 Patch::bend(Vec2 p) const {
    if (!offsets || offsets->size() != 5) return p;
    const auto& o = *offsets;
    const Vec2 top = o[0], right = o[1], bottom = o[2], left = o[3], centre = o[4];
    const double x = p.x, y = p.y;
    const double wx = 4 * x * (1 - x), wy = 4 * y * (1 - y);
    const double ax = (1 - x) * (1 - 2 * x), bx = x * (2 * x - 1);
    const double ay = (1 - y) * (1 - 2 * y), by = y * (2 * y - 1);
    return p + wx * (ay * top + by * bottom) + wy * (ax * left + bx * right) + wx * wy * centre;
}

// Follows the smooth curve itself, whereas meshPosition follows the flat triangles that
// approximate it.
Vec2 Patch::bentPosition(Vec2 p) const {
    return Warp::transform(bend(p), warp.matrix);
}

Vec2 Patch::meshPosition(Vec2 p) const {
    if (!offsets) return Warp::transform(p, warp.matrix);
    const double sx = p.x * cells, sy = p.y * cells;
    const double cx = std::floor(sx), cy = std::floor(sy);
    const double fx = sx - cx, fy = sy - cy;
    Vec2 base, weight;
    double step;
    // Beyond the diagonal the cell's second triangle applies, measured back from the far corner.
    // For fx = 0.75 and fy = 0.5 the sum is 1.25, so the weights become 0.25 and 0.5 with a
    // negative step.
    if (fx + fy > 1) {
        base = {(cx + 1) * cellSide, (cy + 1) * cellSide};
        step = -cellSide;
        weight = {1 - fx, 1 - fy};
    } else {
        // At p.x = 1 the base already lies on the border and px is sampled outside the square, but
        // its weight fx is 0 and it adds nothing.
        base = {cx * cellSide, cy * cellSide};
        step = cellSide;
        weight = {fx, fy};
    }
    const Vec2 p0 = bend(base), px = bend(base + Vec2{step, 0}), py = bend(base + Vec2{0, step});
    return Warp::transform(p0 + (px - p0) * weight.x + (py - p0) * weight.y, warp.matrix);
}

// Gives none for a point outside the surface. With a bend, the first triangle containing the point
// in row order decides.
std::optional<Vec2> Patch::local(Vec2 canvas) const {
    const Vec2 q = Warp::transform(canvas, warp.inverse);
    if (!offsets) {
        if (q.x >= 0 && q.x <= 1 && q.y >= 0 && q.y <= 1) return q;
        return std::nullopt;
    }
    // The search runs in bent local space over the same triangles the renderer draws; two row
    // buffers spare re-bending each sample four times.
    std::array<Vec2, samples> upper, lower;
    for (int i = 0; i < samples; ++i)
        upper[i] = bend({i * cellSide, 0});
    for (int row = 0; row < cells; ++row) {
        for (int i = 0; i < samples; ++i)
            lower[i] = bend({i * cellSide, (row + 1) * cellSide});
        for (int column = 0; column < cells; ++column) {
            const Vec2 f = upper[column], o = upper[column + 1];
            const Vec2 g = lower[column], r = lower[column + 1];
            if (auto uw = solve(q - f, o - f, g - f); uw && inTriangle(*uw))
                return clampUnit(Vec2{column * cellSide, row * cellSide} + *uw * cellSide);
            // The second triangle is measured from the far corner r, hence the subtraction. In
            // column 2, row 3, a result of (0.25, 0.5) means 2.75 cells across and 3.5 down.
            if (auto df = solve(q - r, g - r, o - r); df && inTriangle(*df))
                return clampUnit(Vec2{(column + 1) * cellSide, (row + 1) * cellSide} - *df * cellSide);
        }
        // The lower samples of this row are the upper samples of the next.
        upper = lower;
    }
    return std::nullopt;
}

// Always gives a point in the unit square: a canvas point outside the surface is replaced by the
// nearest point on its outline.
Vec2 Patch::boundedLocal(Vec2 canvas, Size canvasSize) const {
    const Vec2 size{canvasSize.width, canvasSize.height};
    if (auto l = local(canvas)) return clampUnit(*l);
    static constexpr std::array<Vec2, 4> unit{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    const std::vector<Vec2> outline = curve(unit);
    Vec2 best = outline.front();
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < outline.size(); ++k) {
        const Vec2 h = outline[k], l = outline[(k + 1) % outline.size()];
        // Distances are compared in pixels, because canvas fractions differ by axis: on a 1920 by
        // 1080 canvas, 0.1 is 192 pixels across but 108 down.
        const Vec2 along = scaled(l - h, size);
        // The lower bound avoids a division by zero when two outline points coincide; t is then 0
        // and the segment's start is used.
        double t = dot(scaled(canvas - h, size), along) / std::max(dot(along, along), 1e-12);
        t = std::clamp(t, 0.0, 1.0);
        const Vec2 candidate = h + (l - h) * t;
        const Vec2 gap = scaled(canvas - candidate, size);
        // Strictly nearer only, so the first of equally near segments wins.
        if (const double d = dot(gap, gap); d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    if (auto l = local(best)) return *l;
    // Rounding can leave an outline point just outside every triangle. The unwarped position,
    // clamped and without undoing the bend, then stands in.
    return clampUnit(Warp::transform(best, warp.inverse));
}

bool Patch::valid() const {
    if (!offsets) return true;
    if (offsets->size() != 5) return false;
    // Written as a negated comparison so that a NaN length is refused too.
    for (Vec2 o : *offsets)
        if (!(length(o) < 2)) return false;
    std::array<Vec2, samples> previous, current;
    for (int j = 0; j < samples; ++j) {
        for (int i = 0; i < samples; ++i) {
            const Vec2 b = bend({i * cellSide, j * cellSide});
            const auto [x, y, w] = warp.matrix.apply({b.x, b.y, 1});
            // The coordinates are divided by w below, so it must be clearly positive; a point at
            // or behind the horizon of the warp has no usable place on the canvas.
            if (!(w > 1e-6)) return false;
            const double cx = x / w, cy = y / w;
            if (!(cx >= -1e-7 && cx <= 1.0000001 && cy >= -1e-7 && cy <= 1.0000001)) return false;
            current[i] = b;
            // From the second row and column on, each sample completes a cell. Both of its
            // triangles must keep their orientation and a minimum area, otherwise the mesh folds
            // over itself and local could find two answers for one point.
            if (i >= 1 && j >= 1) {
                const Vec2 a = previous[i - 1], tr = previous[i], c = current[i - 1], d = b;
                if (!(cross(tr - a, c - a) > 1e-7 && cross(c - d, tr - d) > 1e-7)) return false;
            }
        }
        previous = current;
    }
    return true;
}

std::vector<Vec2> Patch::curve(std::span<const Vec2> polygon) const {
    std::vector<Vec2> out;
    // A perspective warp keeps straight lines straight, so the corners alone describe the outline.
    // Bent edges need points in between.
    if (!offsets) {
        out.reserve(polygon.size());
        for (Vec2 p : polygon)
            out.push_back(Warp::transform(p, warp.matrix));
        return out;
    }
    const std::size_t n = polygon.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Vec2 start = polygon[k], end = polygon[(k + 1) % n];
        // About one point per mesh cell; a non-finite edge still yields its start point.
        const double steps = std::ceil(cells * length(end - start));
        // A zero-length edge gives 0 steps and a NaN fails both comparisons, so either falls back
        // to 1. The upper limit also keeps the value within the range of int.
        const int count = steps >= 1 && steps <= 1e6 ? static_cast<int>(steps) : 1;
        // Stops short of the edge's end, which the next edge adds as its own start, so the closed
        // outline has no doubled corners.
        for (int s = 0; s < count; ++s)
            out.push_back(bentPosition(start + (end - start) * (double(s) / count)));
    }
    return out;
}

} // namespace velmo
