#pragma once
// The traced paths of the `features` effect and how light moves along them; stored in a
// surface, checked when a document loads, and packed by the renderer into the layer's cut array
// as a 16 x 16 grid of segment lists that the fragment stage walks.

#include "document/Vec2.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmo {

class JsonIn;
class JsonOut;

// Stored as its value.
enum class FeatureStyle : std::int64_t { current, echo, veins };
inline constexpr std::array<FeatureStyle, 3> allFeatureStyles{FeatureStyle::current, FeatureStyle::echo,
                                                              FeatureStyle::veins};
// "Current", "Echo", "Veins": the titles the pickers show.
std::string_view title(FeatureStyle style);

struct FeatureDesign {
    // Polylines in the surface's unit square, each starting at its first point.
    std::vector<std::vector<Vec2>> paths;
    FeatureStyle style = FeatureStyle::current;

    static constexpr std::size_t maxPaths = 32;
    static constexpr std::size_t maxPoints = 64;
    static constexpr std::size_t maxSegments = 512;
    // The cells of the packing grid on each axis.
    static constexpr int gridSize = 16;
    // Every segment is listed in every cell within this distance of it (surface heights): a
    // segment's light must have ended by then, or it ends where a cell's list stops.
    static constexpr float reach = 0.141f;

    // 1 to 32 paths of 2 to 64 points inside the unit square, no two consecutive points equal,
    // at most 512 segments in all. The style takes no part.
    bool valid() const;

    // The built-in design (11 wavy paths of 35 points, style current), made once.
    static const FeatureDesign& sample();

    // Appends the packed form to `into`: 256 cell headers (first list entry, entry count), then
    // four elements per segment (start; unit direction; length, arc length before it; 1 / path
    // length, path number), then every cell's list of record indices. Every index is absolute in
    // `into`. `aspect` is the surface's width over its height; x is scaled by it.
    void pack(std::vector<Vec2f>& into, float aspect) const;

    static FeatureDesign read(const JsonIn& in);
    void write(JsonOut& out) const;

    bool operator==(const FeatureDesign&) const = default;
};

} // namespace velmo
