// One drawn frame's sound shaping: normalise, apply the sensitivity, record, and move every effect's
// filter, as the renderer does once per frame; then one surface's curves.

#include "audio/MaterialMotion.h"
#include "audio/MusicDynamics.h"
#include "audio/MusicHistory.h"

#include <benchmark/benchmark.h>

namespace velmo {
namespace {

MusicFrame sample(int i) {
    MusicFrame f{0.5f, 0.6f, 0.4f, 0.3f, (i % 20) == 0 ? 0.9f : 0.1f, {}};
    for (std::size_t j = 0; j < f.wave.size(); ++j)
        f.wave[j] = (j % 2 ? -0.4f : 0.4f);
    return f;
}

void shapeOneFrame(benchmark::State& state) {
    MusicDynamics dynamics;
    MusicHistory history;
    std::array<MaterialMotion, 22> motions{};
    std::array<MusicFrame, 22> responses{};
    int i = 0;
    for (auto _ : state) {
        const double t = i / 60.0;
        const MusicFrame a = dynamics.process(sample(i), t).adjusted(1.5f);
        history.record(a, t);
        for (std::size_t e = 0; e < motions.size(); ++e)
            responses[e] = motions[e].update(a, Effect(e), t);
        benchmark::DoNotOptimize(responses);
        ++i;
    }
}
BENCHMARK(shapeOneFrame);

void surfaceCurves(benchmark::State& state) {
    MusicHistory history;
    for (int i = 0; i < 40; ++i)
        history.record(sample(i), i / 55.0);
    const MusicFrame current = MusicHistory::current(SoundDrive::mix, 0.8f, sample(3));
    for (auto _ : state) {
        benchmark::DoNotOptimize(history.spectrum(SoundDrive::mix, 0.8f, current));
        benchmark::DoNotOptimize(history.trail(SoundDrive::mix, 0.8f, current));
    }
}
BENCHMARK(surfaceCurves);

} // namespace
} // namespace velmo
