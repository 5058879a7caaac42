// What the camera and media panels show for the services' states and the surface's settings.

#include "media/MediaPanels.h"

#include "MediaFixtures.h"
#include "document/Face.h"
#include "harness/EventLoop.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace MediaPanels;

// Each call makes new ids, so two surfaces built here are distinct. The tests then set only the
// fields their case is about.
Face surface() {
    return Face::make("Wall", Effect::trace, {Uuid::make(), Uuid::make(), Uuid::make(), Uuid::make()}, 1);
}

TEST(CameraPanel, StartNeedsACameraAndAVisibleSurfaceButStopAlwaysWorks) {
    const std::vector<CameraDevice> two{{"a", "Desk Cam", false}, {"b", "Room Cam", false}};
    Face shown = surface();
    Face hidden = surface();
    hidden.visible = false;
    hidden.fitVideo = true;
    hidden.mirror = true;
    // The first five fields are the input of one call of camera(), the rest is the panel expected
    // from it; the name is printed when a row fails.
    struct Case {
        const char* name;
        std::vector<CameraDevice> devices;
        bool running;
        const Face* face;
        std::string chosen;
        bool startEnabled, pickerEnabled, framingShown;
        std::string label;
    };
    // The last two rows differ in `running` alone. On a hidden surface a stopped camera can't be
    // started, but a running one can still be stopped, so startEnabled turns true. Running also
    // locks the picker and brings up the framing controls.
    const std::vector<Case> cases{
        {"no cameras", {}, false, &shown, "", false, true, false, "Start camera"},
        {"a camera", two, false, &shown, "a", true, true, false, "Start camera"},
        {"hidden surface", two, false, &hidden, "a", false, true, false, "Start camera"},
        {"running on a hidden surface", two, true, &hidden, "a", true, false, true, "Stop camera"},
    };
    for (const auto& c : cases) {
        const auto p = camera(c.devices, c.running, std::nullopt, true, *c.face, c.chosen);
        EXPECT_EQ(p.startEnabled, c.startEnabled) << c.name;
        EXPECT_EQ(p.pickerEnabled, c.pickerEnabled) << c.name;
        EXPECT_EQ(p.framingShown, c.framingShown) << c.name;
        EXPECT_EQ(p.startLabel, c.label) << c.name;
    }
    // An empty device list still yields one row, with an empty id, so the picker has something to
    // display.
    EXPECT_EQ(camera({}, false, std::nullopt, false, shown, "").rows, (std::vector<Row>{{"", "No cameras"}}));
    const auto p = camera(two, true, "Camera interrupted.", false, hidden, "a");
    EXPECT_FALSE(p.framingShown); // a camera without framing controls
    EXPECT_EQ(p.error, "Camera interrupted.");
    EXPECT_TRUE(p.fit && p.mirror);
    EXPECT_EQ(p.rows.size(), 2u);
}

TEST(CameraPanel, ThePickerFollowsTheFeedAndTheDeviceList) {
    const std::vector<CameraDevice> two{{"a", "Desk Cam", false}, {"b", "Room Cam", false}};
    // The feed's own camera wins over the list order; without one the first device is taken, and
    // without devices the id is empty.
    EXPECT_EQ(refreshed(std::string("b"), two), "b");
    EXPECT_EQ(refreshed(std::nullopt, two), "a");
    EXPECT_EQ(refreshed(std::nullopt, {}), "");
    // A choice that is still in the list is kept.
    EXPECT_EQ(followed("b", two), "b");
    EXPECT_EQ(followed("gone", two), "a"); // the chosen camera was unplugged
    EXPECT_EQ(followed("a", {}), "");
}

TEST(MediaPanel, ShowsTheFileTheSourceStateAndTheTransport) {
    test::application();
    Face face = surface();
    auto p = media(face, nullptr);
    EXPECT_EQ(p.chooseLabel, "Choose media\u2026");
    EXPECT_FALSE(p.fileName);
    EXPECT_FALSE(p.removeShown);
    EXPECT_FALSE(p.hiddenNote);
    face.visible = false;
    EXPECT_TRUE(media(face, nullptr).hiddenNote);

    face.visible = true;
    face.media = true;
    face.mediaPath = "/films/a very long name/Harbour at dusk.MOV";
    face.mediaFit = true;
    // No wait stands between this constructor and the expectations, so a path without a file has
    // to show as failed at once, not as loading.
    MediaSource missing(*face.mediaPath, [] { return 0.0; });
    p = media(face, &missing);
    EXPECT_EQ(p.fileName, "Harbour at dusk.MOV");
    EXPECT_EQ(p.chooseLabel, "Replace media\u2026");
    EXPECT_TRUE(p.removeShown && p.fit && !p.mirror);
    EXPECT_EQ(p.transport.kind, Transport::failed);
    EXPECT_EQ(p.transport.text, MediaSource::unreadable);

    const auto gif = test::ffmpeg("-f lavfi -i color=red:s=2x2:r=10 -frames:v 2", "two.gif");
    ASSERT_FALSE(gif.empty());
    MediaSource loading(gif.string(), [] { return 0.0; });
    EXPECT_EQ(media(face, &loading).transport.text, "Loading\u2026");
    ASSERT_TRUE(test::waitFor([&] { return loading.status().kind != MediaSource::Status::loading; }));
    // The pause and the speed are set on the surface and not passed to the source, so the label
    // and the speed text below must come from the surface.
    face.mediaPaused = true;
    face.mediaRate = 0.25f;
    const Transport t = media(face, &loading).transport;
    EXPECT_EQ(t.kind, Transport::loop);
    EXPECT_EQ(t.pauseLabel, "Resume");
    EXPECT_EQ(t.speedText, "0.25\u00d7");
}

TEST(MediaPanel, TheChooserListsEveryExtensionInBothCases) {
    const auto patterns = chooserPatterns();
    // Twelve extensions in lower and upper case make the 24 patterns.
    EXPECT_EQ(patterns.size(), 24u);
    EXPECT_EQ(patterns.front(), "*.mov");
    EXPECT_NE(std::find(patterns.begin(), patterns.end(), "*.MOV"), patterns.end());
    EXPECT_NE(std::find(patterns.begin(), patterns.end(), "*.HEIC"), patterns.end());
    // Two decimals are kept even for a whole number.
    EXPECT_EQ(speedText(2), "2.00\u00d7");
}

} // namespace
} // namespace velmo
