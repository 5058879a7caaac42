// The camera and media panels drive the editor and the services: every control makes its edit of
// the surface, a file chosen again loads afresh, a speed drag is one undo step, and the camera
// panel starts only what it may.

#include "FakeCameras.h"
#include "MediaFixtures.h"
#include "document/Face.h"
#include "editor/Editor.h"
#include "harness/EventLoop.h"
#include "media/views/CameraControls.h"
#include "media/views/MediaControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace velmo {
namespace {

// Finds a button by its exact text, or returns null. Labels change with the panel's state, so the
// tests look a button up again after an action that renames it.
QPushButton* button(QWidget& w, const QString& text) {
    for (auto* b : w.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// `editor` comes after `now`, which its clock reads, and before `id`, which is taken from its map.
// face() searches the map on each call, so a test sees the surface as the latest edit left it; the
// id must still be in the map.
struct Panels : ::testing::Test {
    double now = 10;
    Editor editor{nullptr, {}, [this] { return now; }};
    Uuid id = editor.map().faces.front().id;
    const Face& face() const {
        return *std::find_if(editor.map().faces.begin(), editor.map().faces.end(),
                             [&](const Face& f) { return f.id == id; });
    }
};

TEST_F(Panels, MediaControlsEditTheSurfaceAndReloadTheSameFile) {
    const auto gif = test::ffmpeg("-f lavfi -i color=red:s=2x2:r=10 -frames:v 3", "panel.gif");
    ASSERT_FALSE(gif.empty());
    editor.update(id, [](Face& f) { f.media = true; });
    MediaControls panel(editor, editor.media(), id);
    std::string offered = gif.string();
    // Stands in for the file dialog. `offered` is captured by reference, so the test changes the
    // next answer by assigning to it; an empty string means the dialog was cancelled.
    panel.setChooser([&](QWidget*) { return offered; });
    panel.show();

    button(panel, "Choose media\u2026")->click();
    EXPECT_EQ(face().mediaPath, gif.string());
    EXPECT_EQ(face().mediaPaused, false);
    ASSERT_TRUE(editor.media().sources().contains(id));
    // Held so that the next choice can be told apart: the path stays equal, yet the source must be
    // a new one.
    const auto first = editor.media().sources().at(id);
    ASSERT_NE(button(panel, "Replace media\u2026"), nullptr);
    button(panel, "Replace media\u2026")->click(); // the same file again
    EXPECT_NE(editor.media().sources().at(id), first);
    offered.clear();
    button(panel, "Replace media\u2026")->click(); // cancelled
    EXPECT_EQ(face().mediaPath, gif.string());

    const auto source = editor.media().sources().at(id);
    ASSERT_TRUE(test::waitFor([&] { return source->status().kind == MediaSource::Status::loop; }));
    // The source is ready, but the panel may not have heard of it yet. Running the pending events
    // lets it show the Pause button before that is looked up.
    QCoreApplication::processEvents();
    button(panel, "Pause")->click();
    EXPECT_EQ(face().mediaPaused, true);
    EXPECT_EQ(source->rate, 0.0f);
    button(panel, "Resume")->click();
    EXPECT_EQ(face().mediaPaused, false);

    // A whole drag of the speed slider is one step.
    auto* slider = panel.findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    // setValue alone doesn't count as a drag, so the press and release signals are emitted by hand
    // around it. The stop at 30 must not become a step of its own: a single undo has to lead back
    // to no rate at all.
    emit slider->sliderPressed();
    slider->setValue(30);
    slider->setValue(40);
    emit slider->sliderReleased();
    EXPECT_FLOAT_EQ(*face().mediaRate, 2.0f);
    editor.undo(false);
    EXPECT_FALSE(face().mediaRate.has_value());
    // True redoes the step that false undid.
    editor.undo(true);

    // The button with id 1 is the choice that sets the fit.
    panel.findChildren<QButtonGroup*>().front()->button(1)->click();
    EXPECT_EQ(face().mediaFit, true);
    panel.findChild<QCheckBox*>()->click();
    EXPECT_EQ(face().mediaMirror, true);
    // Removing clears the path, switches media off and drops the source in one click.
    button(panel, "Remove media")->click();
    EXPECT_FALSE(face().mediaPath);
    EXPECT_EQ(face().media, false);
    EXPECT_FALSE(editor.media().sources().contains(id));
}

TEST_F(Panels, CameraControlsStartOnlyAChosenCameraOnAVisibleSurface) {
    // The feed and the test share this backend, so the test can change the cameras while the feed
    // uses them.
    auto cameras = std::make_shared<test::FakeCameras>();
    ScanCamera feed(true, false, cameras);
    CameraControls panel(editor, feed, id);
    panel.show(); // lists the cameras: none
    // The same button serves for stopping, so the pointer stays good when the text changes to
    // "Stop camera".
    auto* start = button(panel, "Start camera");
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(panel.findChild<QComboBox*>()->currentText(), "No cameras");

    cameras->list = {{"usb-1", "Desk Cam", false}, {"usb-2", "Room Cam", false}};
    // Changing the fake's list sends no signal, so the panel is told to read it again.
    panel.refresh();
    EXPECT_EQ(panel.chosen(), "usb-1");
    EXPECT_TRUE(start->isEnabled());
    editor.update(id, [](Face& f) { f.visible = false; });
    EXPECT_FALSE(start->isEnabled());
    editor.update(id, [](Face& f) { f.visible = true; });

    start->click();
    ASSERT_TRUE(test::waitFor([&] { return feed.running(); }));
    EXPECT_EQ(start->text(), "Stop camera");
    EXPECT_FALSE(panel.findChild<QComboBox*>()->isEnabled());

    // Unplugging the chosen camera moves the picker to the one left.
    cameras->list = {{"usb-2", "Room Cam", false}};
    cameras->disconnected("usb-1", "Desk Cam");
    EXPECT_FALSE(feed.running());
    EXPECT_EQ(panel.chosen(), "usb-2");

    // The feed has stopped by now, yet both settings still change, since they belong to the
    // surface.
    panel.findChildren<QButtonGroup*>().front()->button(1)->click();
    EXPECT_EQ(face().fitVideo, true);
    panel.findChild<QCheckBox*>()->click();
    EXPECT_EQ(face().mirror, true);
}

} // namespace
} // namespace velmo
