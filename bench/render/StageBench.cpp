// The stage's cost: frames of 1920 × 1080 drawn headless, each case reported as "ratio", its CPU
// time per frame (every thread of the process, so the software rasteriser's too) over that of a
// constant-colour full-screen pass measured alongside it. The ratio carries between
// machines where the wall time does not. Cases: the constant pass, a plain surface, the same
// surface clipped by 48 and by 576 outline points, a bent one, every effect full screen, and a
// wall of 32 surfaces with mixed looks, outlines and bends, and every animated background.

#include "LookSurface.h"
#include "harness/EglContext.h"
#include "harness/Shapes.h"
#include "render/Renderer.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace velmo {
namespace {

constexpr int width = 1920, height = 1080;
constexpr Size output{width, height};

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The context, renderer and target every case shares, made once.
struct Stage {
    std::unique_ptr<test::GlContext> context;
    std::unique_ptr<Renderer> renderer;
    std::optional<RenderTarget> target;
    ProgramName constant;
    VertexArrayName vertexArray;

    static Stage& get() {
        static Stage stage;
        return stage;
    }

private:
    Stage() {
        std::string error;
        context = test::GlContext::create(error);
        if (!context) {
            std::fprintf(stderr, "headless OpenGL: %s\n", error.c_str());
            return;
        }
        renderer = std::make_unique<Renderer>();
        target = RenderTarget::make(width, height, false, "Velmo · bench");
        static constexpr ShaderFile files[] = {
            {"constant.vert",
             "void main() { gl_Position = vec4(vec2(gl_VertexID & 1, gl_VertexID >> 1) * 4.0 "
             "- 1.0, 0.0, 1.0); }\n"},
            {"constant.frag", "layout(location = 0) out vec4 color;\n"
                              "void main() { color = vec4(0.2, 0.4, 0.6, 1.0); }\n"},
        };
        constant = renderProgram("constant.vert", "constant.frag", "Velmo · constant pass", files);
        GLuint array = 0;
        glCreateVertexArrays(1, &array);
        vertexArray.reset(array);
    }
};

void constantFrame() {
    Stage& stage = Stage::get();
    glBindFramebuffer(GL_FRAMEBUFFER, stage.target->framebuffer());
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glUseProgram(stage.constant.get());
    glBindVertexArray(stage.vertexArray.get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Runs `frame` per iteration, finishing the GPU's work each time, and reports the ratio. Every
// iteration also times one constant-colour pass, so both see the same load on the machine.
template<class Frame> void measure(benchmark::State& state, Frame&& frame) {
    Stage& stage = Stage::get();
    if (!stage.renderer || !stage.target) {
        state.SkipWithError("no OpenGL 4.5 core context");
        return;
    }
    frame(0); // programs and per-surface state warm
    glFinish();
    int n = 0;
    double own = 0, reference = 0;
    for (auto _ : state) {
        const double start = processSeconds();
        constantFrame();
        glFinish();
        const double middle = processSeconds();
        frame(n++);
        glFinish();
        own += processSeconds() - middle;
        reference += middle - start;
    }
    state.counters["ratio"] = reference > 0 ? own / reference : 0;
    state.counters["ms"] = own / std::max(n, 1) * 1e3;
}

void drawLayers(const std::vector<Layer>& layers, int n) {
    Stage& stage = Stage::get();
    stage.renderer->render({&*stage.target, {0, 0, 0, 1}}, layers, 20.0f + float(n) / 60, MusicFrame{}, false,
                           false);
}

Layer fullScreen(const Face& face) {
    return Layer(face, Layer::unit, output, false, std::nullopt);
}

// The surface of tintedSurface, clippedSurface and bentSurface, drawn as a scan frame: plain
// white light over the surface through the same warp, mesh and clip mask as any look.
Face tinted() {
    return Face::make("Plain", Effect::trace, {}, float(width) / height);
}

Layer plain(const Face& face) {
    Layer layer = fullScreen(face);
    layer.u.mode.y = float(Pass::scanFrame);
    return layer;
}

void constantPass(benchmark::State& state) {
    measure(state, [](int) { constantFrame(); });
}
BENCHMARK(constantPass)->Unit(benchmark::kMillisecond);

void tintedSurface(benchmark::State& state) {
    const std::vector<Layer> layers{plain(tinted())};
    measure(state, [&](int n) { drawLayers(layers, n); });
}
BENCHMARK(tintedSurface)->Unit(benchmark::kMillisecond);

// The plain surface clipped by a silhouette and cut-outs of `Arg` points in all: an outline of
// two thirds of them and one cut-out of the rest (48 = 32 + 16), or a 64-point outline and eight
// 64-point cut-outs (576).
void clippedSurface(benchmark::State& state) {
    Face face = tinted();
    const int points = int(state.range(0));
    if (points <= 64) {
        face.outline = test::ring(points * 2 / 3, {0.5, 0.5}, 0.48);
        face.cuts.push_back(test::ring(points / 3, {0.5, 0.5}, 0.1));
    } else {
        face.outline = test::ring(64, {0.5, 0.5}, 0.48);
        const int cuts = (points - 64) / 64;
        for (int k = 0; k < cuts; ++k)
            face.cuts.push_back(test::ring(64, {0.2 + 0.6 * k / std::max(cuts - 1, 1), 0.5}, 0.04));
    }
    const std::vector<Layer> layers{plain(face)};
    measure(state, [&](int n) { drawLayers(layers, n); });
}
BENCHMARK(clippedSurface)->Arg(48)->Arg(576)->Unit(benchmark::kMillisecond);

void bentSurface(benchmark::State& state) {
    Face face = tinted();
    face.bends = std::vector<Vec2>{{0.02, -0.03}, {0.03, 0.01}, {-0.01, 0.04}, {-0.03, -0.01}, {0.02, 0.02}};
    const std::vector<Layer> layers{plain(face)};
    measure(state, [&](int n) { drawLayers(layers, n); });
}
BENCHMARK(bentSurface)->Unit(benchmark::kMillisecond);

void effect(benchmark::State& state) {
    const auto e = Effect(state.range(0));
    state.SetLabel(preview::effectName(e));
    const std::vector<Layer> layers{fullScreen(Face::make(preview::effectName(e), e, {}, 16.0f / 9))};
    measure(state, [&](int n) { drawLayers(layers, n); });
}
BENCHMARK(effect)->DenseRange(0, int(allEffects.size()) - 1)->Unit(benchmark::kMillisecond);

// Live frames of a particle surface at its preset's whole capacity, and of the simulated
// effects, whose populations persist from frame to frame at 60 frames a second.
void drawLiveAt(const std::vector<Layer>& layers, float time) {
    Stage& stage = Stage::get();
    stage.renderer->render({&*stage.target, {0, 0, 0, 1}}, layers, time, MusicFrame{}, true, false);
}

void drawLive(const std::vector<Layer>& layers, int n) {
    drawLiveAt(layers, 20.0f + float(n) / 60);
}

void particles(benchmark::State& state) {
    const auto preset = ParticlePreset(state.range(0));
    state.SetLabel(std::string(name(preset)));
    Face face = Face::make("Particles", Effect::trace, {}, 16.0f / 9);
    face.selectLibrary(MaterialLibrary::particles);
    face.particles = ParticleSettings(preset);
    face.particles->rate = 1;
    const std::vector<Layer> layers{fullScreen(face)};
    measure(state, [&](int n) { drawLive(layers, n); });
}
BENCHMARK(particles)->DenseRange(0, int(allParticlePresets.size()) - 1)->Unit(benchmark::kMillisecond);

void simulated(benchmark::State& state) {
    const auto e = Effect(state.range(0));
    state.SetLabel(preview::effectName(e));
    const std::vector<Layer> layers{fullScreen(Face::make(preview::effectName(e), e, {}, 16.0f / 9))};
    measure(state, [&](int n) { drawLive(layers, n); });
}
BENCHMARK(simulated)
    ->Arg(int(Effect::swarm))
    ->Arg(int(Effect::frost))
    ->Arg(int(Effect::embers))
    ->Unit(benchmark::kMillisecond);

// 32 surfaces in an 8 × 4 grid over the picture, slightly keystoned, cycling through the looks
// that draw in the surface pass; every fourth one has an outline and a cut-out, every fifth a bend.
void wall(benchmark::State& state) {
    static constexpr Effect looks[] = {
        Effect::trace,   Effect::ripple,     Effect::prism,    Effect::vault, Effect::relief,
        Effect::mercury, Effect::caustics,   Effect::aurora,   Effect::silk,  Effect::mandala,
        Effect::strata,  Effect::overgrowth, Effect::neural,   Effect::bloom, Effect::fracture,
        Effect::erosion, Effect::abyss,      Effect::features,
    };
    std::vector<Layer> layers;
    for (int k = 0; k < 32; ++k) {
        const double x = (k % 8) / 8.0, y = (k / 8) / 4.0, w = 1 / 8.0, h = 1 / 4.0, s = 0.004 * (k % 3);
        const std::vector<Vec2> corners{{x + s, y}, {x + w, y + s}, {x + w - s, y + h}, {x, y + h - s}};
        const Effect e = looks[std::size_t(k) % std::size(looks)];
        Face face = Face::make(preview::effectName(e), e, {}, float(w * width / (h * height)));
        if (k % 4 == 1) {
            face.outline = test::ring(24, {0.5, 0.5}, 0.47);
            face.cuts.push_back(test::ring(12, {0.5, 0.5}, 0.12));
        }
        if (k % 5 == 2)
            face.bends =
                std::vector<Vec2>{{0.0, -0.02}, {0.02, 0.0}, {0.0, 0.02}, {-0.02, 0.0}, {0.01, 0.01}};
        layers.emplace_back(face, corners, output, false, std::nullopt);
    }
    measure(state, [&](int n) { drawLayers(layers, n); });
}
BENCHMARK(wall)->Unit(benchmark::kMillisecond);

// A full-picture surface showing background `preset`.
Face backgroundFace(BackgroundPreset preset) {
    Face face = Face::make(std::string(name(preset)), Effect::trace, {}, float(width) / height);
    face.selectLibrary(MaterialLibrary::backgrounds);
    face.background = preset;
    return face;
}

// Every animated background full screen, drawn live so its picture is kept between frames as a
// show keeps it; its pixel budget decides how much of the 1920 × 1080 it renders.
void background(benchmark::State& state) {
    const auto preset = BackgroundPreset(state.range(0));
    state.SetLabel(std::string(name(preset)));
    const std::vector<Layer> layers{fullScreen(backgroundFace(preset))};
    measure(state, [&](int n) { drawLive(layers, n); });
}
BENCHMARK(background)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const BackgroundPreset preset : allBackgroundPresets)
            b->Arg(int(preset));
    })
    ->Unit(benchmark::kMillisecond);

// The liquid glass full screen on the frames that keep its probes (Arg 0: times a hundredth of a
// second apart, back and forth) and on those that redraw them (Arg 1: 1/15 s apart).
void glassFrame(benchmark::State& state) {
    const bool probes = state.range(0) == 1;
    state.SetLabel(probes ? "redrawing the probes" : "keeping the probes");
    const std::vector<Layer> layers{fullScreen(backgroundFace(BackgroundPreset::liquidGlass))};
    measure(state, [&](int n) {
        drawLiveAt(layers, probes ? 20.0f + float(n) / 15 : 20.0f + 0.01f * float(n % 2));
    });
}
BENCHMARK(glassFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmo
