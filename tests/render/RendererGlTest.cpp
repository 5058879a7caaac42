// Whole frames on the headless GL driver: surfaces land where the geometry puts them, the right way
// up, clipped to their outlines and cut-outs, bent along the mesh; pass markers draw the scan
// patterns by their law; camera and media pictures keep their orientation; thumbnails come back.

#include "RendererFixture.h"
#include "document/Patch.h"
#include "harness/RendererTestHook.h"
#include "harness/Shapes.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <thread>

namespace velmo {
namespace {

constexpr int width = 160, height = 90;
const Size canvas{double(width), double(height)};

class RendererGl : public test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        target_ = RenderTarget::make(width, height);
        ASSERT_TRUE(target_);
    }

    // Draws the layers (not live, silent) and reads the picture back, row 0 the top.
    std::vector<unsigned char> frame(std::span<const Layer> layers) {
        EXPECT_TRUE(renderer_->render({&*target_}, layers, 1, MusicFrame{}, false, false));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return test::readTexture(target_->texture(), width, height);
    }
    static std::array<int, 4> pixel(const std::vector<unsigned char>& picture, int x, int y) {
        const std::size_t at = (std::size_t(y) * width + std::size_t(x)) * 4;
        return {picture[at], picture[at + 1], picture[at + 2], picture[at + 3]};
    }
    // The pixel under a canvas point.
    static std::array<int, 4> at(const std::vector<unsigned char>& picture, Vec2 p) {
        return pixel(picture, int(p.x * width), int(p.y * height));
    }

    std::optional<RenderTarget> target_;
};

constexpr std::array<int, 4> black{0, 0, 0, 255};
constexpr std::array<int, 4> white{255, 255, 255, 255};

// A surface over `points` drawn as plain white light, so only its shape shows.
Layer lit(const std::vector<Vec2>& points, const std::function<void(Face&)>& edit = {}) {
    Face face = Face::make("Surface", Effect::trace, {}, 1);
    if (edit) edit(face);
    Layer layer(face, points, canvas, false, std::nullopt);
    layer.u.mode.y = float(Pass::scanFrame);
    return layer;
}

const std::vector<Vec2> topLeft{{0.1, 0.1}, {0.5, 0.1}, {0.5, 0.4}, {0.1, 0.4}};

TEST_F(RendererGl, AnEmptyListClearsToOpaqueBlack) {
    const auto picture = frame({});
    for (int y = 0; y < height; y += 7)
        for (int x = 0; x < width; x += 7)
            ASSERT_EQ(pixel(picture, x, y), black) << x << ", " << y;
}

TEST_F(RendererGl, AQuadLandsWhereItsCornersAreTheRightWayUp) {
    const Layer layer = lit(topLeft);
    const auto picture = frame(std::span(&layer, 1));
    EXPECT_EQ(at(picture, {0.12, 0.12}), white);
    EXPECT_EQ(at(picture, {0.48, 0.38}), white);
    EXPECT_EQ(at(picture, {0.3, 0.05}), black); // above the top edge
    EXPECT_EQ(at(picture, {0.3, 0.45}), black); // below the bottom edge
    EXPECT_EQ(at(picture, {0.3, 0.7}), black);  // where an upside-down picture would put it
    EXPECT_EQ(at(picture, {0.55, 0.2}), black);
    EXPECT_EQ(at(picture, {0.05, 0.2}), black);
}

TEST_F(RendererGl, LaterSurfacesAreInFrontPremultiplied) {
    Layer back = lit(topLeft);
    Layer front = lit({{0.3, 0.2}, {0.9, 0.2}, {0.9, 0.8}, {0.3, 0.8}});
    front.u.mode.y = float(Pass::grid); // a mostly dark test pattern, opaque
    const std::array<Layer, 2> layers{back, front};
    const auto picture = frame(layers);
    EXPECT_EQ(at(picture, {0.15, 0.15}), white);
    EXPECT_NE(at(picture, {0.45, 0.35}), white); // covered by the pattern's dark base
    EXPECT_EQ(at(picture, {0.45, 0.35})[3], 255);
}

TEST_F(RendererGl, CutOutsShowBlackAndOutlinesClip) {
    const Layer cut = lit(topLeft, [](Face& face) {
        face.cuts = {{{0.4, 0.4}, {0.6, 0.4}, {0.6, 0.6}, {0.4, 0.6}}};
    });
    auto picture = frame(std::span(&cut, 1));
    EXPECT_EQ(at(picture, {0.3, 0.25}), black); // the centre of the surface is the cut-out's centre
    EXPECT_EQ(at(picture, {0.14, 0.14}), white);
    EXPECT_EQ(at(picture, {0.46, 0.36}), white);

    // A diamond outline: the surface's corners fall outside it.
    const Layer outlined = lit(topLeft, [](Face& face) {
        face.outline = {{{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}}};
    });
    picture = frame(std::span(&outlined, 1));
    EXPECT_EQ(at(picture, {0.3, 0.25}), white);
    EXPECT_EQ(at(picture, {0.12, 0.12}), black);
    EXPECT_EQ(at(picture, {0.48, 0.38}), black);
}

TEST_F(RendererGl, ObstacleMasksAreHardEdgedAndMayIgnoreTheOutline) {
    Layer mask = lit(topLeft, [](Face& face) { face.outline = {{{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}}}; });
    mask.u.mode.y = float(Pass::obstacle);
    mask.u.params.y = 1; // an obstacle paints wall (white)
    mask.response = 0;   // keeps the frame's sound out of params.z
    auto picture = frame(std::span(&mask, 1));
    EXPECT_EQ(at(picture, {0.3, 0.25}), white);
    EXPECT_EQ(at(picture, {0.12, 0.12}), black); // outside the outline nothing is painted
    mask.u.params.z = 1;                         // an emitter without origin: its outline is no wall
    picture = frame(std::span(&mask, 1));
    EXPECT_EQ(at(picture, {0.12, 0.12}), white);
}

TEST_F(RendererGl, ABentSurfaceFollowsItsMesh) {
    const std::vector<Vec2> points{{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}};
    const std::vector<Vec2> bends{{0, 0.3}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}; // top pin pushed down
    const Layer bent = lit(points, [&](Face& face) { face.bends = bends; });
    ASSERT_EQ(bent.u.mode.x, 32.0f);
    const auto picture = frame(std::span(&bent, 1));
    const Patch patch{*Warp::make(points), bends};
    // The top edge sags by 0.3 of the surface (0.18 of the canvas) at its middle.
    EXPECT_EQ(at(picture, {0.5, 0.3}), black);
    EXPECT_EQ(at(picture, patch.meshPosition({0.5, 0.05})), white);
    EXPECT_EQ(at(picture, patch.meshPosition({0.5, 0.25})), white);
    EXPECT_EQ(at(picture, {0.21, 0.79}), white); // the bottom corners stay
    EXPECT_EQ(at(picture, {0.79, 0.79}), white);
    // Near a top corner the edge has barely moved.
    EXPECT_EQ(at(picture, patch.meshPosition({0.03, 0.06})), white);
}

TEST_F(RendererGl, StripesFollowTheRaisedCosineLaw) {
    for (const Float4 pattern : {Float4{6, 0, 0.25f, 0}, Float4{0, 1, 0.5f, 0}}) {
        Layer stripes = Layer::grid(canvas);
        stripes.u.mode.y = float(Pass::stripes);
        stripes.u.starts = pattern;
        const auto picture = frame(std::span(&stripes, 1));
        for (int y = 0; y < height; y += 5) {
            for (int x = 0; x < width; x += 3) {
                const double u = (x + 0.5) / width, v = (y + 0.5) / height;
                const double expected =
                    255 * (0.5 + 0.5 * std::cos(2 * std::numbers::pi *
                                                (pattern.x * u + pattern.y * v + pattern.z)));
                const auto p = pixel(picture, x, y);
                ASSERT_NEAR(p[0], expected, 1.5) << x << ", " << y;
                ASSERT_EQ(p[0], p[1]);
                ASSERT_EQ(p[0], p[2]);
                ASSERT_EQ(p[3], 255);
            }
        }
    }
}

// A 2 × 2 picture: red, green on top; blue, white below (BGRA bytes).
PixelBuffer quadrants() {
    return PixelBuffer{2, 2, 8, {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255}, false};
}

constexpr std::array<int, 4> red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};

TEST_F(RendererGl, CameraPicturesKeepTheirOrientationAndMirror) {
    const std::vector<Vec2> square{{0.25, 0.1}, {0.75, 0.1}, {0.75, 0.9}, {0.25, 0.9}}; // 80 × 72 pixels
    auto texture = CameraTexture::make(quadrants());
    ASSERT_TRUE(texture);
    RendererTestHook::cameraTexture(*renderer_) = std::move(texture);
    for (bool mirror : {false, true}) {
        Face face = Face::make("Camera", Effect::trace, {}, 80.0f / 72);
        face.camera = true;
        face.mirror = mirror;
        const Layer layer(face, square, canvas, false, std::nullopt);
        const auto picture = frame(std::span(&layer, 1));
        EXPECT_EQ(at(picture, {0.3, 0.2}), mirror ? green : red);
        EXPECT_EQ(at(picture, {0.7, 0.2}), mirror ? red : green);
        EXPECT_EQ(at(picture, {0.3, 0.8}), mirror ? white : blue);
        EXPECT_EQ(at(picture, {0.7, 0.8}), mirror ? blue : white);
    }
    RendererTestHook::cameraTexture(*renderer_).reset();
    Face face = Face::make("Camera", Effect::trace, {}, 1);
    face.camera = true;
    const Layer waiting(face, square, canvas, false, std::nullopt);
    EXPECT_EQ(at(frame(std::span(&waiting, 1)), {0.5, 0.5}), black);
}

TEST_F(RendererGl, MediaFitsOrFillsAndTurnsByItsOrientation) {
    Face face = Face::make("Movie", Effect::trace, {}, 1);
    face.media = true;
    const std::vector<Vec2> square{{0.25, 0.1}, {0.75, 0.1}, {0.75, 0.9}, {0.25, 0.9}};
    // A wide picture (4 × 2: left half red, right half green) on a square surface.
    PixelBuffer wide{4, 2, 16, {}, false};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c : (x < 2 ? std::array<int, 4>{0, 0, 255, 255} : std::array<int, 4>{0, 255, 0, 255}))
                wide.bytes.push_back(std::uint8_t(c));

    for (bool fit : {false, true}) {
        face.mediaFit = fit;
        const Layer layer(face, square, canvas, false, std::nullopt);
        RendererTestHook::mediaFrames(*renderer_).clear();
        auto texture = CameraTexture::make(wide);
        ASSERT_TRUE(texture);
        RendererTestHook::mediaFrames(*renderer_)
            .emplace(*layer.mediaID, Renderer::MediaFrame{nullptr, std::move(*texture), {1, 0, 0, 1}});
        const auto picture = frame(std::span(&layer, 1));
        EXPECT_EQ(at(picture, {0.3, 0.5}), red);
        EXPECT_EQ(at(picture, {0.7, 0.5}), green);
        // Fit leaves bars above and below the picture; fill crops its sides instead.
        EXPECT_EQ(at(picture, {0.3, 0.15}), fit ? black : red);
    }

    // Turned a quarter: the picture's left half is shown at the top.
    face.mediaFit = false;
    const Layer turned(face, square, canvas, false, std::nullopt);
    RendererTestHook::mediaFrames(*renderer_).clear();
    RendererTestHook::mediaFrames(*renderer_)
        .emplace(*turned.mediaID,
                 Renderer::MediaFrame{nullptr, std::move(*CameraTexture::make(wide)), {0, 1, -1, 0}});
    const auto picture = frame(std::span(&turned, 1));
    EXPECT_EQ(at(picture, {0.5, 0.2}), red);
    EXPECT_EQ(at(picture, {0.5, 0.8}), green);

    // A picture with straight alpha is premultiplied before it is laid over black.
    PixelBuffer halfRed{1, 1, 4, {0, 0, 255, 128}, true};
    RendererTestHook::mediaFrames(*renderer_).clear();
    RendererTestHook::mediaFrames(*renderer_)
        .emplace(*turned.mediaID,
                 Renderer::MediaFrame{nullptr, std::move(*CameraTexture::make(halfRed)), {1, 0, 0, 1}});
    const auto straight = at(frame(std::span(&turned, 1)), {0.5, 0.5});
    EXPECT_NEAR(straight[0], 128, 1);
    EXPECT_EQ(straight[3], 255);

    // Without a picture the media surface is left out of the frame.
    RendererTestHook::mediaFrames(*renderer_).clear();
    EXPECT_EQ(at(frame(std::span(&turned, 1)), {0.5, 0.5}), black);
}

// Finishes a thumbnail the way the event loop does: asking without waiting, until it is done.
std::optional<Image> finish(std::optional<Thumbnail> pending) {
    if (!pending) return std::nullopt;
    while (!pending->ready())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(pending->ready()); // once done, it stays done
    return pending->image();
}

TEST_F(RendererGl, ThumbnailsHaveTheirSizesAndAnEmptyPictureIsOpaqueBlack) {
    Face face = Face::make("Movie", Effect::trace, {}, 1.55f);
    face.media = true; // no picture: nothing is drawn over the cleared target
    const Layer layer(face, Layer::unit, Size{1920, 1080}, false, std::nullopt);
    const auto effect = finish(renderer_->thumbnail(layer, true));
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->width, 144);
    EXPECT_EQ(effect->height, 94);
    for (std::size_t i = 0; i < effect->rgba.size(); i += 4)
        ASSERT_EQ((std::array<int, 4>{effect->rgba[i], effect->rgba[i + 1], effect->rgba[i + 2],
                                      effect->rgba[i + 3]}),
                  black);
    const auto preset = finish(renderer_->thumbnail(layer, false));
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->width, 180);
    EXPECT_EQ(preset->height, 120);
    EXPECT_EQ(preset->rgba.size(), 180u * 120u * 4u);

    // An effect thumbnail of a real effect draws something on its black ground.
    const Layer ripple(Face::make("Ripple", Effect::ripple, {}, 1.55f), Layer::unit, Size{1920, 1080}, false,
                       std::nullopt);
    const auto drawn = finish(renderer_->thumbnail(ripple, true));
    ASSERT_TRUE(drawn);
    int lit = 0;
    for (std::size_t i = 0; i < drawn->rgba.size(); i += 4)
        lit += drawn->rgba[i] + drawn->rgba[i + 1] + drawn->rgba[i + 2] > 30;
    EXPECT_GT(lit, 100);
}

TEST(RendererThumbnail, EffectsAtOnePointThreeSecondsPresetsLaterAndBoltLatest) {
    Face face = Face::make("Look", Effect::aurora, {}, 1.55f);
    const Layer effect(face, Layer::unit, Size{1920, 1080}, false, std::nullopt);
    EXPECT_EQ(Renderer::thumbnailTime(effect, true), 1.3f);
    face.selectLibrary(MaterialLibrary::backgrounds);
    face.background = BackgroundPreset::plasma;
    const Layer plasma(face, Layer::unit, Size{1920, 1080}, false, std::nullopt);
    EXPECT_EQ(Renderer::thumbnailTime(plasma, false), 2.6f);
    face.background = BackgroundPreset::bolt;
    const Layer bolt(face, Layer::unit, Size{1920, 1080}, false, std::nullopt);
    EXPECT_EQ(Renderer::thumbnailTime(bolt, false), 4.05f);
    face.selectLibrary(MaterialLibrary::particles);
    const Layer rain(face, Layer::unit, Size{1920, 1080}, false, std::nullopt);
    EXPECT_EQ(Renderer::thumbnailTime(rain, false), 2.6f);
    EXPECT_EQ(Renderer::thumbnailSize(true), (std::array<int, 2>{144, 94}));
    EXPECT_EQ(Renderer::thumbnailSize(false), (std::array<int, 2>{180, 120}));
}

TEST_F(RendererGl, MercuryReflectsTheCollidingParticlesBelowIt) {
    Face particles = Face::make("Rain", Effect::trace, {}, 1);
    particles.selectLibrary(MaterialLibrary::particles);
    const Layer below(particles, topLeft, canvas, false, std::nullopt);
    const Layer mercury(Face::make("Mercury", Effect::mercury, {}, 1), topLeft, canvas, false, std::nullopt);
    ASSERT_TRUE(below.particles && below.particles->collisions);

    const std::array<Layer, 2> above{mercury, below};
    frame(above);
    EXPECT_TRUE(RendererTestHook::reflectionTargets(*renderer_).empty());

    const std::array<Layer, 2> layers{below, mercury};
    frame(layers);
    ASSERT_EQ(RendererTestHook::reflectionTargets(*renderer_).size(), 1u);
    const auto& reflection = RendererTestHook::reflectionTargets(*renderer_).begin()->second;
    EXPECT_EQ(RendererTestHook::reflectionTargets(*renderer_).begin()->first, below.id);
    EXPECT_EQ(reflection.width(), 768);
    EXPECT_EQ(reflection.height(), 432);
    EXPECT_TRUE(reflection.mipmapped());

    // Pruning keeps the reflection while its particle surface is visible and drops it after.
    particles.id = below.id;
    renderer_->retainSimulations(std::span(&particles, 1));
    EXPECT_EQ(RendererTestHook::reflectionTargets(*renderer_).size(), 1u);
    particles.visible = false;
    renderer_->retainSimulations(std::span(&particles, 1));
    EXPECT_TRUE(RendererTestHook::reflectionTargets(*renderer_).empty());
}

TEST_F(RendererGl, ASoftLookDrawnSmallKeepsItsPlaceAndItsClip) {
    // Large enough on a 640 × 360 target for its look to be drawn small and scaled up.
    const auto large = RenderTarget::make(640, 360);
    ASSERT_TRUE(large);
    Face face = Face::make("Caustics", Effect::caustics, {}, 1);
    face.cuts = {test::ring(48, {0.5, 0.5}, 0.2)};
    const std::vector<Vec2> corners{{0.2, 0.1}, {0.8, 0.1}, {0.8, 0.9}, {0.2, 0.9}};
    const Layer layer(face, corners, Size{640, 360}, false, std::nullopt);
    ASSERT_TRUE(renderer_->render({&*large}, std::span(&layer, 1), 3, MusicFrame{}, false, false));
    const auto picture = test::readTexture(large->texture(), 640, 360);
    const auto mean = [&](int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c)
                    sum += picture[(std::size_t(y) * 640 + std::size_t(x)) * 4 + std::size_t(c)];
        return sum / (3.0 * (x1 - x0) * (y1 - y0));
    };
    EXPECT_GT(mean(140, 50, 220, 100), 8);    // the look, inside the surface
    EXPECT_LT(mean(300, 160, 340, 200), 0.5); // the cut-out in its middle
    EXPECT_LT(mean(10, 10, 100, 350), 0.5);   // beside the surface
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RendererGl, RenderWithoutATargetDrawsNothing) {
    EXPECT_FALSE(renderer_->render({}, {}, 0, MusicFrame{}, false, false));
}

} // namespace
} // namespace velmo
