/*
 * Each block passes through two stages that share one running state. processFrame checks the
 * layout, lets configure rebuild the filters when the rate has moved, and hands the samples to
 * runBlock, which mixes the channels to mono, splits the mix into bands, fills the waveform ring
 * and gathers sums and peaks. finalizeBlock then turns those into meters, attack strength and
 * picture, measuring time by the number of frames. Filter memories, powers and ring carry over
 * between calls, so blocks must arrive in time order. A rejected block leaves the meters and
 * picture as they stood.
 */
#include "audio/AudioSignalAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace velmo {

namespace {

// The two sections of a fourth-order Butterworth response.
constexpr double q1 = 0.541196100146197;
constexpr double q2 = 1.3065629648763766;
constexpr double butterworth = 0.7071067811865476;
// The high band reads 3 dB hotter, so cymbals and hats move as much as the low end.
constexpr double highBoost = 1.4125375446227544;

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// One-pole smoothing coefficient for a time constant at a rate.
double alpha(double rate, double tau) {
    return 1 - std::exp(-1 / (rate * tau));
}

// The blend factor of a smoothing step, as the frame values use it.
float blend(double dt, double tau) {
    return clamp01(float(1 - std::exp(-dt / tau)));
}

float finiteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// Copies the bytes instead of casting the pointer, so the sample needs no alignment. Integers are
// divided by the size of their negative extreme, so an int16 of -32768 reads exactly -1; a
// non-finite float reads 0.
template<class Sample> double readSample(const std::byte* at) {
    Sample s;
    std::memcpy(&s, at, sizeof s);
    if constexpr (std::is_same_v<Sample, float>) {
        return std::isfinite(s) ? double(s) : 0.0;
    } else if constexpr (std::is_same_v<Sample, std::int16_t>) {
        return double(s) / 32768.0;
    } else {
        return double(s) / 2147483648.0;
    }
}

int bytesPerSample(AudioSampleFormat format) {
    return format == AudioSampleFormat::int16 ? 2 : 4;
}

// Filter memories feed back into themselves, so a NaN would never leave and silence would shrink
// them into very slow denormal numbers. Both cases become an exact 0.
void flush(double& v) {
    if (!std::isfinite(v) || std::fabs(v) < 1e-18) v = 0;
}

// Has no absolute value, unlike flush: a power must not be negative, because finalizeBlock takes
// its square root.
void flushPower(double& v) {
    if (!std::isfinite(v) || v < 1e-18) v = 0;
}

// The mean square of a block as 0 to 1.
float bandTarget(double sum, std::int64_t n, double boost = 1) {
    return AudioSignalAnalyzer::normalizeRMS(boost * std::sqrt(std::max(sum / double(n), 0.0)));
}

} // namespace

namespace {

// The audio-cookbook second-order high-pass or low-pass; the two differ only in their numerator.
BiquadFilter cookbook(bool high, double cutoff, double sampleRate, double q) {
    // Written as a negated condition so that a NaN argument also fails it and yields the identity
    // filter.
    if (!(sampleRate > 0 && cutoff > 0 && cutoff < 0.5 * sampleRate && q > 0)) return {};
    const double w = 2 * std::numbers::pi * cutoff / sampleRate;
    const double a = std::sin(w) / (2 * q);
    const double a0 = 1 + a;
    const double c = std::cos(w);
    BiquadFilter f;
    // The low-pass passes a constant input unchanged, since its numerator and denominator both add
    // up to 2 * (1 - c) / a0; the high-pass numerator adds up to 0, which removes a constant
    // offset.
    f.b0 = f.b2 = (high ? 1 + c : 1 - c) / 2 / a0;
    f.b1 = (high ? -(1 + c) : 1 - c) / a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - a) / a0;
    return f;
}

} // namespace

BiquadFilter BiquadFilter::highPass(double cutoff, double sampleRate, double q) {
    return cookbook(true, cutoff, sampleRate, q);
}

BiquadFilter BiquadFilter::lowPass(double cutoff, double sampleRate, double q) {
    return cookbook(false, cutoff, sampleRate, q);
}

void AudioSignalAnalyzer::configure(double r) {
    // Runs for each block, so an unchanged rate must return here. Going on would replace the
    // filters with new ones whose memories are zero, and the signal would jump at the block
    // border.
    if (!(std::isfinite(r) && r > 0 && std::fabs(r - configuredSampleRate) > 0.5)) return;
    configuredSampleRate = r;
    // The fraction of the rate caps each cutoff below half the rate, where cookbook would
    // otherwise return the identity. At 4000 Hz the 2000 Hz mid low-pass becomes 1680 Hz; at 48000
    // Hz the fixed values apply.
    dcBlocker = BiquadFilter::highPass(std::min(0.1 * r, 25.0), r, butterworth);
    bassLowPassStage1 = BiquadFilter::lowPass(std::min(0.42 * r, 160.0), r, q1);
    bassLowPassStage2 = BiquadFilter::lowPass(std::min(0.42 * r, 160.0), r, q2);
    midHighPassStage1 = BiquadFilter::highPass(std::min(0.2 * r, 220.0), r, q1);
    midHighPassStage2 = BiquadFilter::highPass(std::min(0.2 * r, 220.0), r, q2);
    midLowPassStage1 = BiquadFilter::lowPass(std::min(0.42 * r, 2000.0), r, q1);
    midLowPassStage2 = BiquadFilter::lowPass(std::min(0.42 * r, 2000.0), r, q2);
    highHighPassStage1 = BiquadFilter::highPass(std::min(0.42 * r, 3000.0), r, q1);
    highHighPassStage2 = BiquadFilter::highPass(std::min(0.42 * r, 3000.0), r, q2);
    waveLowPass = BiquadFilter::lowPass(std::min(0.35 * r, 700.0), r, butterworth);
    powerAlphaWide = alpha(r, 0.004);
    powerAlphaBass = alpha(r, 0.008);
    powerAlphaMid = alpha(r, 0.004);
    powerAlphaHigh = alpha(r, 0.003);
    // The fast powers have shorter time constants than the ones above, so their maxima show a hit
    // that the block mean would blur.
    fastAlphaWide = alpha(r, 0.0025);
    fastAlphaBass = alpha(r, 0.006);
    fastAlphaMid = alpha(r, 0.0025);
    fastAlphaHigh = alpha(r, 0.002);
}

void AudioSignalAnalyzer::reset() {
    for (BiquadFilter* f :
         {&dcBlocker, &bassLowPassStage1, &bassLowPassStage2, &midHighPassStage1, &midHighPassStage2,
          &midLowPassStage1, &midLowPassStage2, &highHighPassStage1, &highHighPassStage2, &waveLowPass})
        f->z1 = f->z2 = 0;
    powerWide = powerBass = powerMid = powerHigh = 0;
    fastPowerWide = fastPowerBass = fastPowerMid = fastPowerHigh = 0;
    onsetBaseLevel = onsetBaseBass = onsetBaseMid = onsetBaseHigh = 0;
    waveRing.fill(0);
    waveWriteIndex = 0;
    waveSamplesWritten = 0;
    wavePeakTracker = 0;
    level = bass = mid = high = onset = 0;
    wave.fill(0);
}

template<class Sample, bool interleaved>
void AudioSignalAnalyzer::runBlock(const AudioBufferList& list, std::int64_t frames, int channels,
                                   Accumulator& accum) {
    const double scale = 1.0 / channels;
    const auto* first = static_cast<const std::byte*>(list.buffers[0].data);
    for (std::int64_t i = 0; i < frames; ++i) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) {
            const std::byte* at = interleaved
                                      ? first + (i * channels + c) * std::int64_t(sizeof(Sample))
                                      : static_cast<const std::byte*>(list.buffers[std::size_t(c)].data) +
                                            i * std::int64_t(sizeof(Sample));
            sum += readSample<Sample>(at);
        }
        double x = sum * scale;
        // Float samples may lie far outside -1 to 1. The limit comes before the filters because
        // their memories would carry a huge value on into many later samples.
        x = std::isfinite(x) ? std::clamp(x, -16.0, 16.0) : 0.0;

        const double d = dcBlocker.run(x);
        // The bands and the picture are all taken from the DC-blocked signal, so a constant offset
        // in the capture does not count as loudness. Each pair of stages in series forms one
        // fourth-order filter.
        const double b = bassLowPassStage2.run(bassLowPassStage1.run(d));
        const double m =
            midLowPassStage2.run(midLowPassStage1.run(midHighPassStage2.run(midHighPassStage1.run(d))));
        const double h = highHighPassStage2.run(highHighPassStage1.run(d));
        const float w = finiteOrZero(float(waveLowPass.run(d)));

        // The mask equals a modulo only because the ring size is a power of two; ringAt relies on
        // the same.
        waveRing[std::size_t(waveWriteIndex & (ringSize - 1))] = w;
        ++waveWriteIndex;
        if (waveSamplesWritten < ringSize) ++waveSamplesWritten;
        accum.wavePeak = std::max(accum.wavePeak, std::fabs(w));

        // Tracks the squared signal at two speeds. The slow value is summed for the block's mean,
        // which drives the meter; the fast one keeps only its maximum, which drives the attack
        // detection.
        const auto power = [](double& smooth, double& fast, double a, double fa, double v, double& sum,
                              double& peak) {
            smooth += a * (v * v - smooth);
            sum += smooth;
            fast += fa * (v * v - fast);
            peak = std::max(peak, fast);
        };
        power(powerWide, fastPowerWide, powerAlphaWide, fastAlphaWide, d, accum.sumWide, accum.maxWide);
        power(powerBass, fastPowerBass, powerAlphaBass, fastAlphaBass, b, accum.sumBass, accum.maxBass);
        power(powerMid, fastPowerMid, powerAlphaMid, fastAlphaMid, m, accum.sumMid, accum.maxMid);
        power(powerHigh, fastPowerHigh, powerAlphaHigh, fastAlphaHigh, h, accum.sumHigh, accum.maxHigh);
    }
}

MusicFrame AudioSignalAnalyzer::processFrame(const AudioBufferList& list, std::int64_t frameCount,
                                             const AudioStreamFormat& format) {
    const double rate = format.sampleRate;
    if (frameCount < 1 || format.channelCount < 1 || !(std::isfinite(rate) && rate > 0)) return frame();
    if (list.buffers.empty()) return frame();
    configure(rate);

    const std::int64_t b = bytesPerSample(format.sampleFormat);
    std::int64_t n = 0;
    int channels = 0;
    if (format.isInterleaved) {
        const AudioBuffer& buffer = list.buffers[0];
        channels = format.channelCount;
        // A buffer too small for one whole frame is refused, so the division below yields at least
        // 1. With 4096 bytes of stereo int16 a frame takes 4 bytes and at most 1024 frames are
        // read.
        if (!buffer.data || std::int64_t(buffer.byteSize) < channels * b) return frame();
        n = std::min(frameCount, std::int64_t(buffer.byteSize) / (channels * b));
    } else {
        // Reads no more channels than there are buffers, and below no more frames than the
        // shortest of them holds, so a format that promises too much cannot lead past the data.
        channels = int(std::min<std::size_t>(list.buffers.size(), std::size_t(format.channelCount)));
        n = frameCount;
        for (int c = 0; c < channels; ++c) {
            const AudioBuffer& buffer = list.buffers[std::size_t(c)];
            if (!buffer.data) return frame();
            n = std::min(n, std::int64_t(buffer.byteSize) / b);
        }
        if (n < 1) return frame();
    }

    Accumulator accum;
    // The format is chosen once per block, and the template arguments spare the inner loop a test
    // per sample.
    switch (format.sampleFormat) {
    case AudioSampleFormat::float32:
        format.isInterleaved ? runBlock<float, true>(list, n, channels, accum)
                             : runBlock<float, false>(list, n, channels, accum);
        break;
    case AudioSampleFormat::int16:
        format.isInterleaved ? runBlock<std::int16_t, true>(list, n, channels, accum)
                             : runBlock<std::int16_t, false>(list, n, channels, accum);
        break;
    case AudioSampleFormat::int32:
        format.isInterleaved ? runBlock<std::int32_t, true>(list, n, channels, accum)
                             : runBlock<std::int32_t, false>(list, n, channels, accum);
        break;
    }
    return finalizeBlock(accum, n, rate);
}

float AudioSignalAnalyzer::normalizeRMS(double rms) {
    if (!(std::isfinite(rms) && rms > 1e-9)) return 0;
    const float db = float(20 * std::log10(rms));
    // Maps 48 dB linearly onto 0 to 1: an rms of 0.1 is -20 dB and gives 34 / 48, about 0.71.
    const float v = (db + 54) / 48;
    return std::isfinite(v) ? clamp01(v) : 0.0f;
}

float AudioSignalAnalyzer::follow(float current, float target, double dt, Response response) {
    const float t = std::isfinite(target) ? clamp01(target) : 0.0f;
    // With a release of 85 ms and a dt of 10 ms, k is about 0.11, so a level of 0.8 falls to about
    // 0.71 on a silent block.
    const float k = blend(dt, current <= t ? response.attack : response.release);
    const float v = current + (t - current) * k;
    if (!std::isfinite(v) || (t == 0 && v < 0.001f)) return 0;
    return clamp01(v);
}

float AudioSignalAnalyzer::decayOnset(float value, double dt) {
    float v = value > 0 ? value * (1 - blend(dt, 0.065)) : 0.0f;
    if (!std::isfinite(v) || v < 0.001f) v = 0;
    return std::min(v, 1.0f);
}

void AudioSignalAnalyzer::flushDenormals() {
    for (BiquadFilter* f :
         {&dcBlocker, &bassLowPassStage1, &bassLowPassStage2, &midHighPassStage1, &midHighPassStage2,
          &midLowPassStage1, &midLowPassStage2, &highHighPassStage1, &highHighPassStage2, &waveLowPass}) {
        flush(f->z1);
        flush(f->z2);
    }
    for (double* p : {&powerWide, &powerBass, &powerMid, &powerHigh, &fastPowerWide, &fastPowerBass,
                      &fastPowerMid, &fastPowerHigh})
        flushPower(*p);
}

MusicFrame AudioSignalAnalyzer::finalizeBlock(const Accumulator& accum, std::int64_t n, double sampleRate) {
    // Comes first because the fast powers are read directly below and must be finite and not
    // negative by then.
    flushDenormals();
    const float targetLevel = bandTarget(accum.sumWide, n);
    const float targetBass = bandTarget(accum.sumBass, n);
    const float targetMid = bandTarget(accum.sumMid, n);
    const float targetHigh = bandTarget(accum.sumHigh, n, highBoost);

    const double dt = double(n) / sampleRate;
    if (std::isfinite(dt) && dt > 0) {
        level = follow(level, targetLevel, dt, levelResponse);
        bass = follow(bass, targetBass, dt, bassResponse);
        mid = follow(mid, targetMid, dt, midResponse);
        high = follow(high, targetHigh, dt, highResponse);

        // The references are kept as they were before this block. Measured against the updated
        // ones, a hit would be partly hidden by the rise it has just caused.
        const float oldLevel = onsetBaseLevel, oldBass = onsetBaseBass, oldMid = onsetBaseMid,
                    oldHigh = onsetBaseHigh;
        const auto base = [dt](float current, double power, double boost = 1) {
            return follow(current, normalizeRMS(boost * std::sqrt(power)), dt, {0.045, 0.07});
        };
        onsetBaseLevel = base(onsetBaseLevel, fastPowerWide);
        onsetBaseBass = base(onsetBaseBass, fastPowerBass);
        onsetBaseMid = base(onsetBaseMid, fastPowerMid);
        onsetBaseHigh = base(onsetBaseHigh, fastPowerHigh, highBoost);

        // The old attack fades before the new one is compared, so a fresh hit shows at full
        // strength in its own frame.
        onset = decayOnset(onset, dt);

        const float peakLevel = normalizeRMS(std::sqrt(accum.maxWide));
        const float peakBass = normalizeRMS(std::sqrt(accum.maxBass));
        const float peakMid = normalizeRMS(std::sqrt(accum.maxMid));
        const float peakHigh = normalizeRMS(highBoost * std::sqrt(accum.maxHigh));
        const float fluxLevel = std::max(peakLevel - oldLevel, 0.0f);
        // Adding up the bands lets a hit spread over several of them count even where the
        // broadband level hardly moves.
        const float fluxBands = 0.5f * std::max(peakBass - oldBass, 0.0f) +
                                0.5f * std::max(peakMid - oldMid, 0.0f) +
                                0.45f * std::max(peakHigh - oldHigh, 0.0f);
        // A rise up to 0.07 is ignored as ordinary movement and 0.42 gives full strength; a rise
        // of 0.245 gives 0.5.
        const float c = clamp01((std::max(fluxLevel, fluxBands) - 0.07f) / 0.35f);
        onset = std::max(onset, c);
    }
    updateWaveform(accum.wavePeak, dt, sampleRate);
    return frame();
}

void AudioSignalAnalyzer::updateWaveform(float blockPeak, double dt, double sampleRate) {
    const float target = (std::isfinite(blockPeak) && blockPeak > 0) ? std::min(blockPeak, 16.0f) : 0.0f;
    // The tracker rises in 15 ms but falls in 120 ms, so the gain drops quickly for a loud sound
    // and does not pump between the beats.
    const float trackerK = blend(dt, target >= wavePeakTracker ? 0.015 : 0.12);
    wavePeakTracker += (target - wavePeakTracker) * trackerK;

    std::array<float, 16> next{};
    bool live = false;
    if (!std::isfinite(wavePeakTracker) || wavePeakTracker < 1e-6f) {
        wavePeakTracker = 0;
    } else if (wavePeakTracker > 0.0015f) {
        float u = 1;
        if (wavePeakTracker < 0.015f) {
            const float v = (wavePeakTracker - 0.0015f) / 0.0135f;
            // Eases the picture in between 0.0015 and 0.015, so faint noise is not blown up to
            // full height. At 0.00825, v is 0.5 and u is 0.5.
            u = v * v * (3 - 2 * v);
        }
        if (waveSamplesWritten > 15) {
            // The picture spans 10 ms, 480 samples at 48000 Hz. Each of its 16 points then covers
            // 30 samples and averages four interpolated readings 7.5 samples apart.
            std::int64_t window = std::clamp<std::int64_t>(std::llround(0.01 * sampleRate), 16, 1536);
            window = std::min(window, waveSamplesWritten);
            const double start = findTriggerStart(window);
            const double step = double(window) / 16;
            const double sub = step / 4;
            // A tracked peak of 0.5 gives a gain of 1.9, so a sample at that peak draws
            // tanh(0.95), about 0.74. The floor of 0.015 bounds the gain.
            const float gain = u / std::max(wavePeakTracker, 0.015f) * 0.95f;
            for (std::size_t i = 0; i < next.size(); ++i) {
                float sum = 0;
                for (const double offset : {0.5, 1.5, 2.5, 3.5}) {
                    const double p = start + double(i) * step + sub * offset;
                    const double whole = std::floor(p);
                    const auto slot = std::int64_t(whole);
                    // The subtraction is done in double, because positions keep growing and a
                    // float would lose their fraction.
                    const float weight = float(p - whole);
                    const float a = ringAt(slot), b = ringAt(slot + 1);
                    sum += a + (b - a) * weight;
                }
                const float v = std::tanh(sum / 4 * gain);
                next[i] = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
            }
        }
        // Judged by this block's own peak, not by the tracker, which is still falling after a
        // sound stops; the slower fade can thus begin at once.
        live = target >= 0.0015f;
    }

    // A live picture follows quickly; towards silence it fades more slowly and settles on exact zeros.
    const float k = dt > 0 ? blend(dt, live ? 0.018 : 0.055) : 1.0f;
    for (std::size_t i = 0; i < wave.size(); ++i) {
        float v = finiteOrZero(wave[i] + (next[i] - wave[i]) * k);
        v = std::clamp(v, -1.0f, 1.0f);
        if (!live && std::fabs(v) < 0.001f) v = 0;
        wave[i] = v;
    }
}

// Returns a fractional ring position from which a full window can be drawn, or the start of the
// newest window when no crossing is found.
double AudioSignalAnalyzer::findTriggerStart(std::int64_t window) const {
    const std::int64_t written = waveSamplesWritten;
    const std::int64_t newest = waveWriteIndex;
    const std::int64_t fallback = newest - window;
    // Keeps the walk inside samples still in the ring: the oldest position it reads is two after
    // the oldest one stored. With 4096 written and a window of 480 this is 3614, cut to 960 below.
    std::int64_t limit = written - window - 2;
    if (limit < 5) return fallback;
    limit = std::min(limit, 2 * window);
    const float threshold = std::max(0.1f * wavePeakTracker, 0.002f);

    // Armed: the newest window opens on a rise above the threshold before any dip to zero.
    bool armed = false;
    const std::int64_t ahead = std::min(written - 1, window / 2);
    for (std::int64_t i = 0; i < ahead; ++i) {
        const float s = ringAt(fallback + i);
        if (s >= threshold) {
            armed = true;
            break;
        }
        if (s <= 0) break;
    }

    // Walk back in time for a rising zero crossing, then confirm it by a trough below the threshold
    // before any further crest.
    bool confirming = false;
    std::int64_t candidate = 0;
    for (std::int64_t i = 0; i <= limit; ++i) {
        const std::int64_t h = fallback - i;
        const float r = ringAt(h);
        if (!confirming) {
            const float nx = ringAt(h + 1);
            // A crossing counts only if a crest above the threshold follows it in time, so small
            // ripples around zero do not start the picture.
            if (nx >= threshold || armed) {
                if (r <= 0 && 0 < nx) {
                    candidate = h;
                    if (i == limit) break;
                    confirming = true;
                }
                armed = true;
            } else {
                armed = false;
            }
            if (!confirming && i == limit) return fallback;
        } else {
            if (r <= -threshold) break;
            // Another crest came before any trough, so the candidate was only a dip within one
            // wave. The search goes on, already armed by this crest.
            if (r >= threshold) {
                if (i == limit) return fallback;
                confirming = false;
                armed = true;
            }
        }
    }
    const float a = ringAt(candidate), b = ringAt(candidate + 1);
    // Places the crossing between two samples, so the picture does not jitter by a whole sample:
    // -0.1 followed by 0.3 gives 0.25.
    const float f = (b - a) > 1e-9f ? std::clamp(-a / (b - a), 0.0f, 1.0f) : 0.0f;
    return double(candidate) + double(f);
}

} // namespace velmo
