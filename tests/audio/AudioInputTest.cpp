// The audio input before capture exists: silence, and a full stop that resets what the views read.

#include "audio/AudioInput.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(AudioInput, AnswersSilenceUntilEnabled) {
    const AudioInput input;
    EXPECT_FALSE(input.enabled());
    EXPECT_EQ(input.currentMusic(123456789), MusicFrame{});
}

TEST(AudioInput, StopAndResetShowsItsMessageAndPublishes) {
    AudioInput input;
    int published = 0;
    QObject::connect(&input, &AudioInput::changed, [&] { ++published; });
    input.stopAndReset("The microphone is unavailable.");
    EXPECT_EQ(input.error(), "The microphone is unavailable.");
    input.stopAndReset();
    EXPECT_FALSE(input.error());
    EXPECT_FALSE(input.enabled());
    EXPECT_EQ(published, 2);
}

} // namespace
} // namespace velmo
