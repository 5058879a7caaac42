#pragma once
// Small documents built by hand: corners placed by position, surfaces added by their corners.

#include "document/MapFile.h"

#include <vector>

namespace velmo::test {

struct HandMap {
    MapFile map;

    explicit HandMap(Size size = {1000, 1000}) { map.size = size; }

    Uuid vertex(Vec2 at) {
        const Uuid id = Uuid::make();
        map.vertices[id] = at;
        return id;
    }
    // Corners in order top-left, top-right, bottom-right, bottom-left.
    Face& face(std::vector<Uuid> corners, Effect effect = Effect::trace) {
        map.faces.push_back(Face::make("Surface", effect, std::move(corners), 1));
        return map.faces.back();
    }
    // An axis-aligned rectangle of new corners.
    Face& rect(Vec2 topLeft, Vec2 bottomRight, Effect effect = Effect::trace) {
        return face({vertex(topLeft), vertex({bottomRight.x, topLeft.y}), vertex(bottomRight),
                     vertex({topLeft.x, bottomRight.y})},
                    effect);
    }
};

} // namespace velmo::test
