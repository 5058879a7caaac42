/*
 * Answers geometric questions about one face by finding its corners in the map and working in its
 * unit square. A hit test builds the patch, takes the canvas point back to a local one, then
 * checks that against the silhouette and the cuts; the first failed step makes it a miss.
 */
#include "document/FaceGeometry.h"

#include "document/Geometry.h"

#include <algorithm>

namespace velmo {

std::optional<Patch> patch(const MapFile& map, const Face& face) {
    auto warp = Warp::make(map.points(face));
    if (!warp) return std::nullopt;
    return Patch{*warp, face.bends};
}

std::optional<std::span<const Vec2>> silhouette(const Face& face) {
    if (face.outline) return std::span<const Vec2>(*face.outline);
    if (face.projection == ProjectionModel::sphere) return std::span<const Vec2>(projectionCircle());
    return std::nullopt;
}

bool hit(const MapFile& map, Vec2 point, const Face& face) {
    const auto p = patch(map, face);
    if (!p) return false;
    const auto local = p->local(point);
    if (!local) return false;
    if (const auto outline = silhouette(face); outline && !Polygon::contains(*local, *outline)) return false;
    // With no cuts this is true, so the silhouette alone decides.
    return std::none_of(face.cuts.begin(), face.cuts.end(),
                        [&](const std::vector<Vec2>& cut) { return Polygon::contains(*local, cut); });
}

bool shared(const MapFile& map, const Face& face, int edge) {
    if (face.corners.size() != 4 || edge < 0 || edge > 3) return false;
    const Uuid& a = face.corners[edge];
    // The modulo closes the loop: edge 3 runs from corner 3 back to corner 0.
    const Uuid& b = face.corners[(edge + 1) % 4];
    return std::any_of(map.faces.begin(), map.faces.end(), [&](const Face& other) {
        if (other.id == face.id) return false;
        const auto& c = other.corners;
        return std::find(c.begin(), c.end(), a) != c.end() && std::find(c.begin(), c.end(), b) != c.end();
    });
}

} // namespace velmo
