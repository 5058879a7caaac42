// One step of an inspector slider as a drag makes it, on a map of 64 surfaces: the slider's new
// position, the surface edit through the editor, the layers kept in step and the inspector's
// in-place refresh. A particle setting only patches its surface's layer; an effect's detail
// rebuilds every layer. The bare rebuild is the reference beside them.

#include "app/views/FloatSlider.h"
#include "app/views/Inspector.h"
#include "editor/Editor.h"
#include "harness/Shapes.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace velmo {
namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "inspector_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// An 8 × 8 grid of joined surfaces; the first shows particles, the others effects.
MapFile grid() {
    return test::joinedGrid(8, 8, [](std::size_t i) { return allEffects[i % 20]; });
}

struct Scene {
    explicit Scene(std::size_t selected) {
        editor.setMap(grid());
        id = editor.map().faces[selected].id;
        editor.select(id);
        inspector.resize(268, 900);
        inspector.show();
        QApplication::processEvents();
        editor.begin(); // a drag holds one step
    }
    ~Scene() { editor.end(); }
    QApplication& app = application(); // before any widget
    Editor editor{nullptr};
    Inspector inspector{editor};
    Uuid id;
};

// Moves the slider one position back and forth, as the pointer does during a drag.
void step(benchmark::State& state, FloatSlider& slider) {
    int i = 0;
    const int at = slider.QSlider::value();
    for (auto _ : state)
        slider.setValue(at + (++i % 2 ? 1 : -1));
}

// The particle controls' sliders are FloatSliders writing the particle settings.
void particleSurface(benchmark::State& state) {
    Scene scene(0);
    FloatSlider slider(scene.editor, inspector::unitScale());
    slider.setDocumentValue(0.5);
    QObject::connect(&slider, &FloatSlider::edited, [&](double v) {
        scene.editor.update(scene.id, [v](Face& f) { f.particles->rate = float(100 * v); });
    });
    step(state, slider);
}
BENCHMARK(particleSurface)->Unit(benchmark::kMicrosecond);

void effectSurface(benchmark::State& state) {
    Scene scene(5);
    auto* slider = scene.inspector.block()->findChild<FloatSlider*>(QStringLiteral("detail"));
    slider->setDocumentValue(0.5);
    step(state, *slider);
    if (!scene.editor.face()->detail) state.SkipWithError("the slider did not reach the document");
}
BENCHMARK(effectSurface)->Unit(benchmark::kMicrosecond);

// The reference: every layer rebuilt once, nothing else.
void rebuildReference(benchmark::State& state) {
    Scene scene(5);
    for (auto _ : state)
        scene.editor.rebuild();
}
BENCHMARK(rebuildReference)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velmo
