// The bent-surface searches that run on every pointer event of a drag, and the validity check
// that runs on every corner or pin move and for every surface on load.

#include "document/Patch.h"

#include <benchmark/benchmark.h>

namespace velmo {
namespace {

Patch bentPatch() {
    const std::vector<Vec2> corners{{0.2, 0.15}, {0.75, 0.2}, {0.8, 0.8}, {0.15, 0.85}};
    return Patch{*Warp::make(corners),
                 std::vector<Vec2>{{0.01, -0.04}, {0.03, 0.02}, {-0.02, 0.05}, {-0.03, -0.01}, {0.04, 0.03}}};
}

// The last cell of the search: the worst case of a point on the surface.
void localNearTheEnd(benchmark::State& state) {
    const Patch patch = bentPatch();
    const Vec2 canvas = patch.meshPosition({0.99, 0.99});
    for (auto _ : state)
        benchmark::DoNotOptimize(patch.local(canvas));
}
BENCHMARK(localNearTheEnd);

// Off the surface: the whole search, then the nearest point of the outline.
void boundedLocalOffTheSurface(benchmark::State& state) {
    const Patch patch = bentPatch();
    for (auto _ : state)
        benchmark::DoNotOptimize(patch.boundedLocal({0.02, 0.5}, {1920, 1080}));
}
BENCHMARK(boundedLocalOffTheSurface);

void valid(benchmark::State& state) {
    const Patch patch = bentPatch();
    for (auto _ : state)
        benchmark::DoNotOptimize(patch.valid());
}
BENCHMARK(valid);

} // namespace
} // namespace velmo
