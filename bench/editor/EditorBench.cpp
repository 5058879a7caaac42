// Document assignments as a drag makes them, one per pointer event: a corner drag rebuilds every
// layer, a particle slider only patches the selected surface's layer; and the undo history's
// steps, each a document assignment of its own, against the bare rebuild.

#include "editor/Editor.h"
#include "harness/Shapes.h"

#include <benchmark/benchmark.h>

namespace velmo {
namespace {

// A grid of joined trace surfaces sharing their corners, the first one a particle surface.
MapFile grid(int columns, int rows) {
    return test::joinedGrid(columns, rows, [](std::size_t) { return Effect::trace; });
}

struct Scene {
    explicit Scene(benchmark::State& state) {
        MapFile map = grid(int(state.range(0)), int(state.range(1)));
        editor.setMap(map);
        editor.select(map.faces[0].id);
    }
    Editor editor{nullptr};
};

// One pointer event of a corner drag: the move checked against every surface using the corner,
// then the layers rebuilt. `recorded` wraps it in an undo step of its own, as an arrow key does
// (snapshot taken, document compared and kept).
void cornerDrag(benchmark::State& state, bool recorded) {
    Scene scene(state);
    const MapFile& map = scene.editor.map();
    const Uuid corner = map.faces[0].corners[2];
    const Vec2 start = map.vertices.at(corner);
    int step = 0;
    if (!recorded) scene.editor.beginGesture();
    for (auto _ : state) {
        const Vec2 to{start.x + 0.001 * (++step % 2), start.y};
        if (recorded) scene.editor.begin();
        scene.editor.move(corner, to);
        if (recorded) scene.editor.end();
    }
    state.counters["surfaces"] = double(map.faces.size());
}
BENCHMARK_CAPTURE(cornerDrag, drag, false)
    ->Args({4, 4})
    ->Args({12, 12})
    ->Args({25, 20})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(cornerDrag, recordedStep, true)->Args({25, 20})->Unit(benchmark::kMicrosecond);

void particleSlider(benchmark::State& state) {
    Scene scene(state);
    MapFile map = scene.editor.map();
    const float rate = map.faces[0].particles->rate;
    int step = 0;
    for (auto _ : state) {
        map.faces[0].particles->rate = rate * (1 + 0.01f * float(step++ % 2));
        scene.editor.setMap(map);
    }
    state.counters["surfaces"] = double(map.faces.size());
}
BENCHMARK(particleSlider)->Args({4, 4})->Args({12, 12});

// The reference: what every assignment of the document costs, the layers rebuilt.
void rebuildLayers(benchmark::State& state) {
    Scene scene(state);
    for (auto _ : state)
        scene.editor.rebuild();
    state.counters["surfaces"] = double(scene.editor.map().faces.size());
}
BENCHMARK(rebuildLayers)->Args({25, 20})->Unit(benchmark::kMicrosecond);

// Undo and redo in turn, one step per iteration, over a full history.
void undoStep(benchmark::State& state) {
    Scene scene(state);
    MapFile map = scene.editor.map();
    const Uuid corner = map.faces[0].corners[2];
    for (std::size_t i = 1; i <= Editor::historyLimit; ++i) {
        map.vertices.at(corner).x += 0.0001;
        scene.editor.begin();
        scene.editor.setMap(map);
        scene.editor.end();
    }
    bool redo = false;
    for (auto _ : state) {
        scene.editor.undo(redo);
        redo = !redo;
    }
    state.counters["surfaces"] = double(map.faces.size());
}
BENCHMARK(undoStep)->Args({25, 20})->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velmo
