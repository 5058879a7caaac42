#include "audio/MusicFrame.h"

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

// The divisor uses the magnitude so that negative samples saturate like positive ones instead of
// blowing up as the signed value approaches -1/(gain - 1).
float shaped(float value, float gain, float knee) {
    return gain * value / (knee * std::fabs(value) + 1);
}

} // namespace

MusicFrame MusicFrame::adjusted(float gain) const {
    const float knee = std::max(gain - 1, 0.0f);
    MusicFrame out;
    out.level = shaped(level, gain, knee);
    out.bass = shaped(bass, gain, knee);
    out.mid = shaped(mid, gain, knee);
    out.high = shaped(high, gain, knee);
    out.onset = shaped(onset, gain, knee);
    for (std::size_t i = 0; i < wave.size(); ++i)
        out.wave[i] = shaped(wave[i], gain, knee);
    return out;
}

} // namespace velmo
