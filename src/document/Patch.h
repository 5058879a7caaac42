#pragma once
// A surface's bent mapping: its Warp plus the five bend-pin offsets, drawn as a 32 by 32 cell
// mesh. Everything here works on that drawn mesh, so a point placed or picked through a Patch is
// exactly where the renderer shows it.

#include "document/Geometry.h"
#include "document/Vec2.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace velmo {

struct Patch {
    Warp warp;
    // The surface's bends: none for an unbent surface, else five offsets in local units, one per
    // pin (top, right, bottom, left, centre).
    std::optional<std::vector<Vec2>> offsets;

    // Cells per side of the drawn mesh; it is sampled at (cells + 1)² points.
    static constexpr int cells = 32;
    // The pins in local coordinates: the midpoints of edges 0 to 3, then the centre.
    static constexpr std::array<Vec2, 5> pins{{{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}, {0.5, 0.5}}};

    // A local point moved by the bends; the corners never move. Without exactly five offsets the
    // point is left where it is.
    Vec2 bend(Vec2 p) const;
    // The canvas point of a local point on the curved surface: bent, then warped.
    Vec2 bentPosition(Vec2 p) const;
    // The canvas point where the drawn mesh shows a local point.
    Vec2 meshPosition(Vec2 p) const;
    // The local point under a canvas point, or none when it is off the surface.
    std::optional<Vec2> local(Vec2 canvas) const;
    // Like local, but a point off the surface gives the local point of the nearest point of the
    // surface's boundary, measured in pixels of a canvas of `size`.
    Vec2 boundedLocal(Vec2 canvas, Size size) const;
    // Whether the bends are acceptable: five short offsets that keep the bent mesh inside the
    // canvas, in front of the projection and free of folded cells.
    bool valid() const;
    // The canvas polyline (closed, last point not repeating the first) that traces a closed local
    // polygon on the bent surface.
    std::vector<Vec2> curve(std::span<const Vec2> polygon) const;

    bool operator==(const Patch&) const = default;
};

} // namespace velmo
