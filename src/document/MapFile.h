#pragma once
// The map document: the canvas size, the shared corner table, the surfaces in stacking order and
// the sound sensitivity. A plain value; its JSON form (".velmo") is read only through decode,
// which rejects a file whole at the first broken rule.

#include "document/Face.h"
#include "document/Vec2.h"
#include "support/Expected.h"
#include "support/Uuid.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Why a map file was not opened. The two kinds stay apart: bytes that do not read as a map
// document, and a document that reads but breaks a rule of the map (a damaged file).
struct MapFileError {
    enum class Kind { reading, corrupt };
    Kind kind;
    // One line for the user.
    std::string message;

    bool operator==(const MapFileError&) const = default;
};

struct MapFile {
    static constexpr std::int64_t currentVersion = 3;
    // Files nested deeper than this are refused before they are built.
    static constexpr int maxDepth = 64;
    // No real map comes near this size; a larger file is refused before it is parsed (its JSON
    // tree could take many times its size in memory).
    static constexpr std::size_t largestFile = std::size_t(64) << 20;

    std::int64_t version = currentVersion;
    // Whole pixels, each 1 to 16,384, at most 40,000,000 in all.
    Size size{1920, 1080};
    // Corner positions by identifier, normalised 0 to 1, origin top left, y down. Surfaces share
    // a corner by naming the same identifier; entries no surface uses may stay until pruned.
    std::map<Uuid, Vec2> vertices;
    // Drawn in order, the last in front.
    std::vector<Face> faces;
    // 0 to 5.
    float sensitivity = 1;

    // The validated document in `bytes`, with its version brought to the current one.
    static Expected<MapFile, MapFileError> decode(std::string_view bytes);
    // Compact JSON, fields in declaration order, absent optional fields left out, vertices
    // ordered by identifier: one document always gives the same bytes, and they decode equal.
    std::string encode() const;
    // Every rule a loaded document must keep; the editor keeps them too.
    bool valid() const;

    // Drops the vertices no surface uses.
    void prune();
    // Moves a vertex, clamped to the canvas, when it is not fixed and every surface using it stays
    // valid; false leaves the document unchanged.
    bool move(const Uuid& vertex, Vec2 to);
    // Whether a locked surface uses the vertex.
    bool fixed(const Uuid& vertex) const;
    // The positions of a surface's corners in corner order; identifiers missing from the table are
    // skipped, so there may be fewer than four.
    std::vector<Vec2> points(const Face& face) const;

    // The demonstration map: three faces of a cube. Fresh identifiers each time.
    static MapFile example();
    // The particle playground: a background, a fountain and a disc it bounces off.
    static MapFile playground();

    bool operator==(const MapFile&) const = default;
};

} // namespace velmo
