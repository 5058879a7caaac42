#include "audio/AudioInput.h"

namespace velmo {

AudioInput::AudioInput(QObject* parent) : QObject(parent) {}

MusicFrame AudioInput::currentMusic(std::uint64_t nowUptimeNanoseconds) const {
    (void)nowUptimeNanoseconds;
    return {};
}

void AudioInput::stopAndReset(std::optional<std::string> errorMessage) {
    ++generation_;
    enabled_ = false;
    error_ = std::move(errorMessage);
    emit changed();
}

} // namespace velmo
