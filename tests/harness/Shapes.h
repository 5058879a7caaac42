#pragma once
// Outlines and maps that tests and benchmarks draw surfaces with.

#include "document/MapFile.h"
#include "document/Vec2.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace velmo::test {

// `n` points evenly round a circle, starting at its rightmost point.
inline std::vector<Vec2> ring(int n, Vec2 center, double radius) {
    std::vector<Vec2> points;
    points.reserve(std::size_t(n));
    for (int k = 0; k < n; ++k) {
        const double a = 2 * std::numbers::pi * k / n;
        points.push_back({center.x + radius * std::cos(a), center.y + radius * std::sin(a)});
    }
    return points;
}

// A `columns` × `rows` grid of surfaces over most of the canvas, each sharing its corners with its
// neighbours; the first shows particles, and `effect` gives each cell's effect by its index.
inline MapFile joinedGrid(int columns, int rows, const std::function<Effect(std::size_t)>& effect) {
    MapFile map;
    std::vector<Uuid> ids;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            ids.push_back(Uuid::make());
            map.vertices[ids.back()] = {0.05 + 0.9 * c / columns, 0.05 + 0.9 * r / rows};
        }
    const auto at = [&](int r, int c) { return ids[std::size_t(r * (columns + 1) + c)]; };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            map.faces.push_back(Face::make("Cell", effect(map.faces.size()),
                                           {at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c)}, 1));
    map.faces[0].selectLibrary(MaterialLibrary::particles);
    return map;
}

} // namespace velmo::test
