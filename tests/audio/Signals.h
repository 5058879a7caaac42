#pragma once
// Synthetic sound for the audio tests and benchmarks: blocks of interleaved float samples as a
// capture source hands them over.

#include "audio/AudioSignalAnalyzer.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace velmo::test {

// Interleaved float32 at a rate, the layout the sound server delivers.
inline AudioStreamFormat floatFormat(double rate = 48000, int channels = 1) {
    return {rate, channels, AudioSampleFormat::float32, true};
}

// One block handed to an analyser: `frames` frames of `channels` interleaved samples.
inline MusicFrame feedBlock(AudioSignalAnalyzer& analyzer, const std::vector<float>& samples,
                            int channels = 1, double rate = 48000) {
    const AudioBuffer buffer{std::uint32_t(channels), std::uint32_t(samples.size() * sizeof(float)),
                             samples.data()};
    return analyzer.processFrame({{&buffer, 1}}, std::int64_t(samples.size()) / channels,
                                 floatFormat(rate, channels));
}

// A mono signal as a function of the sample index, cut into blocks.
class Tone {
public:
    explicit Tone(std::function<float(std::int64_t)> signal, double rate = 48000)
        : signal_(std::move(signal)), rate_(rate) {}

    static Tone sine(double hz, double amplitude, double rate = 48000) {
        return Tone(
            [=](std::int64_t i) {
                return float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
            },
            rate);
    }
    static Tone silence(double rate = 48000) {
        return Tone([](std::int64_t) { return 0.0f; }, rate);
    }

    std::vector<float> block(std::int64_t frames) {
        std::vector<float> out(static_cast<std::size_t>(frames));
        for (auto& s : out)
            s = signal_(next_++);
        return out;
    }
    // Feeds `seconds` of the signal in blocks; returns the last frame.
    MusicFrame run(AudioSignalAnalyzer& analyzer, double seconds, std::int64_t blockFrames = 480) {
        MusicFrame last = analyzer.frame();
        const auto blocks = std::int64_t(std::llround(seconds * rate_ / double(blockFrames)));
        for (std::int64_t b = 0; b < blocks; ++b)
            last = feedBlock(analyzer, block(blockFrames), 1, rate_);
        return last;
    }
    std::int64_t position() const { return next_; }

private:
    std::function<float(std::int64_t)> signal_;
    double rate_;
    std::int64_t next_ = 0;
};

} // namespace velmo::test
