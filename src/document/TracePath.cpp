/*
 * Finds the outlines of groups of adjacent trace surfaces and gives each outline edge its place on
 * its loop. The edges of the surfaces that take part are listed first; those met by a reversed
 * twin are dropped as interior, and the rest are chained corner to corner into loops. Each loop is
 * then measured in pixels and written back to the surfaces' entries as fractions. Adjacency is
 * decided by corner ids alone, so corners that merely share a position do not join surfaces.
 */
#include "document/TracePath.h"

#include "document/FaceGeometry.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace velmo {

namespace {

bool takesPart(const Face& face) {
    // A camera or media flag that is not set counts as false.
    return face.visible && !face.camera.value_or(false) && !face.media.value_or(false) && !face.material &&
           face.effect == Effect::trace && !silhouette(face);
}

} // namespace

// The pointers lead into the map's own vertex table, so the result must not be used after that
// table loses those entries.
std::vector<TracePath::Corners> TracePath::lookUp(const MapFile& map) {
    std::vector<Corners> all;
    all.reserve(map.faces.size());
    for (const Face& face : map.faces) {
        Corners& at = all.emplace_back();
        at.reserve(face.corners.size());
        for (const Uuid& id : face.corners) {
            const auto it = map.vertices.find(id);
            at.push_back(it == map.vertices.end() ? nullptr : &it->second);
        }
    }
    return all;
}

std::map<Uuid, TracePath> TracePath::outlines(const MapFile& map) {
    return outlines(map, lookUp(map));
}

std::map<Uuid, TracePath> TracePath::outlines(const MapFile& map, std::span<const Corners> corners) {
    std::map<Uuid, TracePath> entries;
    std::vector<Edge> edges;
    // The entry each edge writes, parallel to `edges`; map nodes stay where they are.
    std::vector<TracePath*> owners;
    edges.reserve(4 * map.faces.size());
    owners.reserve(4 * map.faces.size());
    for (std::size_t i = 0; i < map.faces.size() && i < corners.size(); ++i) {
        const Face& face = map.faces[i];
        const Corners& at = corners[i];
        if (!takesPart(face) || face.corners.size() != 4 || at.size() != 4) continue;
        // A new entry is all zeros, and stays so for interior edges and for loops without length.
        TracePath* entry = &entries.try_emplace(entries.end(), face.id)->second;
        for (int k = 0; k < 4; ++k) {
            const Vec2* a = at[k];
            const Vec2* b = at[(k + 1) % 4];
            // An edge with a missing corner keeps length 0 but still counts when neighbours and
            // loops are found.
            double pixels = 0;
            if (a && b) {
                const Vec2 d = *a - *b;
                // Corners are fractions of the canvas, so each axis is scaled first: 0.5 across a
                // width of 1,920 is 960 pixels.
                pixels = std::hypot(d.x * map.size.width, d.y * map.size.height);
            }
            edges.push_back({face.id, k, face.corners[k], face.corners[(k + 1) % 4], pixels});
            owners.push_back(entry);
        }
    }

    // Edge indices ordered by the corner they leave, to find the edges leaving a corner.
    using Leaving = std::vector<std::pair<Uuid, std::size_t>>;
    const auto byStart = [&](const std::vector<std::size_t>& indices) {
        Leaving leaving;
        leaving.reserve(indices.size());
        for (std::size_t i : indices)
            leaving.emplace_back(edges[i].from, i);
        // Pairs sort by corner and then by edge index, which is what makes the first open edge
        // found below the lowest one.
        std::sort(leaving.begin(), leaving.end());
        return leaving;
    };
    const auto from = [](const Leaving& leaving, const Uuid& corner) {
        // Index 0 makes this the least pair possible for the corner, so the search lands on its
        // first edge.
        const auto first =
            std::lower_bound(leaving.begin(), leaving.end(), std::pair(corner, std::size_t(0)));
        auto last = first;
        while (last != leaving.end() && last->first == corner)
            ++last;
        return std::span(first, last);
    };

    // An edge is interior when a neighbouring trace surface runs along it the other way.
    std::vector<std::size_t> all(edges.size());
    for (std::size_t i = 0; i < edges.size(); ++i)
        all[i] = i;
    const Leaving leaving = byStart(all);
    // Neighbours with the same winding run along a shared edge in opposite directions: A to B in
    // one, B to A in the other.
    auto reversed = [&](const Edge& e) {
        for (const auto& [corner, j] : from(leaving, e.to))
            if (edges[j].to == e.from) return true;
        return false;
    };
    std::vector<std::size_t> boundary;
    for (std::size_t i = 0; i < edges.size(); ++i)
        if (!reversed(edges[i])) boundary.push_back(i);

    const Leaving boundaryLeaving = byStart(boundary);
    std::vector<bool> open(edges.size(), false);
    for (std::size_t i : boundary)
        open[i] = true;

    for (std::size_t first : boundary) {
        if (!open[first]) continue;
        open[first] = false;
        std::vector<std::size_t> loop{first};
        // Where the outline touches itself, the lowest-index edge not yet taken continues it.
        while (edges[loop.back()].to != edges[first].from) {
            std::optional<std::size_t> next;
            for (const auto& [corner, j] : from(boundaryLeaving, edges[loop.back()].to))
                if (open[j]) {
                    next = j;
                    break;
                }
            // A chain that finds no way on is kept as it is and measured by its own length.
            if (!next) break;
            open[*next] = false;
            loop.push_back(*next);
        }

        double total = 0;
        for (std::size_t i : loop)
            total += edges[i].pixels;
        // Written as a negation so that a NaN total is skipped along with zero, before the
        // divisions below.
        if (!(total > 0)) continue;
        double along = 0;
        for (std::size_t i : loop) {
            const Edge& e = edges[i];
            TracePath& entry = *owners[i];
            // A lone surface with edges of 100, 50, 100 and 50 pixels has a total of 300: its
            // starts are 0, 1/3, 1/2 and 5/6, its spans 1/3, 1/6, 1/3 and 1/6.
            entry.start[e.index] = static_cast<float>(along / total);
            entry.span[e.index] = static_cast<float>(e.pixels / total);
            along += e.pixels;
        }
    }
    return entries;
}

} // namespace velmo
