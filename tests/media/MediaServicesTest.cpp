// The media services before playback and capture exist: they start nothing, hold nothing, and
// their stops reset what the views read.

#include "media/MediaLibrary.h"
#include "media/ScanCamera.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(ScanCamera, StartsStoppedWithoutAFrame) {
    const ScanCamera feed(true, false);
    EXPECT_TRUE(feed.color());
    EXPECT_FALSE(feed.keepSample());
    EXPECT_FALSE(feed.running());
    EXPECT_FALSE(feed.frame());
    EXPECT_FALSE(feed.desiredDeviceID());
    EXPECT_FALSE(feed.error());
}

TEST(ScanCamera, CancelCaptureShowsItsMessageAndPublishes) {
    ScanCamera camera(false, true);
    int published = 0;
    QObject::connect(&camera, &ScanCamera::changed, [&] { ++published; });
    camera.cancelCapture("Camera disconnected.");
    EXPECT_EQ(camera.error(), "Camera disconnected.");
    camera.cancelCapture();
    EXPECT_FALSE(camera.error());
    EXPECT_FALSE(camera.running());
    EXPECT_EQ(published, 2);
}

TEST(MediaLibrary, HasNoSources) {
    MediaLibrary media;
    media.sync({});
    EXPECT_TRUE(media.sources().empty());
    EXPECT_EQ(MediaSource().frame(1.5), nullptr);
    EXPECT_EQ(MediaSource().orientation, (std::array<float, 4>{1, 0, 0, 1}));
}

} // namespace
} // namespace velmo
