#pragma once
// A perspective-corrected reference photo of one surface, as the scan sheet takes it or the
// feature studio imports it. The editor keeps the last one per surface in memory only; it lives
// here, below the rooms that make and read it, because the editor holds it.

#include "document/Vec2.h"
#include "render/Image.h"

#include <optional>
#include <vector>

namespace velmo {

struct SurfacePhoto {
    // sRGB RGBA, premultiplied, top row first; pixels the photo did not reach are 0, 0, 0, 0.
    Image image;
    // The share of the surface's mask that received a colour, 0 to 1.
    double coverage = 0;
    // The surface's outline and cut-outs when the photo was taken.
    std::optional<std::vector<Vec2>> outline;
    std::vector<std::vector<Vec2>> cuts;

    bool operator==(const SurfacePhoto&) const = default;
};

} // namespace velmo
