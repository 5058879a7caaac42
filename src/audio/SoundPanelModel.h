#pragma once
// What the sound panel shows, decided without any widget: which rows appear, their texts and
// values, and the geometry of the waveform and the meters. The panel's widgets only show it.

#include "audio/AudioInput.h"
#include "audio/MusicFrame.h"
#include "document/Face.h"

#include <array>
#include <optional>
#include <string>

namespace velmo {

// What the panel reads from the audio input and the editor on every refresh.
struct SoundPanelInput {
    bool desiredEnabled = false;
    bool enabled = false;
    SoundSource source = SoundSource::microphone;
    std::optional<std::string> error;
    MusicFrame meters;
    // The document's gain.
    float sensitivity = 1;
    // The selected surface, or none.
    const Face* face = nullptr;
};

struct SoundMeter {
    std::string label;
    float value = 0;
    // The filled share of the bar, 0 to 1.
    float fill = 0;
    // The value for assistive technology: whole percent, truncated.
    std::string spoken;
};

struct SoundPanelModel {
    // The meters' labels, in the order of `meters`.
    static constexpr std::array<const char*, 4> meterLabels{"Bass", "Mids", "Treble", "Attack"};

    // The toggle shows the wish, so it stays on while permission is asked or a reconnect waits.
    bool toggle = false;
    SoundSource source = SoundSource::microphone;
    // The orange message.
    std::optional<std::string> error;
    // The waveform, the meters and the sensitivity appear only while capture runs.
    bool live = false;
    // The meters' frame: what the effects receive before the renderer's own shaping.
    MusicFrame frame;
    std::array<SoundMeter, meterLabels.size()> meters;
    float sensitivity = 1;
    // The selected surface's rows.
    bool showReacts = false;
    bool reacts = false;
    bool showDrive = false;
    SoundDrive drive = SoundDrive::mix;
    float response = 0.7f;
    std::string motionText;
    // The line under the source picker while capture is off and nothing went wrong.
    std::optional<std::string> caption;

    static SoundPanelModel make(const SoundPanelInput& input);
    bool operator==(const SoundPanelModel&) const = default;
};

// What each source listens to, in the panel's words.
std::string_view caption(SoundSource source);
// The filled share of a meter: the value clamped to 0 to 1; nothing for a negative or non-numeric one.
float meterFill(float value);
// Whole percent followed by "%": truncated for a meter, rounded for a setting.
std::string truncatedPercent(float value);
std::string roundedPercent(float value);
// The waveform's 16 points in a box of the given size, left to right, y growing downward: a silent
// frame lies along the middle.
std::array<std::array<double, 2>, 16> wavePoints(const MusicFrame& frame, double width, double height);

} // namespace velmo
