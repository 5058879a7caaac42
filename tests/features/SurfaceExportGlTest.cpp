/*
 * Renders a surface's effect to an image through a real renderer and checks size and alpha at
 * chosen pixels. The map is edited as a copy and handed back to the editor before each export,
 * because the export reads the editor's state.
 */
#include "editor/Editor.h"
#include "features/SurfaceExport.h"
#include "render/RendererFixture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace velmo {
namespace {

struct SurfaceExportGlTest : test::RendererTest {
    void SetUp() override {
        test::RendererTest::SetUp();
        // A failure or skip in the base set-up only returns from that function, so it is checked
        // before the renderer is used.
        if (HasFatalFailure() || IsSkipped()) return;
        editor = std::make_unique<Editor>(renderer_.get());
    }
    void TearDown() override { editor.reset(); }
    std::unique_ptr<Editor> editor;
};

// Samples every eighth pixel in both directions. A 1920 by 960 image gives 240 by 120 samples, the
// count the test's 90 percent threshold is built on.
int coveredPixels(const QImage& image) {
    int covered = 0;
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8)
            covered += qAlpha(image.pixel(x, y)) > 0;
    return covered;
}

TEST_F(SurfaceExportGlTest, DrawsOneFrameOfTheEffectFlatOverTheWholeImage) {
    MapFile map = editor->map();
    Face& face = map.faces.at(0);
    face.effect = Effect::aurora;
    face.aspect = 2;
    editor->setMap(map);
    auto flat = SurfaceExport::guide(editor->map().faces[0], *editor);
    ASSERT_TRUE(flat) << flat.error();
    EXPECT_EQ(flat->size(), QSize(1920, 960));
    // The effect covers the whole square, the corners included.
    EXPECT_GT(coveredPixels(*flat), 240 * 120 * 9 / 10);
    EXPECT_GT(qAlpha(flat->pixel(2, 2)), 0);

    // Bends do not move the picture: the frame shows the unbent square.
    face.bends = std::vector<Vec2>{{0, 0.1}, {-0.1, 0}, {0, -0.1}, {0.1, 0}, {0, 0}};
    editor->setMap(map);
    auto bent = SurfaceExport::guide(editor->map().faces[0], *editor);
    ASSERT_TRUE(bent);
    EXPECT_GT(qAlpha(bent->pixel(2, 2)), 0);
    EXPECT_GT(qAlpha(bent->pixel(1917, 957)), 0);
}

} // namespace
} // namespace velmo
