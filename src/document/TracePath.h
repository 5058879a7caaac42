#pragma once
// Where the light of the trace effect runs: along the outer outline of each group of adjacent
// trace surfaces. Every surface that takes part learns, per edge, where on its outline loop the
// edge starts and what share of the loop it covers; an edge shared with another trace surface is
// inside the group and covers nothing.

#include "document/MapFile.h"
#include "support/Uuid.h"

#include <array>
#include <map>

namespace velmo {

struct TracePath {
    // Per edge (0 top, 1 right, 2 bottom, 3 left): where it begins along its loop, as a fraction
    // of the loop's length.
    std::array<float, 4> start{};
    // Per edge: its share of the loop's length.
    std::array<float, 4> span{};

    // One edge of a taking-part surface, from corner `index` to the next in corner order.
    struct Edge {
        Uuid face;
        int index = 0;
        Uuid from;
        Uuid to;
        // Its length in canvas pixels.
        double pixels = 0;

        bool operator==(const Edge&) const = default;
    };

    // The trace parameters of every surface that takes part: visible, showing the trace effect
    // from the effects library (neither camera nor media nor a stored material), without a
    // silhouette. Other surfaces have no entry.
    static std::map<Uuid, TracePath> outlines(const MapFile& map);

    bool operator==(const TracePath&) const = default;
};

} // namespace velmo
