#pragma once
// The geometry of one surface of a document: its patch, its silhouette, whether a canvas point
// lies on it, and whether another surface shares one of its edges.

#include "document/Face.h"
#include "document/MapFile.h"
#include "document/Patch.h"
#include "document/Vec2.h"

#include <optional>
#include <span>

namespace velmo {

// The surface's patch: the warp of its corner positions with its bends; none when the corners
// give no warp, which no surface of a valid document does.
std::optional<Patch> patch(const MapFile& map, const Face& face);

// The closed local polygon that limits the surface: its outline, else the inscribed circle for a
// sphere projection, else none. The view lives as long as the face (or for ever, the circle).
std::optional<std::span<const Vec2>> silhouette(const Face& face);

// Whether a canvas point lies on the surface's visible area: on the bent surface, inside its
// silhouette and outside every cut-out.
bool hit(const MapFile& map, Vec2 point, const Face& face);

// Whether another surface uses both corners of edge `edge` (0 top, 1 right, 2 bottom, 3 left).
bool shared(const MapFile& map, const Face& face, int edge);

} // namespace velmo
