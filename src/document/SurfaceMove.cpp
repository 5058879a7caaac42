/*
 * Walks from one surface across shared corners to collect the group that has to move with it, then
 * works out how far that group can travel. A stack of corners drives the walk: each new corner is
 * recorded, and the surfaces using it push their own corners until the stack is empty. Corners and
 * bent meshes widen one running bounding box, from which the travel limits are taken at the end.
 */
#include "document/SurfaceMove.h"

#include "document/FaceGeometry.h"

#include <algorithm>
#include <set>
#include <vector>

namespace velmo {

SurfaceMove::SurfaceMove(const MapFile& map, const Face& face) : id(face.id) {
    std::map<Uuid, std::vector<std::size_t>> users;
    for (std::size_t i = 0; i < map.faces.size(); ++i)
        for (const Uuid& corner : map.faces[i].corners)
            users[corner].push_back(i);

    // Starts inside out, so that the first point within the canvas sets both ends of the box.
    Vec2 minimum{1, 1}, maximum{0, 0};
    auto fold = [&](Vec2 p) {
        minimum = {std::min(minimum.x, p.x), std::min(minimum.y, p.y)};
        maximum = {std::max(maximum.x, p.x), std::max(maximum.y, p.y)};
    };

    std::vector<Uuid> stack(face.corners.begin(), face.corners.end());
    std::set<std::size_t> visitedFaces;
    while (!stack.empty()) {
        const Uuid corner = stack.back();
        stack.pop_back();
        if (vertices.contains(corner)) continue;
        const auto position = map.vertices.find(corner);
        if (position == map.vertices.end()) continue;
        vertices.emplace(corner, position->second);
        fold(position->second);
        for (std::size_t index : users[corner]) {
            // A surface is reached again through its other corners; its mesh needs folding only
            // once.
            if (!visitedFaces.insert(index).second) continue;
            const Face& member = map.faces[index];
            locked = locked || member.locked;
            stack.insert(stack.end(), member.corners.begin(), member.corners.end());
            // A bent edge may bulge past its corners, so the whole drawn mesh limits the move.
            if (!member.bends) continue;
            const auto bent = patch(map, member);
            if (!bent) continue;
            for (int j = 0; j <= Patch::cells; ++j)
                for (int i = 0; i <= Patch::cells; ++i)
                    fold(bent->bentPosition({double(i) / Patch::cells, double(j) / Patch::cells}));
        }
    }
    // A group spanning 0.2 to 0.7 in x may move by -0.2 to 0.3. The clamp to 0 keeps standing
    // still allowed when a point already lies outside the canvas.
    lower = {std::min(0 - minimum.x, 0.0), std::min(0 - minimum.y, 0.0)};
    upper = {std::max(1 - maximum.x, 0.0), std::max(1 - maximum.y, 0.0)};
}

} // namespace velmo
