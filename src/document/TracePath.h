#pragma once
// Where the light of the trace effect runs: along the outer outline of each group of adjacent
// trace surfaces. Every surface that takes part learns, per edge, where on its outline loop the
// edge starts and what share of the loop it covers; an edge shared with another trace surface is
// inside the group and covers nothing.

#include "document/MapFile.h"
#include "support/Uuid.h"

#include <array>
#include <map>
#include <span>
#include <vector>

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
    // The same from the surfaces' corner positions already looked up: parallel to `map.faces`, one
    // entry per corner in corner order, null where the table has no such corner.
    using Corners = std::vector<const Vec2*>;
    static std::map<Uuid, TracePath> outlines(const MapFile& map, std::span<const Corners> corners);
    // The corner positions of every surface of the document, as the overload above takes them.
    static std::vector<Corners> lookUp(const MapFile& map);

    bool operator==(const TracePath&) const = default;
};

} // namespace velmo
