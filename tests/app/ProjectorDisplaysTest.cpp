// The projector output on real X screens: an X server with two virtual monitors that the test
// plugs and unplugs, the editor window on the first and the projector window on the second.

#include "app/views/Workspace.h"
#include "editor/Editor.h"
#include "render/views/DesktopOutput.h"
#include "render/views/ProjectorWindow.h"
#include "render/views/RendererContext.h"
#include "render/views/StageView.h"
#include "render/views/SurfaceView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace velmo {
namespace {

std::string displayName;

int virtualDisplays(const std::string& arguments) {
    return std::system((std::string(VELMO_VIRTUAL_DISPLAYS) + " " + arguments + " >/dev/null 2>&1").c_str());
}

// Waits, handling events, until the condition holds or the time is up.
template<class Condition> bool waitFor(Condition condition, int milliseconds = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) return false;
        QTest::qWait(20);
    }
    return true;
}

double meanBrightness(const QImage& image) {
    const QImage small = image.scaled(64, 36).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            sum += qGray(small.pixel(x, y));
    return sum / (small.width() * small.height());
}

double meanDifference(const QImage& a, const QImage& b) {
    const QImage sa = a.scaled(64, 36).convertToFormat(QImage::Format_RGB32);
    const QImage sb = b.scaled(64, 36).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < sa.height(); ++y)
        for (int x = 0; x < sa.width(); ++x)
            sum += std::abs(qGray(sa.pixel(x, y)) - qGray(sb.pixel(x, y)));
    return sum / (sa.width() * sa.height());
}

struct Desktop {
    std::unique_ptr<RendererContext> gpu = RendererContext::create();
    DesktopOutput output{*gpu};
    Editor editor{&gpu->renderer(), [this] { return gpu->makeCurrent(); }, &output};
    Workspace window{editor, *gpu};

    Desktop() {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        output.attach(editor, &window);
    }
    ~Desktop() { editor.stopOutput(); }
};

TEST(ProjectorDisplays, OpensOnTheSecondMonitorShowsThePreviewsFrameBlacksOutAndStops) {
    Desktop desktop;
    Editor& editor = desktop.editor;
    ASSERT_EQ(editor.screens().size(), 1u);
    EXPECT_EQ(editor.map().size, (Size{1024, 768})); // the start canvas takes the projector's size

    editor.project();
    ASSERT_TRUE(editor.projecting());
    ProjectorWindow* projector = desktop.output.window();
    ASSERT_TRUE(projector);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(projector));
    EXPECT_EQ(projector->screen()->name(), QStringLiteral("DUMMY1"));
    EXPECT_EQ(projector->geometry(), QRect(1280, 0, 1024, 768));
    EXPECT_EQ(projector->cursor().shape(), Qt::BlankCursor);

    // The projector counts its frames and publishes the rate once a second.
    ASSERT_TRUE(waitFor([&] { return editor.fps() > 0; }, 8000));

    // Both show the same frame: the preview copies the projector's.
    StageView& out = projector->surface().stage();
    StageView& preview = desktop.window.preview().stage();
    const QImage projected = out.grabFramebuffer();
    const QImage previewed = preview.grabFramebuffer();
    EXPECT_GT(meanBrightness(projected), 2.0);
    EXPECT_LT(meanDifference(projected, previewed), 12.0);

    // Blackout: the projector goes black, the preview keeps showing the map.
    editor.setBlackout(true);
    QTest::qWait(100);
    EXPECT_LT(meanBrightness(out.grabFramebuffer()), 0.5);
    EXPECT_GT(meanBrightness(preview.grabFramebuffer()), 2.0);

    editor.stopOutput();
    EXPECT_FALSE(editor.projecting());
    EXPECT_FALSE(desktop.output.window());
    EXPECT_EQ(editor.fps(), 0);
}

// One surface over the top-left quarter of the canvas, drawn as a test pattern: the projector's
// and the preview's pictures must show it there, not mirrored or turned.
TEST(ProjectorDisplays, ThePictureIsTheRightWayRoundOnBothViews) {
    Desktop desktop;
    Editor& editor = desktop.editor;
    MapFile map = editor.map();
    Face quarter = map.faces.front();
    for (auto [k, p] : {std::pair{0, Vec2{0, 0}}, {1, {0.5, 0}}, {2, {0.5, 0.5}}, {3, {0, 0.5}}})
        map.vertices[quarter.corners[std::size_t(k)]] = p;
    quarter.bends.reset();
    map.faces = {quarter};
    editor.setMap(map);
    editor.showGrid(GridMode::faces);
    editor.project();
    ProjectorWindow* projector = desktop.output.window();
    ASSERT_TRUE(projector);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(projector));
    QTest::qWait(300);
    for (StageView* view : {&projector->surface().stage(), &desktop.window.preview().stage()}) {
        const QImage picture = view->grabFramebuffer();
        const int w = picture.width() / 2, h = picture.height() / 2;
        const double topLeft = meanBrightness(picture.copy(0, 0, w, h));
        SCOPED_TRACE(view->output() ? "projector" : "preview");
        EXPECT_GT(topLeft, 2.0);
        for (QRect other : {QRect(w, 0, w, h), QRect(0, h, w, h), QRect(w, h, w, h)})
            EXPECT_LT(meanBrightness(picture.copy(other)), 0.5);
    }
}

// The window manager's close (Alt+F4) asks the window to close: the output stops with it.
TEST(ProjectorDisplays, ClosingTheProjectorWindowFromOutsideStopsTheOutput) {
    Desktop desktop;
    Editor& editor = desktop.editor;
    editor.project();
    ProjectorWindow* projector = desktop.output.window();
    ASSERT_TRUE(projector);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(projector));
    EXPECT_EQ(projector->windowTitle(), QStringLiteral("Velmo Output"));

    projector->windowHandle()->close(); // the path of the window manager's close request
    EXPECT_TRUE(waitFor([&] { return !editor.projecting(); }));
    EXPECT_TRUE(editor.blackout());
    EXPECT_FALSE(desktop.output.window());
    EXPECT_FALSE(editor.outputSignature());
    EXPECT_EQ(editor.fps(), 0);

    // It opens again as before.
    editor.project();
    EXPECT_TRUE(editor.projecting());
    ASSERT_TRUE(desktop.output.window());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(desktop.output.window()));
}

TEST(ProjectorDisplays, AHiddenProjectorWindowIsNoOutput) {
    Desktop desktop;
    Editor& editor = desktop.editor;
    editor.project();
    ASSERT_TRUE(desktop.output.window());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(desktop.output.window()));
    EXPECT_TRUE(desktop.output.outputFrame());
    desktop.output.window()->hide();
    EXPECT_FALSE(desktop.output.outputFrame());
    editor.refreshDisplays();
    EXPECT_FALSE(editor.projecting());
    EXPECT_EQ(editor.message(), "Display changed. Check the output before reconnecting.");
}

// Swaps return at once on this server, so only the views' own pacing keeps them from drawing
// as fast as the machine allows.
TEST(ProjectorDisplays, TheViewsArePacedAndRestWhileTheyCannotBeSeen) {
    Desktop desktop;
    Editor& editor = desktop.editor;
    // An empty map costs next to nothing to draw, so unpaced views would far outrun any rate.
    MapFile empty = editor.map();
    empty.faces.clear();
    editor.setMap(empty);
    editor.project();
    ProjectorWindow* projector = desktop.output.window();
    ASSERT_TRUE(projector);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(projector));
    StageView& out = projector->surface().stage();
    StageView& preview = desktop.window.preview().stage();
    int outFrames = 0, previewFrames = 0;
    QObject::connect(&out, &QOpenGLWidget::frameSwapped, [&] { ++outFrames; });
    QObject::connect(&preview, &QOpenGLWidget::frameSwapped, [&] { ++previewFrames; });
    const auto framesOver = [&](int milliseconds) {
        outFrames = previewFrames = 0;
        QElapsedTimer timer;
        timer.start();
        QTest::qWait(milliseconds);
        const double seconds = timer.elapsed() / 1000.0;
        return std::pair{outFrames / seconds, previewFrames / seconds};
    };
    QTest::qWait(300);
    const double display = projector->screen()->refreshRate();
    ASSERT_GT(display, 0);
    const auto [projected, previewed] = framesOver(1000);
    std::printf("frames a second: projector %.1f on a %.1f Hz display, preview %.1f\n", projected, display,
                previewed);
    EXPECT_GT(projected, 0);
    EXPECT_LE(projected, display + 3);
    EXPECT_GT(previewed, 0);
    EXPECT_LE(previewed, 33);

    // Without the output, the preview on its own keeps to 30 a second.
    editor.stopOutput();
    QTest::qWait(100);
    EXPECT_LE(framesOver(1000).second, 33);

    // A minimised window and a hidden preview draw nothing, and draw again once back.
    desktop.window.setWindowState(Qt::WindowMinimized);
    QTest::qWait(100);
    EXPECT_LE(framesOver(600).second, 1);
    desktop.window.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(waitFor([&] { return previewFrames > 2; }));
    preview.hide();
    QTest::qWait(100);
    EXPECT_LE(framesOver(600).second, 1);
    preview.show();
    EXPECT_TRUE(waitFor([&] { return previewFrames > 2; }));
}

TEST(ProjectorDisplays, UnpluggingTheProjectorStopsTheOutputWithAMessage) {
    Desktop desktop;
    Editor& editor = desktop.editor;
    editor.project();
    ASSERT_TRUE(editor.projecting());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(desktop.output.window()));

    ASSERT_EQ(virtualDisplays("unplug " + displayName + " DUMMY1"), 0);
    EXPECT_TRUE(waitFor([&] { return !editor.projecting(); }));
    EXPECT_EQ(editor.message(), "Display changed. Check the output before reconnecting.");
    EXPECT_TRUE(editor.blackout());
    EXPECT_TRUE(editor.screens().empty());
    EXPECT_FALSE(editor.target());

    // Plugged back in at another size, it is a candidate again and connecting asks nothing new
    // of the old output.
    ASSERT_EQ(virtualDisplays("plug " + displayName + " DUMMY1 800x600"), 0);
    ASSERT_TRUE(waitFor([&] { return editor.screens().size() == 1; }));
    EXPECT_EQ(editor.screen()->backing(), (PixelSize{800, 600}));
}

} // namespace
} // namespace velmo

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    // A display number nobody uses.
    int number = 90;
    while (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
        ++number;
    velmo::displayName = ":" + std::to_string(number);
    if (velmo::virtualDisplays("start " + velmo::displayName + " 1280x720 1024x768") != 0) {
        std::fprintf(stderr, "cannot start the virtual displays (Xorg with the dummy driver)\n");
        return 1;
    }
    qputenv("DISPLAY", velmo::displayName.c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int status = 1;
    {
        QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    velmo::virtualDisplays("stop " + velmo::displayName);
    return status;
}
