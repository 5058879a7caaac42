// The overlay's picture, painted into an image as the widget paints it and read back at places the
// editor state fixes: the corner handles on the corners, the outline, the picked edge, the draft
// path and crosshair, the warp grid, and nothing at all where the overlay must stay clear.

#include "editor/views/GuidePainter.h"

#include "document/HandMap.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace velmo {
namespace {

using test::HandMap;

// A normalised coordinate that lands on the centre of pixel `n` of a 400-point view.
constexpr double px(int n) {
    return (n + 0.5) / 400;
}

struct Picture : ::testing::Test {
    Editor editor{nullptr};
    Guide guide{editor, false};
    HandMap hand{{1000, 1000}};
    Uuid topLeft;
    Uuid surface;

    void SetUp() override {
        surface = hand.rect({px(100), px(100)}, {px(300), px(300)}).id;
        topLeft = hand.map.faces.back().corners[0];
        editor.setMap(hand.map);
        editor.select(surface);
        guide.resize({400, 400});
    }
    QImage paint(const Guide& g) const {
        QImage image(400, 400, QImage::Format_ARGB32);
        image.fill(QColor(20, 40, 60)); // the paint must clear what was there
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        GuidePainter(painter, g).draw(image.rect());
        return image;
    }
    QImage paint() const { return paint(guide); }
};

void expectColour(const QImage& image, int x, int y, QColor expected, int tolerance = 12) {
    const QColor c = image.pixelColor(x, y);
    SCOPED_TRACE(testing::Message() << "at " << x << ", " << y << ": " << c.red() << " " << c.green() << " "
                                    << c.blue() << " " << c.alpha());
    EXPECT_NEAR(c.red(), expected.red(), tolerance);
    EXPECT_NEAR(c.green(), expected.green(), tolerance);
    EXPECT_NEAR(c.blue(), expected.blue(), tolerance);
    EXPECT_NEAR(c.alpha(), expected.alpha(), tolerance);
}

bool clear(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0) return false;
    return true;
}

const QColor mint = GuidePainter::mint();

TEST_F(Picture, CornerHandlesSitOnTheCornersOverTheSelectedOutline) {
    QImage image = paint();
    expectColour(image, 100, 100, Qt::white); // handle fill
    expectColour(image, 103, 103, Qt::black); // its rim, 3.5 to 5.5 out
    expectColour(image, 300, 300, Qt::white);
    expectColour(image, 200, 100, mint);            // the selected outline between them
    expectColour(image, 200, 200, Qt::transparent); // inside: nothing
    expectColour(image, 20, 20, Qt::transparent);   // the old pixels are gone

    // The active corner grows and turns mint; the picked edge is a yellow bar.
    editor.setActive(topLeft);
    editor.setEdge(1);
    image = paint();
    expectColour(image, 100, 100, mint);
    expectColour(image, 104, 104, Qt::black); // rim of the 6-point handle
    expectColour(image, 300, 200, GuidePainter::yellow());
    expectColour(image, 301, 200, GuidePainter::yellow()); // 4 points wide

    // Another surface is a thin white line; a locked or drawing-tool selection has no handles.
    editor.select(std::nullopt);
    image = paint();
    EXPECT_NEAR(image.pixelColor(200, 100).alpha(), 0.6 * 255, 20);
    EXPECT_EQ(image.pixelColor(200, 100).red(), 255);
    expectColour(image, 104, 104, Qt::transparent);
    editor.select(surface);
    editor.setTool(Tool::mask);
    expectColour(paint(), 104, 104, Qt::transparent);
}

TEST_F(Picture, TheDraftPathRunsThroughItsPointsToThePointerWithACrosshair) {
    editor.setTool(Tool::polygon);
    editor.setDraft({{Uuid::make(), {px(50), px(350)}}, {Uuid::make(), {px(150), px(350)}}});
    editor.setPointer(Vec2{px(150), px(380)});
    const QImage image = paint();
    expectColour(image, 100, 350, mint);      // between the two points
    expectColour(image, 150, 360, mint);      // from the last point to the pointer
    expectColour(image, 50, 350, Qt::white);  // the points are white handles
    expectColour(image, 150 - 12, 380, mint); // the crosshair's arms, 15 each way
    expectColour(image, 150 + 12, 380, mint);
    // Over a black underlay 3 points wide.
    EXPECT_LT(image.pixelColor(150 - 12, 381).green(), 100);
    EXPECT_EQ(image.pixelColor(150 - 12, 381).alpha(), 255);
    expectColour(image, 150 - 18, 380, Qt::transparent);
    expectColour(image, 100, 370, Qt::transparent);

    // Under the mask tool the path is orange.
    editor.setTool(Tool::mask);
    editor.setDraft({{Uuid::make(), {px(50), px(350)}}, {Uuid::make(), {px(150), px(350)}}});
    expectColour(paint(), 100, 350, GuidePainter::orange());
}

TEST_F(Picture, TheWarpGridShowsFiveLinesEachWayStrongerOnEvenOnes) {
    editor.setTool(Tool::warp);
    const QImage image = paint();
    // The surface spans 100 to 300: lines at 150 (k = 1), 200 (k = 2) and 250 (k = 3).
    const QColor strong = image.pixelColor(170, 200), weak = image.pixelColor(170, 150);
    EXPECT_NEAR(strong.alpha(), 0.9 * 255, 40);
    EXPECT_NEAR(weak.alpha(), 0.38 * 255, 30);
    EXPECT_GT(strong.green(), 240);
    EXPECT_NEAR(image.pixelColor(250, 170).alpha(), 0.38 * 255, 30);
    expectColour(image, 170, 175, Qt::transparent);
    // The bend pins are handles: the centre one sits where the middle lines cross.
    expectColour(image, 200, 200, Qt::white);
}

TEST_F(Picture, ThePictureStaysClearInPlayAndOnABlackedOutProjector) {
    Guide copy(editor, true);
    copy.resize({400, 400});
    editor.setBlackout(true);
    EXPECT_TRUE(clear(paint(copy)));
    EXPECT_FALSE(clear(paint()));
    editor.setBlackout(false);
    EXPECT_FALSE(clear(paint(copy)));
    editor.show(true);
    EXPECT_TRUE(clear(paint()));
    EXPECT_TRUE(clear(paint(copy)));
}

TEST_F(Picture, TheEmitterAndItsArrowReplaceTheCrosshairWhenHovered) {
    MapFile map = editor.map();
    Face& f = map.faces.back();
    f.material = MaterialLibrary::particles;
    ParticleSettings settings(ParticlePreset::fountain);
    settings.pointSource = true;
    settings.origin = {0.5f, 0.5f};
    settings.direction = 0;
    f.particles = settings;
    editor.setMap(map);
    // The emitter at (200, 200), its arrow 54 points to the right.
    QImage image = paint();
    expectColour(image, 200, 200, mint);             // centre dot
    expectColour(image, 200 + 8, 200, mint, 40);     // ring
    expectColour(image, 230, 200, mint);             // shaft
    expectColour(image, 254 - 6, 200 - 4, mint, 60); // a wing
    editor.setPointer(Vec2{px(230), px(205)});
    image = paint();
    expectColour(image, 230, 200, Qt::white);            // hovered arrow
    expectColour(image, 230 - 12, 205, Qt::transparent); // and no crosshair
}

} // namespace
} // namespace velmo
