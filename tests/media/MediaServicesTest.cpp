// The media library before playback exists: it holds nothing.

#include "media/MediaLibrary.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(MediaLibrary, HasNoSources) {
    MediaLibrary media;
    media.sync({});
    EXPECT_TRUE(media.sources().empty());
    EXPECT_EQ(MediaSource().frame(1.5), nullptr);
    EXPECT_EQ(MediaSource().orientation, (std::array<float, 4>{1, 0, 0, 1}));
}

} // namespace
} // namespace velmo
