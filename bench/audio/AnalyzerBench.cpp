// The analyser's cost on the capture thread: one second of 48 kHz stereo float sound in 10 ms
// blocks, as the sound server delivers it. "core%" is the share of one core that second costs. The
// reference only mixes the same blocks to mono, the least any analysis must do.

#include "audio/AudioSignalAnalyzer.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace velmo {
namespace {

constexpr int rate = 48000;
constexpr int blockFrames = 480;
constexpr int blocksPerSecond = rate / blockFrames;

// One second of music-like stereo: a bass line, a melody, hiss and a click every quarter second.
std::vector<float> oneSecond() {
    std::vector<float> samples(std::size_t(rate) * 2);
    std::uint32_t noise = 12345;
    for (int i = 0; i < rate; ++i) {
        const double t = double(i) / rate;
        noise = noise * 1664525u + 1013904223u;
        const double hiss = (double(noise >> 8) / double(1 << 24) - 0.5) * 0.05;
        const double v = 0.4 * std::sin(2 * std::numbers::pi * 55 * t) +
                         0.2 * std::sin(2 * std::numbers::pi * 880 * t) + hiss + (i % 12000 == 0 ? 0.8 : 0.0);
        samples[std::size_t(i) * 2] = float(v);
        samples[std::size_t(i) * 2 + 1] = float(v * 0.9);
    }
    return samples;
}

void report(benchmark::State& state) {
    // One second of sound per iteration: the time it takes, in hundredths of a second, is the
    // percentage of a core.
    state.counters["core%"] =
        benchmark::Counter(0.01, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void analyseOneSecond(benchmark::State& state) {
    const auto samples = oneSecond();
    auto analyzer = std::make_unique<AudioSignalAnalyzer>();
    const AudioStreamFormat format{double(rate), 2, AudioSampleFormat::float32, true};
    for (auto _ : state) {
        for (int b = 0; b < blocksPerSecond; ++b) {
            const AudioBuffer buffer{2, blockFrames * 2 * sizeof(float),
                                     samples.data() + std::size_t(b) * blockFrames * 2};
            benchmark::DoNotOptimize(analyzer->processFrame({{&buffer, 1}}, blockFrames, format));
        }
    }
    report(state);
}
BENCHMARK(analyseOneSecond);

void mixOneSecond(benchmark::State& state) {
    const auto samples = oneSecond();
    std::vector<double> mono(blockFrames);
    for (auto _ : state) {
        for (int b = 0; b < blocksPerSecond; ++b) {
            const float* block = samples.data() + std::size_t(b) * blockFrames * 2;
            for (int i = 0; i < blockFrames; ++i)
                mono[std::size_t(i)] = (double(block[2 * i]) + double(block[2 * i + 1])) * 0.5;
            benchmark::DoNotOptimize(mono.data());
            benchmark::ClobberMemory();
        }
    }
    report(state);
}
BENCHMARK(mixOneSecond);

} // namespace
} // namespace velmo
