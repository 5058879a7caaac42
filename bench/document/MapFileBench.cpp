// Opening and saving a large map: 500 surfaces on a 25 x 20 grid of shared corners, some with
// cut-outs, outlines, bends, emitters and traced paths, so every reader and writer path runs.

#include "document/MapFile.h"

#include <benchmark/benchmark.h>

namespace velmo {
namespace {

MapFile largeMap() {
    MapFile map;
    constexpr int columns = 25, rows = 20;
    std::vector<Uuid> grid;
    // Both bounds are inclusive because the cells need one more line of corners each way: 26 × 21
    // = 546 vertices for 500 surfaces.
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            grid.push_back(Uuid::make());
            map.vertices[grid.back()] = {static_cast<double>(i) / columns, static_cast<double>(j) / rows};
        }
    // Row-major, matching the order in which the loop above filled grid, with a stride of columns
    // + 1: at(1, 2) is entry 2 * 26 + 1 = 53.
    const auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(j * (columns + 1) + i)]; };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const int k = j * columns + i;
            // The corners go around the cell, and neighbours share ids: at(i + 1, j) is also the
            // first corner of the next surface in the row.
            Face f = Face::make("Surface " + std::to_string(k), allEffects[static_cast<std::size_t>(k) % 22],
                                {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}, 1.25f);
            f.cuts = {{{0.2, 0.2}, {0.4, 0.2}, {0.4, 0.4}, {0.2, 0.4}}};
            f.response = 0.35f;
            f.detail = 0.65f;
            // 3, 5 and 7 are coprime, so these extras meet in every combination; surface 105 gets
            // all three.
            if (k % 3 == 0) f.outline = std::vector<Vec2>{{0.1, 0.1}, {0.9, 0.15}, {0.85, 0.9}, {0.15, 0.85}};
            if (k % 5 == 0) f.selectLibrary(MaterialLibrary::particles);
            if (k % 7 == 0) f.features = FeatureDesign::sample();
            map.faces.push_back(std::move(f));
        }
    return map;
}

void decode500(benchmark::State& state) {
    // Encoded once ahead of the loop, so only decoding is timed.
    const std::string bytes = largeMap().encode();
    for (auto _ : state)
        benchmark::DoNotOptimize(MapFile::decode(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(decode500)->Unit(benchmark::kMillisecond);

void encode500(benchmark::State& state) {
    const MapFile map = largeMap();
    // Kept outside the loop because each iteration's string is gone before the throughput is
    // worked out.
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string bytes = map.encode();
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(encode500)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmo
