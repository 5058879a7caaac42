#pragma once
// Sound capture from the microphone and the computer's own output, owned by the editor. Capture is
// not built yet: the input is never enabled and always answers silence. Constructing it starts
// nothing.

#include "audio/MusicFrame.h"

#include <QObject>
#include <cstdint>
#include <optional>
#include <string>

namespace velmo {

class AudioInput : public QObject {
    Q_OBJECT
public:
    explicit AudioInput(QObject* parent = nullptr);

    // The sound to render now (monotonic uptime in nanoseconds): the all-zero frame while sound
    // input is not enabled.
    MusicFrame currentMusic(std::uint64_t nowUptimeNanoseconds) const;

    bool enabled() const { return enabled_; }
    // The message under the sound controls, or none.
    const std::optional<std::string>& error() const { return error_; }

    // The full stop (on quit, with no message): late results of an earlier start are dropped, the
    // input is disabled and its meters fall silent, and `errorMessage` becomes the shown error.
    // Never fails.
    void stopAndReset(std::optional<std::string> errorMessage = std::nullopt);

signals:
    void changed();

private:
    bool enabled_ = false;
    std::optional<std::string> error_;
    std::uint64_t generation_ = 0;
};

} // namespace velmo
