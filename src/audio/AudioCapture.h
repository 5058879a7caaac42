#pragma once
// The seams between the audio input and the system: microphone permission, microphone capture and
// the capture of the computer's own sound. Each has one implementation over the sound server and
// fakes in the tests. Buffer handlers run on the capture thread and must not block or allocate.

#include "audio/AudioSignalAnalyzer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// The failures the user may read, by their message.
enum class AudioInputError { permissionDenied, permissionRestricted, noInputDevice, disconnectedNoDevice };
std::string_view message(AudioInputError error);

// Why a capture could not start: one of the known failures, or the sound server's own error with
// its code and text.
struct CaptureFailure {
    std::optional<AudioInputError> known;
    int code = 0;
    std::string description;

    static CaptureFailure of(AudioInputError error) {
        return {error, int(error), std::string(message(error))};
    }
    bool operator==(const CaptureFailure&) const = default;
};

using AudioBufferHandler =
    std::function<void(const AudioBufferList& buffers, std::int64_t frames, const AudioStreamFormat& format)>;

// Microphone access as the system reports it.
enum class AudioPermission : int { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

class AudioPermissionProviding {
public:
    virtual ~AudioPermissionProviding() = default;
    // Asks for microphone access; the answer may arrive on any thread.
    virtual void requestAccess(std::function<void(bool granted)> completion) = 0;
    virtual AudioPermission authorizationStatus() = 0;
};

class AudioCaptureSession {
public:
    virtual ~AudioCaptureSession() = default;
    // Starts capturing the microphone from nothing (stopping first). `onConfigurationChange` runs on
    // any thread whenever the device being captured is no longer the one to use.
    virtual std::optional<CaptureFailure> start(AudioBufferHandler bufferHandler,
                                                std::function<void()> onConfigurationChange) = 0;
    // Idle afterwards; nothing happens when already idle.
    virtual void stop() = 0;
};

class ComputerCapture {
public:
    virtual ~ComputerCapture() = default;
    // Asynchronously replaces any running capture by a new one; `failure` gets the message to show
    // when it cannot be opened, on the capture service's own thread.
    virtual void start(AudioBufferHandler receive, std::function<void(std::string message)> failure) = 0;
    // Asynchronously stops; safe when nothing runs.
    virtual void stop() = 0;
};

// A desktop asks no permission for sound: access is always granted, and a sound server that refuses
// the connection for access reasons answers the capture start with permissionDenied instead.
class DesktopAudioPermissionProvider final : public AudioPermissionProviding {
public:
    void requestAccess(std::function<void(bool granted)> completion) override { completion(true); }
    AudioPermission authorizationStatus() override { return AudioPermission::authorized; }
};

} // namespace velmo
