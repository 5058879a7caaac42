/*
 * Keeps recent frames in bins by clock tick and turns them into curves that scroll between ticks.
 * Recording stores frames unscaled; the drive and amount are applied when a curve is read, so one
 * history can serve differing settings. Point 0 comes from the frame passed in, which should
 * already have gone through current() with the same drive and amount, or it will not match the
 * older points.
 */
#include "audio/MusicHistory.h"

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

float driven(SoundDrive drive, const MusicFrame& frame) {
    switch (drive) {
    case SoundDrive::bass:
        return frame.bass;
    case SoundDrive::mid:
        return frame.mid;
    case SoundDrive::high:
        return frame.high;
    case SoundDrive::hits:
        return frame.onset;
    case SoundDrive::mix:
        break;
    }
    return frame.level;
}

// Point 0 is the newest value; every older point leans towards its newer neighbour by the fraction.
template<class Value> MusicHistory::Curve scrolled(float newest, float fraction, Value value) {
    MusicHistory::Curve curve{};
    curve[0] = newest;
    float newer = newest;
    for (std::size_t j = 1; j < curve.size(); ++j) {
        const float v = value(j);
        // With v 0.2, newer 0.6 and fraction 0.5 the point is 0.4. Near fraction 1 it reaches its
        // neighbour's value, so the shift at the next tick causes no jump.
        curve[j] = v + fraction * (newer - v);
        newer = v;
    }
    return curve;
}

} // namespace

void MusicHistory::record(const MusicFrame& frame, double time) {
    const double x = time * ticksPerSecond;
    const auto t = std::int64_t(std::trunc(x));
    fraction = float(x - double(t));
    const std::int64_t d = t - tick.value_or(t);

    if (d < 0 || d >= std::int64_t(binCount)) {
        bins.fill(MusicFrame{});
    } else if (d > 0) {
        const auto n = std::size_t(d);
        // After time 1.05 (tick 31), time 1.12 gives tick 33 and n is 2: old bins 0 and 1 land in
        // 2 and 3, and the skipped tick in bin 1 becomes silent. The check above keeps n below
        // binCount.
        std::move_backward(bins.begin(), bins.end() - n, bins.end());
        std::fill(bins.begin() + 1, bins.begin() + n, MusicFrame{});
    }

    const float onset = d == 0 ? std::max(frame.onset, bins[0].onset) : frame.onset;
    bins[0] = frame;
    bins[0].onset = onset;
    tick = t;
}

std::array<MusicHistory::Curve, 3> MusicHistory::spectrum(SoundDrive drive, float amount,
                                                          const MusicFrame& current) const {
    std::array<Curve, 3> curves{};
    if (!tick) {
        curves[0].fill(current.bass);
        curves[1].fill(current.mid);
        curves[2].fill(current.high);
        return curves;
    }
    std::array<std::array<float, 3>, binCount> values{};
    // Bin 0 is left out because the newest point is taken from the current frame.
    for (std::size_t j = 1; j < binCount; ++j) {
        if (drive == SoundDrive::mix) {
            const MusicFrame a = bins[j].adjusted(amount);
            values[j] = {a.bass, a.mid, a.high};
        } else {
            values[j].fill(amount * driven(drive, bins[j]));
        }
    }
    const std::array<float, 3> newest{current.bass, current.mid, current.high};
    for (std::size_t band = 0; band < 3; ++band)
        curves[band] = scrolled(newest[band], fraction, [&](std::size_t j) { return values[j][band]; });
    return curves;
}

MusicHistory::Curve MusicHistory::trail(SoundDrive drive, float amount, const MusicFrame& current) const {
    if (!tick) {
        Curve curve{};
        curve[0] = current.onset;
        return curve;
    }
    // For a single drive, current() has put the driven value into onset too, so this start fits
    // any drive.
    return scrolled(current.onset, fraction, [&](std::size_t j) {
        return drive == SoundDrive::mix ? bins[j].adjusted(amount).onset : amount * driven(drive, bins[j]);
    });
}

MusicFrame MusicHistory::current(SoundDrive drive, float amount, const MusicFrame& frame) {
    if (drive == SoundDrive::mix) return frame.adjusted(amount);
    const float v = amount * driven(drive, frame);
    return MusicFrame{v, v, v, v, v, {}};
}

} // namespace velmo
