#include "document/TracePath.h"

#include "document/FaceGeometry.h"

#include <cmath>
#include <set>
#include <vector>

namespace velmo {

namespace {

bool takesPart(const Face& face) {
    return face.visible && !face.camera.value_or(false) && !face.media.value_or(false) && !face.material &&
           face.effect == Effect::trace && !silhouette(face);
}

} // namespace

std::map<Uuid, TracePath> TracePath::outlines(const MapFile& map) {
    std::map<Uuid, TracePath> entries;
    std::vector<Edge> edges;
    for (const Face& face : map.faces) {
        if (!takesPart(face) || face.corners.size() != 4) continue;
        entries.emplace(face.id, TracePath{});
        for (int k = 0; k < 4; ++k) {
            const Uuid& from = face.corners[k];
            const Uuid& to = face.corners[(k + 1) % 4];
            const auto a = map.vertices.find(from), b = map.vertices.find(to);
            double pixels = 0;
            if (a != map.vertices.end() && b != map.vertices.end()) {
                const Vec2 d = a->second - b->second;
                pixels = std::hypot(d.x * map.size.width, d.y * map.size.height);
            }
            edges.push_back({face.id, k, from, to, pixels});
        }
    }

    // An edge is interior when a neighbouring trace surface runs along it the other way.
    std::map<Uuid, std::vector<std::size_t>> leaving;
    for (std::size_t i = 0; i < edges.size(); ++i)
        leaving[edges[i].from].push_back(i);
    auto reversed = [&](const Edge& e) {
        const auto it = leaving.find(e.to);
        if (it == leaving.end()) return false;
        for (std::size_t j : it->second)
            if (edges[j].to == e.from) return true;
        return false;
    };
    std::vector<std::size_t> boundary;
    for (std::size_t i = 0; i < edges.size(); ++i)
        if (!reversed(edges[i])) boundary.push_back(i);

    std::map<Uuid, std::vector<std::size_t>> boundaryLeaving;
    for (std::size_t i : boundary)
        boundaryLeaving[edges[i].from].push_back(i);
    std::set<std::size_t> open(boundary.begin(), boundary.end());

    for (std::size_t first : boundary) {
        if (!open.erase(first)) continue;
        std::vector<std::size_t> loop{first};
        // Where the outline touches itself, the lowest-index edge not yet taken continues it.
        while (edges[loop.back()].to != edges[first].from) {
            std::optional<std::size_t> next;
            if (const auto it = boundaryLeaving.find(edges[loop.back()].to); it != boundaryLeaving.end())
                for (std::size_t j : it->second)
                    if (open.contains(j)) {
                        next = j;
                        break;
                    }
            if (!next) break;
            open.erase(*next);
            loop.push_back(*next);
        }

        double total = 0;
        for (std::size_t i : loop)
            total += edges[i].pixels;
        if (!(total > 0)) continue;
        double along = 0;
        for (std::size_t i : loop) {
            const Edge& e = edges[i];
            TracePath& entry = entries[e.face];
            entry.start[e.index] = static_cast<float>(along / total);
            entry.span[e.index] = static_cast<float>(e.pixels / total);
            along += e.pixels;
        }
    }
    return entries;
}

} // namespace velmo
