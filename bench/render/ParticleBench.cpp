// A particle surface's and a simulated effect's steady frame at 1920 × 1080 on the GL driver, as
// a ratio of CPU time (the whole process, so that a software driver's own threads count) to the
// constant-colour pass drawn the same way in the same run. Each preset runs at its capacity.
// The counter "x_constant" is the ratio.

#include "harness/GlContext.h"
#include "render/Renderer.h"

#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <string>

namespace velmo {
namespace {

constexpr int width = 1920, height = 1080;

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Stage {
    std::unique_ptr<test::GlContext> context;
    std::unique_ptr<Renderer> renderer;
    std::optional<RenderTarget> target;
    std::string error;

    static Stage& get() {
        static Stage stage = [] {
            Stage s;
            s.context = test::GlContext::create(s.error);
            if (!s.context) return s;
            try {
                s.renderer = std::make_unique<Renderer>();
            } catch (const RendererError& failure) {
                s.error = failure.what();
            }
            s.target = RenderTarget::make(width, height);
            return s;
        }();
        return stage;
    }
};

double constantSeconds = 0; // per frame, from the reference run

// Draws `layer` live frame after frame at 60 frames a second; returns CPU seconds per frame.
double frames(benchmark::State& state, const Layer& layer) {
    Stage& stage = Stage::get();
    if (!stage.renderer || !stage.target) {
        state.SkipWithError(stage.error.c_str());
        return 0;
    }
    float time = 5;
    // Warm up: the first frame pre-rolls a new population.
    for (int k = 0; k < 3; ++k, time += 1.0f / 60)
        stage.renderer->render({&*stage.target}, std::span(&layer, 1), time, {}, true, false);
    glFinish();
    const double start = processSeconds();
    long count = 0;
    for (auto _ : state) {
        stage.renderer->render({&*stage.target}, std::span(&layer, 1), time, {}, true, false);
        glFinish();
        time += 1.0f / 60;
        ++count;
    }
    return (processSeconds() - start) / double(std::max(count, 1L));
}

void constantColour(benchmark::State& state) {
    Layer layer = Layer::grid(Size{width, height});
    layer.u.mode.y = float(Pass::scanFrame);
    constantSeconds = frames(state, layer);
    state.counters["x_constant"] = 1;
}
BENCHMARK(constantColour)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void particles(benchmark::State& state) {
    const auto preset = ParticlePreset(state.range(0));
    Face face = Face::make("Particles", Effect::trace, {}, float(width) / height);
    face.selectLibrary(MaterialLibrary::particles);
    face.particles = ParticleSettings(preset);
    face.particles->rate = 1; // the whole capacity
    const Layer layer(face, Layer::unit, Size{width, height}, false, std::nullopt);
    const double seconds = frames(state, layer);
    state.SetLabel(std::string(name(preset)));
    if (constantSeconds > 0) state.counters["x_constant"] = seconds / constantSeconds;
}
BENCHMARK(particles)->DenseRange(0, 7)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void simulated(benchmark::State& state) {
    const auto effect = Effect(state.range(0));
    Face face = Face::make("Simulated", effect, {}, float(width) / height);
    const Layer layer(face, Layer::unit, Size{width, height}, false, std::nullopt);
    const double seconds = frames(state, layer);
    state.SetLabel(effect == Effect::swarm ? "swarm" : effect == Effect::frost ? "frost" : "embers");
    if (constantSeconds > 0) state.counters["x_constant"] = seconds / constantSeconds;
}
BENCHMARK(simulated)
    ->Arg(int(Effect::swarm))
    ->Arg(int(Effect::frost))
    ->Arg(int(Effect::embers))
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

} // namespace
} // namespace velmo
