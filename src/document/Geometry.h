#pragma once
// Surface geometry without the document: the projective map of a surface's unit square onto its
// four corners (Warp), and the tests on closed outlines (Polygon). Canvas and local points are
// normalised 0 to 1, origin top left, y down.

#include "document/Vec2.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace velmo {

// A 3 by 3 matrix of doubles, stored column by column as the GPU takes it: columns[c][r].
struct Mat3 {
    std::array<std::array<double, 3>, 3> columns{};

    static Mat3 identity();
    // The matrix times the column vector v.
    std::array<double, 3> apply(const std::array<double, 3>& v) const;
    // The inverse by the adjugate; a singular matrix gives non-finite entries.
    Mat3 inverted() const;

    bool operator==(const Mat3&) const = default;
};

// The projective map from the unit square onto a strictly convex quad. `matrix` takes a local
// point to the canvas, `inverse` takes it back. Only `make` builds one, so every Warp that exists
// belongs to a quad that passed the convexity test.
class Warp {
public:
    Mat3 matrix;
    Mat3 inverse;

    // From the corners in top-left, top-right, bottom-right, bottom-left order; none unless there
    // are exactly four and every corner turns clockwise (on the y-down canvas) by more than the
    // tolerance, which refuses reversed, crossed, concave and degenerate quads.
    static std::optional<Warp> make(std::span<const Vec2> points);

    // The projective transform of a point by a matrix (`matrix` or `inverse`). Callers transform
    // only points of valid surfaces, so there is no guard against a vanishing w.
    static Vec2 transform(Vec2 p, const Mat3& m);

    bool operator==(const Warp&) const = default;

private:
    Warp() = default;
};

// Tests on closed polygons given as their points, without a repeated closing point.
struct Polygon {
    // An acceptable outline: 3 to 64 points inside the unit square, no edge shorter than 1e-6,
    // no two non-neighbouring edges touching or crossing, and an area that is not vanishing.
    static bool valid(std::span<const Vec2> points);
    // The even-odd test; an empty polygon contains nothing.
    static bool contains(Vec2 p, std::span<const Vec2> polygon);
};

// The 64 points of the circle inscribed in the unit square, from (1, 0.5) clockwise on the y-down
// square: the silhouette of a sphere surface without an outline of its own.
const std::vector<Vec2>& projectionCircle();

} // namespace velmo
