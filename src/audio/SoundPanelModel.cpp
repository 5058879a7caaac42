/*
 * Turns the sound settings and latest meters into the values and texts the sound panel shows.
 * make() starts from an empty model and fills the meters only while capture is enabled, and the
 * surface's rows only if that surface can react as well. The small functions before it format
 * single values and hold no state.
 */
#include "audio/SoundPanelModel.h"

#include <algorithm>
#include <cmath>

namespace velmo {

std::string_view caption(SoundSource source) {
    switch (source) {
    case SoundSource::microphone:
        return "Use the input selected in the sound settings.";
    case SoundSource::computer:
        return "React to audio playing on this computer.";
    case SoundSource::all:
        return "Use this computer's playback and the microphone together.";
    }
    return {};
}

float meterFill(float value) {
    // Written as a negation so that NaN also gives an empty meter.
    if (!(value > 0)) return 0;
    return std::min(value, 1.0f);
}

std::string truncatedPercent(float value) {
    const double percent = double(value * 100.0f);
    if (!std::isfinite(percent)) return "0%";
    // The clamp keeps the cast within range. Truncation shows 0.999 as 99%, where roundedPercent
    // gives 100%.
    return std::to_string(static_cast<long long>(std::clamp(percent, -1e9, 1e9))) + "%";
}

std::string roundedPercent(float value) {
    const double percent = double(value * 100.0f);
    if (!std::isfinite(percent)) return "0%";
    return std::to_string(std::llround(std::clamp(percent, -1e9, 1e9))) + "%";
}

std::array<std::array<double, 2>, 16> wavePoints(const MusicFrame& frame, double width, double height) {
    std::array<std::array<double, 2>, 16> points{};
    // Dividing by 15 puts the last of 16 points exactly at the width. Samples of 1 and -1 land at
    // 0.04 and 0.96 of the height, leaving a margin.
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {width * double(i) / 15, height * (0.5 - 0.46 * double(frame.wave[i]))};
    return points;
}

SoundPanelModel SoundPanelModel::make(const SoundPanelInput& in) {
    SoundPanelModel m;
    m.toggle = in.desiredEnabled;
    m.source = in.source;
    m.error = in.error;
    m.live = in.enabled;
    m.sensitivity = in.sensitivity;
    if (m.live) {
        m.frame = in.meters.adjusted(in.sensitivity);
        const std::array<float, meterLabels.size()> values{m.frame.bass, m.frame.mid, m.frame.high,
                                                           m.frame.onset};
        for (std::size_t i = 0; i < values.size(); ++i)
            m.meters[i] = {meterLabels[i], values[i], meterFill(values[i]), truncatedPercent(values[i])};
    }
    // The surface's rows: only while capture runs, and never for the camera or a movie.
    if (m.live && in.face && !in.face->camera.value_or(false) && !in.face->media.value_or(false)) {
        m.showReacts = true;
        m.reacts = in.face->reacts;
        m.showDrive = m.reacts;
        m.drive = in.face->drive.value_or(SoundDrive::mix);
        m.response = in.face->response.value_or(0.7f);
        m.motionText = roundedPercent(m.response);
    }
    // The qualifier is needed because the member named caption hides the function here.
    if (!in.enabled && !in.error) m.caption = std::string(velmo::caption(in.source));
    return m;
}

} // namespace velmo
