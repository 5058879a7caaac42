// Every background drawn on the headless GL driver: each program builds, each picture has
// structure, moves with time and answers its detail control; surfaces keep their state while
// nothing changes and lose it when they go; the renderer maps the picture onto the surface.

#include "BackgroundsFixture.h"
#include "RendererFixture.h"
#include "document/Face.h"
#include "render/FollowerRibbons.h"
#include "render/ProjectBackgrounds.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace velmo {
namespace {

using PB = ProjectBackgrounds;

// The engine is static in the fixture and shared by the whole suite, so its surfaces and its
// resolution carry over from test to test. Because stateCount() is compared with exact numbers,
// tests that draw persistent surfaces drop them at the end with retain().
class BackgroundsGl : public test::BackgroundsTest {};

// Picks the presets whose table entry is marked singlePass. The loops below run over this list
// only.
std::vector<BackgroundPreset> singlePass() {
    std::vector<BackgroundPreset> presets;
    for (const BackgroundPreset preset : allBackgroundPresets)
        if (PB::specs[std::size_t(preset)].drawing == PB::Drawing::singlePass) presets.push_back(preset);
    return presets;
}

TEST_F(BackgroundsGl, EveryProgramBuilds) {
    // The fixed count also keeps the loops over this list from passing because it came back empty.
    EXPECT_EQ(singlePass().size(), 14u);
    for (const BackgroundPreset preset : singlePass()) {
        std::string failure;
        // program() returns 0 when a build fails and puts the reason in the string, which is
        // printed with the preset's name.
        EXPECT_NE(backgrounds_->program("pbTriangle", PB::specs[std::size_t(preset)].fragment,
                                        PB::Format::rgba8, &failure),
                  0u)
            << name(preset) << ": " << failure;
    }
    // The passes of the stateful backgrounds.
    const std::tuple<std::string_view, std::string_view, PB::Format> passes[] = {
        {"pbFollowerSegment", "pbFollowerDistance", PB::Format::rgba16f},
        {"pbTriangle", "pbFollowerImage", PB::Format::rgba8},
    };
    // These passes come in a different vertex stage and a different target format, both of which
    // are part of a program's key.
    for (const auto& [vertex, fragment, format] : passes) {
        std::string failure;
        EXPECT_NE(backgrounds_->program(vertex, fragment, format, &failure), 0u)
            << fragment << ": " << failure;
    }
}

// The second request must fail like the first and report the same text, so a caller that asks
// again still learns the reason.
TEST_F(BackgroundsGl, AProgramThatCannotBeBuiltIsRememberedAsFailed) {
    std::string first, second;
    EXPECT_EQ(backgrounds_->program("pbTriangle", "pbMissing", PB::Format::rgba8, &first), 0u);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(backgrounds_->program("pbTriangle", "pbMissing", PB::Format::rgba8, &second), 0u);
    EXPECT_EQ(first, second);
}

TEST_F(BackgroundsGl, EveryPictureHasStructureAndMovesWithTimeAndDetail) {
    for (const BackgroundPreset preset : singlePass()) {
        SCOPED_TRACE(std::string(name(preset)));
        // For presets other than bolt the two moments are 2.6 and 4.3 s; for bolt they are 4.05
        // and 5.75 s.
        const float t0 = preset == BackgroundPreset::bolt ? 4.05f : 2.6f, t1 = t0 + 1.7f;
        const auto a = luma(preset, t0, 0.5f);
        const auto b = luma(preset, t1, 0.5f);
        const auto low = luma(preset, t0, 0.0f);
        const auto high = luma(preset, t0, 1.0f);
        // luma() returns an empty list when nothing was drawn. spread() would then divide by zero
        // and difference() could read past the end of the shorter list, so the test stops before
        // measuring.
        if (HasFailure()) return;
        for (const auto* picture : {&a, &b, &low, &high})
            EXPECT_GT(spread(*picture), 0.02f);
        // The first pair differs only in time and the second only in detail, so each threshold
        // tests one input.
        EXPECT_GT(difference(a, b), 0.01f) << "time";
        EXPECT_GT(difference(low, high), 0.01f) << "detail";
    }
}

TEST_F(BackgroundsGl, EveryPictureAnswersTheSound) {
    const MusicFrame loud{0.9f, 1, 0.7f, 0.8f, 1, {}};
    for (const BackgroundPreset preset : singlePass()) {
        SCOPED_TRACE(std::string(name(preset)));
        const float t = preset == BackgroundPreset::bolt ? 4.05f : 2.6f;
        // Time and detail are the same in both pictures, which leaves the sound as the only cause
        // of a difference.
        const auto quiet = luma(preset, t, 0.5f), heard = luma(preset, t, 0.5f, loud);
        if (HasFailure()) return;
        EXPECT_GT(difference(quiet, heard), 0.005f);
    }
}

TEST_F(BackgroundsGl, SurfacesKeepTheirStateUntilSomethingChanges) {
    const Uuid a = Uuid::make(), b = Uuid::make();
    const MusicFrame silence;
    const GLuint first = backgrounds_->encode(a, int(BackgroundPreset::plasma), 1.5f, 1, 0.5f, silence, true);
    ASSERT_NE(first, 0u);
    // Time and detail have changed, but preset and aspect have not, so the surface must hand back
    // the same texture.
    EXPECT_EQ(backgrounds_->encode(a, int(BackgroundPreset::plasma), 1.5f, 2, 0.2f, silence, true), first);
    EXPECT_NE(backgrounds_->encode(b, int(BackgroundPreset::maze), 1.5f, 2, 0.2f, silence, true), 0u);
    EXPECT_EQ(backgrounds_->stateCount(), 2u);
    // A new aspect or preset makes a new picture in place of the old.
    EXPECT_NE(backgrounds_->encode(a, int(BackgroundPreset::plasma), 1.0f, 3, 0.5f, silence, true), 0u);
    // The count stays at 2 because a surface's state is replaced under its identifier, not added
    // beside the old one.
    EXPECT_NE(backgrounds_->encode(a, int(BackgroundPreset::vortex), 1.0f, 3, 0.5f, silence, true), 0u);
    EXPECT_EQ(backgrounds_->stateCount(), 2u);
    // What cannot be drawn returns nothing.
    EXPECT_EQ(backgrounds_->encode(a, 20, 1.0f, 3, 0.5f, silence, true), 0u);
    EXPECT_EQ(backgrounds_->encode(a, int(BackgroundPreset::plasma), 1.0f, NAN, 0.5f, silence, true), 0u);
    EXPECT_EQ(backgrounds_->stateCount(), 2u);
    const std::vector<Uuid> none;
    // retain() keeps the surfaces it is given, so an empty list drops them all.
    backgrounds_->retain(none);
    EXPECT_EQ(backgrounds_->stateCount(), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(BackgroundsGl, TheFollowerDrawsEachRibbonWhereItsModelPutsIt) {
    // The model as the thumbnail steps it: a six-second run up to the frame's time.
    const float time = 7, detail = 0.5f;
    // This size must equal the one luma() works out from the engine's own resolution, since the
    // picture is indexed with it below.
    const auto e = PB::extent(int(BackgroundPreset::follower), 1.5f, time, false, 1);
    Ribbons model = Ribbons::make(e->width, e->height);
    // The 360 steps are 1/60 s apart and run from 7 - 359/60, about 1.017 s, up to 7 s. Detail 0.5
    // is passed to the model as 1.
    for (const float t : PB::lead(360, time))
        model.step(t, detail * 2);
    // Segments are scaled against a reference height of 1080; a picture 360 pixels high would give
    // 1/3.
    const float s = float(e->height) / 1080;
    const auto list = model.segments(s, 1);
    const auto picture = luma(BackgroundPreset::follower, time, detail);
    // The lookup below does no bounds check of its own, so the size is asserted first.
    ASSERT_EQ(picture.size(), std::size_t(e->width * e->height));
    const auto at = [&](float x, float y) { return picture[std::size_t(int(y) * e->width + int(x))]; };

    // Every ribbon is lit along its middle, though the others' quads cover it too.
    for (int i = 0; i < Ribbons::count; ++i) {
        std::vector<Float4> mine;
        // The list holds pairs: an even entry has the two end points as x, y and z, w; the entry
        // after it has the ribbon's number in x and its reach in pixels in y.
        for (std::size_t k = 0; k < list.size(); k += 2)
            if (int(list[k + 1].x) == i) mine.push_back(list[k]);
        ASSERT_FALSE(mine.empty());
        const Float4 middle = mine[mine.size() / 2];
        EXPECT_GT(at(middle.z, middle.w), 0.3f) << "ribbon " << i;
    }
    // Away from every ribbon lies the dark ground.
    int ground = 0;
    for (int y = 4; y < e->height; y += 8)
        for (int x = 4; x < e->width; x += 8) {
            bool near = false;
            for (std::size_t k = 0; k < list.size() && !near; k += 2) {
                const Float4 a = list[k];
                const float dx = a.z - a.x, dy = a.w - a.y, l2 = dx * dx + dy * dy;
                const float px = float(x) + 0.5f - a.x, py = float(y) + 0.5f - a.y;
                // Projects the pixel's centre onto the segment and clamps to its ends. For a
                // segment from (0, 0) to (10, 0) and a centre at (12.5, 3.5), u is 1.25, held to
                // 1, and the distance is hypot(2.5, 3.5), about 4.3. A segment of no length uses u
                // = 0, which avoids dividing by zero.
                const float u = l2 > 0 ? std::clamp((px * dx + py * dy) / l2, 0.0f, 1.0f) : 0;
                // The margin of two pixels keeps samples at a ribbon's very edge out of the
                // darkness check.
                near = std::hypot(px - u * dx, py - u * dy) < list[k + 1].y + 2;
            }
            if (near) continue;
            ++ground;
            EXPECT_LT(at(float(x), float(y)), 0.1f) << x << ", " << y;
        }
    // Without a minimum number of samples the check would also pass if ribbons covered everything.
    EXPECT_GT(ground, 100);
}

TEST_F(BackgroundsGl, TheFollowerMovesWhenItsClockStepsAndOnlyThen) {
    const Uuid id = Uuid::make();
    // The fixture's luma() reads this same value for its size, so the smaller pictures are read
    // back correctly. The engine is shared, hence the reset to 1 at the end.
    backgrounds_->resolution = 0.25f;
    const auto first = luma(BackgroundPreset::follower, 3, 0.5f, {}, id);
    // Less than a step later the same segments are drawn again.
    const auto same = luma(BackgroundPreset::follower, 3.005f, 0.5f, {}, id);
    // At 1/60 s a step, 3.005 is only 0.3 of a step after 3 and must change nothing, while 3.04 is
    // 2.4 steps after it.
    const auto stepped = luma(BackgroundPreset::follower, 3.04f, 0.5f, {}, id);
    const auto later = luma(BackgroundPreset::follower, 3.2f, 0.5f, {}, id);
    if (HasFailure()) return;
    EXPECT_EQ(backgrounds_->stateCount(), 1u);
    // The ribbons are a bundle on a dark ground: count the pixels that change.
    const auto changed = [](const std::vector<float>& a, const std::vector<float>& b) {
        // Counts pixels whose luma moved by more than 0.1. A mean over the whole picture would
        // hardly show a few thin ribbons moving.
        long n = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            n += std::abs(a[i] - b[i]) > 0.1f;
        return n;
    };
    EXPECT_EQ(changed(first, same), 0);
    EXPECT_EQ(difference(first, same), 0.0f);
    EXPECT_GT(changed(first, stepped), 10);
    EXPECT_GT(changed(first, later), 100);
    for (const auto* picture : {&first, &later})
        EXPECT_GT(spread(*picture), 0.05f);
    backgrounds_->retain({});
    backgrounds_->resolution = 1;
}

// Draws through the renderer of RendererTest, not through the fixture's shared engine.
class BackgroundSurfaces : public test::RendererTest {};

TEST_F(BackgroundSurfaces, TheSurfaceShowsItsBackgroundAndItsThumbnail) {
    Face face = Face::make("Clouds", Effect::trace, {}, 16.0f / 9);
    // The face is made with an effect; choosing the backgrounds library is what gives its layer a
    // background, as the assertion on the layer confirms.
    face.selectLibrary(MaterialLibrary::backgrounds);
    face.background = BackgroundPreset::headInClouds;
    const Layer layer(face, Layer::unit, Size{160, 90}, false, std::nullopt);
    ASSERT_TRUE(layer.background);
    auto target = RenderTarget::make(160, 90);
    ASSERT_TRUE(target);
    ASSERT_TRUE(
        renderer_->render({&*target, {0, 0, 0, 1}}, std::span(&layer, 1), 2, MusicFrame{}, true, false));
    const auto picture = test::readTexture(target->texture(), 160, 90);
    long lit = 0;
    for (std::size_t i = 0; i < picture.size(); i += 4)
        lit += picture[i] + picture[i + 1] + picture[i + 2] > 60;
    // At least a quarter of the surface, more than 3600 of its 14400 pixels, has to be brighter
    // than 60 in r + g + b.
    EXPECT_GT(lit, 160 * 90 / 4);
    const auto thumbnail = renderer_->thumbnail(layer, false);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
} // namespace velmo
