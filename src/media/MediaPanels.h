#pragma once
// What the camera and media panels of a surface show, worked out from the services' state and
// the surface, without any widget: the rows, labels, what is shown and what is enabled. The
// widgets in views/ draw these and send their edits through the editor.

#include "media/CameraBackend.h"
#include "media/MediaSource.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmo {

struct Face;

namespace MediaPanels {

// One picker row: the camera's id and the name shown.
struct Row {
    std::string id;
    std::string name;

    bool operator==(const Row&) const = default;
};

struct CameraPanel {
    std::vector<Row> rows; // "No cameras" with an empty id when there is none
    bool pickerEnabled = true;
    std::string startLabel;    // "Start camera" or "Stop camera"
    bool startRunning = false; // the button stops the camera
    bool startEnabled = false;
    bool framingShown = false;
    std::optional<std::string> error;
    bool fit = false;
    bool mirror = false;

    bool operator==(const CameraPanel&) const = default;
};

// The camera panel of `face` with camera `chosen` in the picker.
CameraPanel camera(std::span<const CameraDevice> devices, bool running,
                   const std::optional<std::string>& error, bool framing, const Face& face,
                   const std::string& chosen);
// The camera the picker shows after a refresh: the one the feed holds, else the first, else none.
std::string refreshed(const std::optional<std::string>& desired, std::span<const CameraDevice> devices);
// The picker's camera after the list changed: kept while listed, else the first, else none.
std::string followed(const std::string& chosen, std::span<const CameraDevice> devices);

struct Transport {
    enum Kind { none, loading, failed, loop };
    Kind kind = none;
    std::string text;       // loading: "Loading…"; failed: the message
    std::string pauseLabel; // "Pause" or "Resume"
    bool paused = false;
    float speed = 1;
    std::string speedText; // "1.00×"

    bool operator==(const Transport&) const = default;
};

struct MediaPanel {
    std::optional<std::string> fileName; // the last path component, when there is a path
    std::string chooseLabel;             // "Choose media…" or "Replace media…"
    Transport transport;
    bool hiddenNote = false; // "Show this surface to play its media."
    bool fit = false;
    bool mirror = false;
    bool removeShown = false;

    bool operator==(const MediaPanel&) const = default;
};

// The media panel of `face`, whose source in the library is `source` (null when it has none).
MediaPanel media(const Face& face, const MediaSource* source);

// The speed slider: 0.25 to 2 in steps of 0.05.
constexpr float minimumSpeed = 0.25f;
constexpr float maximumSpeed = 2.0f;
constexpr float speedStep = 0.05f;
std::string speedText(float speed);

// The media file chooser's extensions, in order; each also in upper case, since the file
// dialog matches names by case.
std::vector<std::string> chooserPatterns();

inline constexpr const char* cameraNote =
    "One live feed for all camera surfaces. Aim away from the projected image to avoid video feedback.";
inline constexpr const char* mediaNote =
    "Movies loop silently. Transparency reveals surfaces underneath. Maps link to files on this computer.";
inline constexpr const char* hiddenText = "Show this surface to play its media.";
inline constexpr const char* framingHelp = "Open the camera's framing controls to zoom, pan, tilt or focus.";

} // namespace MediaPanels
} // namespace velmo
