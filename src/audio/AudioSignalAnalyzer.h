#pragma once
// The real-time analyser: turns each block of captured PCM into one MusicFrame (broadband level,
// bass, mids, treble, attack strength and a 16-point waveform that starts at a rising zero
// crossing, so a periodic sound draws a still picture). Plain value, no locks, no allocation, no
// failure: a block it cannot read yields the previous frame.

#include "audio/MusicFrame.h"

#include <array>
#include <cstdint>
#include <span>

namespace velmo {

enum class AudioSampleFormat { float32, int16, int32 };

// How a capture source lays out its samples.
struct AudioStreamFormat {
    double sampleRate = 0;
    int channelCount = 0;
    AudioSampleFormat sampleFormat = AudioSampleFormat::float32;
    // One buffer holding all channels frame by frame, or one buffer per channel.
    bool isInterleaved = true;

    bool operator==(const AudioStreamFormat&) const = default;
};

// One buffer of a capture callback, as the sound server hands it over; the bytes belong to the
// caller for the duration of the call.
struct AudioBuffer {
    std::uint32_t channelCount = 0;
    std::uint32_t byteSize = 0;
    const void* data = nullptr;
};

struct AudioBufferList {
    std::span<const AudioBuffer> buffers;
};

// One second-order section in transposed direct form II; coefficients are divided by a0.
struct BiquadFilter {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;

    // Audio-cookbook responses; the identity filter for a cutoff outside (0, rate / 2), a
    // non-positive rate or q.
    static BiquadFilter highPass(double cutoff, double sampleRate, double q);
    static BiquadFilter lowPass(double cutoff, double sampleRate, double q);

    double run(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    bool operator==(const BiquadFilter&) const = default;
};

struct AudioSignalAnalyzer {
    static constexpr int ringSize = 4096;

    // The rising and falling time constants, in seconds, of a value following its target.
    struct Response {
        double attack, release;
    };
    // The meters' responses, shared with the audio input's ageing of old frames.
    static constexpr Response levelResponse{0.008, 0.085}, bassResponse{0.008, 0.095},
        midResponse{0.007, 0.075}, highResponse{0.005, 0.055};

    double configuredSampleRate = 0;
    BiquadFilter dcBlocker;
    BiquadFilter bassLowPassStage1, bassLowPassStage2;
    BiquadFilter midHighPassStage1, midHighPassStage2;
    BiquadFilter midLowPassStage1, midLowPassStage2;
    BiquadFilter highHighPassStage1, highHighPassStage2;
    BiquadFilter waveLowPass;
    double powerAlphaWide = 0, powerAlphaBass = 0, powerAlphaMid = 0, powerAlphaHigh = 0;
    double fastAlphaWide = 0, fastAlphaBass = 0, fastAlphaMid = 0, fastAlphaHigh = 0;
    double powerWide = 0, powerBass = 0, powerMid = 0, powerHigh = 0;
    double fastPowerWide = 0, fastPowerBass = 0, fastPowerMid = 0, fastPowerHigh = 0;
    float onsetBaseLevel = 0, onsetBaseBass = 0, onsetBaseMid = 0, onsetBaseHigh = 0;
    std::array<float, ringSize> waveRing{};
    // Samples ever written; the slot is this count modulo the ring size.
    std::int64_t waveWriteIndex = 0;
    // Samples written, saturating at the ring size.
    std::int64_t waveSamplesWritten = 0;
    // Smoothed peak of the picture's signal: its automatic gain.
    float wavePeakTracker = 0;
    float level = 0, bass = 0, mid = 0, high = 0, onset = 0;
    std::array<float, 16> wave{};

    // Sums and maxima over one block, handed from the per-sample loop to the per-block step.
    struct Accumulator {
        double sumWide = 0, sumBass = 0, sumMid = 0, sumHigh = 0;
        double maxWide = 0, maxBass = 0, maxMid = 0, maxHigh = 0;
        float wavePeak = 0;
    };

    // One analysis block: at most frameCount frames of the buffers, laid out as format says.
    MusicFrame processFrame(const AudioBufferList& audioBufferList, std::int64_t frameCount,
                            const AudioStreamFormat& format);
    // Clears the running state (filter memories, powers, onset references, ring, frame); keeps the
    // configuration, so a restarted source starts from silence without rebuilding its filters.
    void reset();
    // Builds the filters and alphas for a rate more than half a hertz from the configured one.
    void configure(double sampleRate);

    MusicFrame frame() const { return {level, bass, mid, high, onset, wave}; }

    // A root-mean-square value as 0 to 1: -54 dBFS and below read 0, -6 dBFS and above read 1.
    static float normalizeRMS(double rms);
    // One step of a value following its target with separate rising and falling times; a target
    // of 0 snaps a value below 0.001 to 0. Shared with the audio input's ageing of old frames.
    static float follow(float current, float target, double dt, Response response);
    // The attack strength falling back with its 65 ms time constant.
    static float decayOnset(float onset, double dt);

    bool operator==(const AudioSignalAnalyzer&) const = default;

private:
    MusicFrame finalizeBlock(const Accumulator& accum, std::int64_t frameCount, double sampleRate);
    void flushDenormals();
    void updateWaveform(float blockPeak, double dt, double sampleRate);
    double findTriggerStart(std::int64_t windowSamples) const;
    template<class Sample, bool interleaved>
    void runBlock(const AudioBufferList& list, std::int64_t frames, int channels, Accumulator& accum);
    float ringAt(std::int64_t position) const { return waveRing[std::size_t(position & (ringSize - 1))]; }
};

} // namespace velmo
