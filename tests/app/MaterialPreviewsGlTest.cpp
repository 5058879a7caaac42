// The material grid's previews, rendered through the renderer's thumbnails as the grid renders
// them: every single-pass background gives a lit picture of its own, and the editor's preview run
// fills its cache with the particle presets' pictures through the event loop.

#include "app/MaterialGrid.h"
#include "editor/Editor.h"
#include "render/ProjectBackgrounds.h"
#include "render/RendererFixture.h"

#include <QCoreApplication>
#include <cstdlib>
#include <gtest/gtest.h>

namespace velmo {
namespace {

class MaterialPreviews : public test::RendererTest {
protected:
    static void SetUpTestSuite() {
        test::RendererTest::SetUpTestSuite();
        static int argc = 1;
        static char name[] = "material_previews_gl_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
};

long litPixels(const Image& image) {
    long lit = 0;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
        lit += image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2] > 45;
    return lit;
}

double meanDifference(const Image& x, const Image& y) {
    long difference = 0;
    for (std::size_t i = 0; i < x.rgba.size(); ++i)
        difference += std::abs(int(x.rgba[i]) - int(y.rgba[i]));
    return double(difference) / double(x.rgba.size());
}

// Turns of the event loop, waiting for the next event each time, until the condition holds.
template<class Condition> bool turnUntil(Condition condition) {
    for (int turn = 0; turn < 10000 && !condition(); ++turn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return condition();
}

TEST_F(MaterialPreviews, TheEditorRendersTheParticlePresetsPreviewsThroughTheEventLoop) {
    Editor editor(renderer_.get());
    Face face = Face::make("Rain", Effect::aurora, {}, 1.2f);
    face.selectLibrary(MaterialLibrary::particles);
    const auto requests = previewRequests(face);
    ASSERT_EQ(requests.size(), 8u);
    int arrivals = 0;
    QObject::connect(&editor, &Editor::thumbnailsChanged, [&] { ++arrivals; });

    // A run that is replaced or cancelled stops; a stale number cancels nothing.
    const std::uint64_t first = editor.loadMaterialPreviews(requests);
    const std::uint64_t second = editor.loadMaterialPreviews(requests);
    ASSERT_NE(second, 0u);
    editor.cancelMaterialPreviews(first);
    EXPECT_TRUE(editor.loadingMaterialPreviews());
    editor.cancelMaterialPreviews(second);
    EXPECT_FALSE(editor.loadingMaterialPreviews());
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor.materialPreviews().empty());

    editor.loadMaterialPreviews(requests);
    EXPECT_TRUE(editor.materialPreviews().empty()); // nothing is rendered on the caller's turn
    ASSERT_TRUE(turnUntil([&] { return !editor.loadingMaterialPreviews(); }));
    EXPECT_EQ(arrivals, 8);
    for (std::size_t a = 0; a < requests.size(); ++a) {
        const auto found = editor.materialPreviews().find(requests[a].first);
        ASSERT_NE(found, editor.materialPreviews().end()) << requests[a].first;
        EXPECT_EQ(found->second.width, 180);
        EXPECT_GT(litPixels(found->second), 0) << requests[a].first;
        for (std::size_t b = 0; b < a; ++b)
            EXPECT_GT(meanDifference(found->second, editor.materialPreviews().at(requests[b].first)), 1.0)
                << requests[a].first << " ~ " << requests[b].first;
    }

    // A later grid finds them all in the cache and renders nothing.
    editor.loadMaterialPreviews(requests);
    ASSERT_TRUE(turnUntil([&] { return !editor.loadingMaterialPreviews(); }));
    EXPECT_EQ(arrivals, 8);
}

TEST_F(MaterialPreviews, EverySinglePassBackgroundPreviewIsLitAndItsOwn) {
    Face face = Face::make("Back", Effect::aurora, {}, 1.2f);
    face.selectLibrary(MaterialLibrary::backgrounds);
    std::vector<std::pair<std::string, Image>> previews;
    for (const MaterialTile& tile : materialTiles(face)) {
        const auto preset = std::get<BackgroundPreset>(tile);
        if (ProjectBackgrounds::specs[std::size_t(preset)].drawing != ProjectBackgrounds::Drawing::singlePass)
            continue;
        const Face preview = previewSurface(face, tile);
        auto thumbnail = renderer_->thumbnail(previewLayer(preview), false);
        ASSERT_TRUE(thumbnail) << previewKey(preview);
        glFinish();
        ASSERT_TRUE(thumbnail->ready());
        const auto image = thumbnail->image();
        ASSERT_TRUE(image);
        EXPECT_GT(litPixels(*image), long(image->rgba.size() / 4 / 20)) << previewKey(preview);
        previews.emplace_back(previewKey(preview), *image);
    }
    EXPECT_EQ(previews.size(), 14u);
    for (std::size_t a = 0; a < previews.size(); ++a)
        for (std::size_t b = a + 1; b < previews.size(); ++b)
            EXPECT_GT(meanDifference(previews[a].second, previews[b].second), 8.0)
                << previews[a].first << " ~ " << previews[b].first;
}

} // namespace
} // namespace velmo
