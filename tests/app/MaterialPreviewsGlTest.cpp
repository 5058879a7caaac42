// The material grid's background previews, rendered through the renderer's thumbnails as the
// grid renders them: every single-pass background gives a lit picture of its own.

#include "app/MaterialGrid.h"
#include "render/ProjectBackgrounds.h"
#include "render/RendererFixture.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace velmo {
namespace {

class MaterialPreviews : public test::RendererTest {};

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
        long lit = 0;
        for (std::size_t i = 0; i < image->rgba.size(); i += 4)
            lit += image->rgba[i] + image->rgba[i + 1] + image->rgba[i + 2] > 45;
        EXPECT_GT(lit, long(image->rgba.size() / 4 / 20)) << previewKey(preview);
        previews.emplace_back(previewKey(preview), *image);
    }
    EXPECT_EQ(previews.size(), 14u);
    for (std::size_t a = 0; a < previews.size(); ++a)
        for (std::size_t b = a + 1; b < previews.size(); ++b) {
            long difference = 0;
            const auto& x = previews[a].second.rgba;
            const auto& y = previews[b].second.rgba;
            for (std::size_t i = 0; i < x.size(); ++i)
                difference += std::abs(int(x[i]) - int(y[i]));
            EXPECT_GT(double(difference) / double(x.size()), 8.0)
                << previews[a].first << " ~ " << previews[b].first;
        }
}

} // namespace
} // namespace velmo
