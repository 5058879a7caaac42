/*
 * Works out what the camera and media panels show as plain values, built afresh from the arguments
 * with nothing kept between calls. The picker helpers settle on a camera id, which the camera
 * panel takes as the chosen one. The media panel reads its settings from the surface and its
 * playback state from the source.
 */
#include "media/MediaPanels.h"

#include "document/Face.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace velmo::MediaPanels {

CameraPanel camera(std::span<const CameraDevice> devices, bool running,
                   const std::optional<std::string>& error, bool framing, const Face& face,
                   const std::string& chosen) {
    CameraPanel p;
    for (const auto& d : devices)
        p.rows.push_back({d.id, d.name});
    // The placeholder's empty id is also what refreshed and followed return for an empty list.
    if (p.rows.empty()) p.rows.push_back({"", "No cameras"});
    p.pickerEnabled = !running;
    p.startRunning = running;
    p.startLabel = running ? "Stop camera" : "Start camera";
    // A running camera can be stopped even when the surface is hidden or nothing is chosen;
    // starting needs both a chosen camera and a visible surface.
    p.startEnabled = running || (!chosen.empty() && face.visible);
    p.framingShown = running && framing;
    p.error = error;
    p.fit = face.fitVideo.value_or(false);
    p.mirror = face.mirror.value_or(false);
    return p;
}

std::string refreshed(const std::optional<std::string>& desired, std::span<const CameraDevice> devices) {
    // Returned even when that camera is not in the list, unlike in followed.
    if (desired) return *desired;
    return devices.empty() ? std::string() : devices.front().id;
}

std::string followed(const std::string& chosen, std::span<const CameraDevice> devices) {
    if (std::any_of(devices.begin(), devices.end(), [&](const CameraDevice& d) { return d.id == chosen; }))
        return chosen;
    return devices.empty() ? std::string() : devices.front().id;
}

std::string speedText(float speed) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f\u00d7", double(speed));
    return text;
}

MediaPanel media(const Face& face, const MediaSource* source) {
    MediaPanel p;
    if (face.mediaPath) p.fileName = std::filesystem::path(*face.mediaPath).filename().string();
    p.chooseLabel = face.mediaPath ? "Replace media\u2026" : "Choose media\u2026";
    p.removeShown = face.mediaPath.has_value();
    p.hiddenNote = !source && !face.visible;
    p.fit = face.mediaFit.value_or(false);
    p.mirror = face.mediaMirror.value_or(false);
    if (source) {
        Transport& t = p.transport;
        switch (source->status().kind) {
        case MediaSource::Status::loading:
            t.kind = Transport::loading;
            t.text = "Loading\u2026";
            break;
        // A still has nothing to pause or speed up, so the transport keeps its default kind, none.
        case MediaSource::Status::still:
            break;
        case MediaSource::Status::failed:
            t.kind = Transport::failed;
            t.text = source->status().message;
            break;
        case MediaSource::Status::loop:
            t.kind = Transport::loop;
            t.paused = face.mediaPaused.value_or(false);
            t.pauseLabel = t.paused ? "Resume" : "Pause";
            // Taken from the surface, not from the source, whose rate is 0 while paused: a movie
            // paused at 1.5 still reads 1.50×.
            t.speed = face.mediaRate.value_or(1.0f);
            t.speedText = speedText(t.speed);
            break;
        }
    }
    return p;
}

std::vector<std::string> chooserPatterns() {
    static const char* const extensions[] = {"mov",  "mp4", "m4v",  "png",  "apng", "jpg",
                                             "jpeg", "gif", "heic", "webp", "tif",  "tiff"};
    std::vector<std::string> patterns;
    for (const char* e : extensions) {
        std::string upper = e;
        // toupper is undefined for negative values, which a plain char may hold, hence the
        // unsigned char.
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return char(std::toupper(c)); });
        patterns.push_back(std::string("*.") + e);
        patterns.push_back("*." + upper);
    }
    return patterns;
}

} // namespace velmo::MediaPanels
