// Building draw records: the editor rebuilds every visible surface's layer on each document
// change, including every pointer event of a drag, so the heaviest surfaces matter.

#include "document/FeatureDesign.h"
#include "harness/Shapes.h"
#include "render/Layer.h"

#include <benchmark/benchmark.h>

namespace velmo {
namespace {

const std::vector<Vec2> quad{{0.2, 0.15}, {0.75, 0.2}, {0.8, 0.8}, {0.15, 0.85}};
constexpr Size output{1920, 1080};

// The sample design packed into the cut array.
void featuresSurface(benchmark::State& state) {
    const Face face = Face::make("Features", Effect::features, {}, 1.5f);
    for (auto _ : state)
        benchmark::DoNotOptimize(Layer(face, quad, output, false, std::nullopt));
}
BENCHMARK(featuresSurface);

// A frost sphere with the most outline there can be: a 64-point outline and eight cut-outs of
// 64 points, all of them emitter segments too.
void frostWithEveryCut(benchmark::State& state) {
    Face face = Face::make("Frost", Effect::frost, {}, 1);
    face.outline = test::ring(64, {0.5, 0.5}, 0.48);
    for (int k = 0; k < 8; ++k)
        face.cuts.push_back(test::ring(64, {0.2 + 0.08 * k, 0.5}, 0.03));
    face.bends = std::vector<Vec2>{{0.01, -0.02}, {0.02, 0.01}, {-0.01, 0.02}, {-0.02, -0.01}, {0.02, 0.02}};
    for (auto _ : state)
        benchmark::DoNotOptimize(Layer(face, quad, output, false, std::nullopt));
}
BENCHMARK(frostWithEveryCut);

} // namespace
} // namespace velmo
