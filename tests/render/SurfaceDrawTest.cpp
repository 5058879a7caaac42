// The per-draw decisions of a frame, without a GPU: which layers are drawn, by which program, with
// which textures, and how the copy of the uniform block is patched for the frame.

#include "render/SurfaceDraw.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// An axis-aligned rectangle 0.5 wide and 0.4 high, listed corner by corner around its edge. Every
// test layer shares it, so results differ only through the face and the fields a test sets.
const std::vector<Vec2> quad{{0.1, 0.1}, {0.6, 0.1}, {0.6, 0.5}, {0.1, 0.5}};

// The edit runs before the Layer is built, so whatever the constructor derives from the face sees
// it. Fields of the finished layer, such as speed and response, are set by the tests afterwards.
// The check for an empty function is needed because calling one throws std::bad_function_call.
Layer layerFor(Effect effect, const std::function<void(Face&)>& edit = {}) {
    Face face = Face::make("Surface", effect, {}, 1.25f);
    if (edit) edit(face);
    return Layer(face, quad, Size{1920, 1080}, false, std::nullopt);
}

// All five levels differ and none is zero, so a value copied into the wrong field or dropped shows
// up. The wave alternates 0.5 and -0.5, which makes wave[1] equal to -0.5.
MusicFrame loud() {
    MusicFrame frame;
    frame.level = 0.8f;
    frame.bass = 0.6f;
    frame.mid = 0.4f;
    frame.high = 0.2f;
    frame.onset = 0.5f;
    for (std::size_t k = 0; k < frame.wave.size(); ++k)
        frame.wave[k] = k % 2 ? -0.5f : 0.5f;
    return frame;
}

// sound() hands out pointers to these members, so the fixture must outlive every use of its
// result. The tests call it inside the planDraw expression, which also keeps the default loud()
// temporary alive until planDraw returns.
struct Fixture {
    // One response per effect, indexed by the numeric value of Effect.
    std::array<MusicFrame, 22> responses{};
    MusicHistory history;
    MusicHistory emptyHistory;
    FrameSound sound(bool live, const MusicFrame& frame = loud()) {
        return {frame, live, &responses, &history, &emptyHistory};
    }
};

TEST(SurfaceDraw, AnEffectDrawsWithItsOwnProgramAtItsOwnClock) {
    Fixture f;
    Layer layer = layerFor(Effect::caustics);
    layer.speed = 2;
    layer.phase = 0.5f;
    const auto plan = planDraw(layer, 3, f.sound(false), {});
    // An ASSERT, since the lines below dereference the plan and an empty one must end the test
    // first.
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->pipeline, int(Effect::caustics));
    EXPECT_EQ(plan->content, DrawContent::none);
    EXPECT_FALSE(plan->earth || plan->reflection || plan->simulation);
    // Time is scaled by speed before the phase is added: 3 * 2 + 0.5 = 6.5. Adding the phase first
    // would give 7.
    EXPECT_EQ(plan->u.params.x, 6.5f);
    EXPECT_EQ(plan->u.params.y, layer.u.params.y);
    EXPECT_EQ(plan->u.mode, layer.u.mode);
    EXPECT_EQ(plan->u.warp, layer.u.warp);
}

TEST(SurfaceDraw, SoundFieldsFollowTheDriveAndTheResponse) {
    Fixture f;
    const MusicFrame sound = loud();

    Layer mix = layerFor(Effect::ripple);
    mix.response = 0.5f;
    const auto mixed = planDraw(mix, 1, f.sound(false), {});
    const MusicFrame adjusted = sound.adjusted(0.5f);
    EXPECT_EQ(mixed->u.params.z, adjusted.level);
    EXPECT_EQ(mixed->u.params.w, adjusted.bass);
    EXPECT_EQ(mixed->u.bands, (Float4{adjusted.mid, adjusted.high, adjusted.onset, 0}));
    EXPECT_EQ(mixed->u.wave[1], adjusted.wave[1]);
    // Before anything is recorded the curves start at the current value: the trail then falls to 0.
    EXPECT_EQ(mixed->u.echo[0], adjusted.onset);
    // The echo drops to 0 after its first entry, while entries 7 of low and 15 of upper below
    // still hold the current value.
    EXPECT_EQ(mixed->u.echo[5], 0.0f);
    EXPECT_EQ(mixed->u.low[7], adjusted.bass);
    EXPECT_EQ(mixed->u.upper[15], adjusted.high);

    // With the bass drive one number feeds every sound field: bass 0.6 times response 0.5 gives
    // 0.3, and the wave stays zero. Halving is exact in binary floating point, so the equality
    // with 0.3f holds.
    Layer bass = layerFor(Effect::ripple, [](Face& face) { face.drive = SoundDrive::bass; });
    bass.response = 0.5f;
    const auto driven = planDraw(bass, 1, f.sound(false), {});
    EXPECT_EQ(driven->u.params.z, 0.3f);
    EXPECT_EQ(driven->u.params.w, 0.3f);
    EXPECT_EQ(driven->u.bands, (Float4{0.3f, 0.3f, 0.3f, 0}));
    EXPECT_EQ(driven->u.wave, Float16{});

    // A surface that does not react keeps the silent block it was built with.
    Layer still = layerFor(Effect::ripple, [](Face& face) { face.reacts = false; });
    // The zero response comes from building the layer with reacts off; the test never sets it
    // itself.
    ASSERT_EQ(still.response, 0.0f);
    const auto quiet = planDraw(still, 1, f.sound(true), {});
    EXPECT_EQ(quiet->u.params.z, 0.0f);
    EXPECT_EQ(quiet->u.bands, Float4{});
    EXPECT_EQ(quiet->u.wave, Float16{});
    EXPECT_EQ(quiet->u.echo, Float16{});
    EXPECT_EQ(quiet->u.low, Float16{});
}

TEST(SurfaceDraw, LiveDrawsReadTheEffectsResponseAndTheRecordedHistory) {
    Fixture f;
    // These differ from the 0.6 bass and 0.8 level of loud(), so the checks can tell which source
    // a draw used.
    f.responses[std::size_t(Effect::aurora)].bass = 0.9f;
    f.responses[std::size_t(Effect::aurora)].level = 0.25f;
    MusicFrame past;
    past.onset = 1;
    // An onset followed 0.05 seconds later by silence: the history holds a peak in its past but
    // ends on zero.
    f.history.record(past, 10.0);
    f.history.record(MusicFrame{}, 10.05);
    Layer layer = layerFor(Effect::aurora);
    // Full response leaves the values unscaled, so they can be compared directly with their
    // sources.
    layer.response = 1;

    const auto live = planDraw(layer, 1, f.sound(true), {});
    EXPECT_EQ(live->u.params.z, 0.25f);
    EXPECT_EQ(live->u.params.w, 0.9f);
    EXPECT_EQ(live->u.echo[0], loud().onset); // the current value comes from the frame's own sound
    // The sum is tested because the recorded onset may land in either entry; only its presence is
    // required.
    EXPECT_GT(live->u.echo[1] + live->u.echo[2], 0.0f);

    // The same layer with live off takes level and bass from the frame and shows none of the
    // recorded onset.
    const auto offline = planDraw(layer, 1, f.sound(false), {});
    EXPECT_EQ(offline->u.params.z, loud().level);
    EXPECT_EQ(offline->u.params.w, loud().bass);
    EXPECT_EQ(offline->u.echo[1], 0.0f);
    EXPECT_EQ(offline->u.echo[2], 0.0f);
}

TEST(SurfaceDraw, ContentLayersNeedTheirPicture) {
    Fixture f;
    Layer particles =
        layerFor(Effect::trace, [](Face& face) { face.selectLibrary(MaterialLibrary::particles); });
    ASSERT_TRUE(particles.particles);
    // Without its texture the layer yields no plan at all, so nothing is drawn for it.
    EXPECT_FALSE(planDraw(particles, 1, f.sound(false), {}));
    DrawInputs withTexture;
    withTexture.layerTexture = true;
    const auto drawn = planDraw(particles, 1, f.sound(false), withTexture);
    ASSERT_TRUE(drawn);
    // Program 22 follows the effect programs 0 to 21 and is shared by particle, media and camera
    // pictures.
    EXPECT_EQ(drawn->pipeline, 22);
    EXPECT_EQ(drawn->content, DrawContent::layerTexture);
    EXPECT_EQ(drawn->u.mode.y, 5.0f);
    EXPECT_EQ(drawn->u.params.z, 0.0f); // content layers take no sound fields

    Layer media = layerFor(Effect::trace, [](Face& face) {
        face.media = true;
        face.mediaMirror = true;
    });
    EXPECT_FALSE(planDraw(media, 1, f.sound(false), {}));
    DrawInputs picture;
    // The first value is straightAlpha, which makes bands.z 2 when set and 1 when cleared. The
    // four numbers arrive unchanged in the first vector of the wave, which content layers do not
    // need for sound.
    picture.media = DrawInputs::Media{true, {0, 1, -1, 0}};
    const auto shown = planDraw(media, 1, f.sound(false), picture);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pipeline, 22);
    EXPECT_EQ(shown->content, DrawContent::media);
    EXPECT_EQ(shown->u.bands, (Float4{1, 0, 2, 0}));
    EXPECT_EQ(shown->u.wave.vectors[0], (Float4{0, 1, -1, 0}));
    picture.media->straightAlpha = false;
    EXPECT_EQ(planDraw(media, 1, f.sound(false), picture)->u.bands.z, 1.0f);
}

TEST(SurfaceDraw, TheCameraSurfaceWaitsDarkForItsPicture) {
    Fixture f;
    Layer camera = layerFor(Effect::prism, [](Face& face) {
        face.camera = true;
        face.fitVideo = true;
    });
    const auto waiting = planDraw(camera, 1, f.sound(false), {});
    // Unlike particles and media, a camera without a picture still gets a plan: program 0 with
    // params.y at 0. Once the picture exists, the draw switches to program 22 and params.y becomes
    // 1.
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->pipeline, 0);
    EXPECT_EQ(waiting->content, DrawContent::none);
    EXPECT_EQ(waiting->u.params.y, 0.0f);

    DrawInputs picture;
    picture.cameraPicture = true;
    const auto shown = planDraw(camera, 1, f.sound(false), picture);
    EXPECT_EQ(shown->pipeline, 22);
    EXPECT_EQ(shown->content, DrawContent::camera);
    EXPECT_EQ(shown->u.params.y, 1.0f);
    EXPECT_EQ(shown->u.bands, (Float4{0, 1, 0, 0}));
}

TEST(SurfaceDraw, GlobeMercuryAndSimulationsAskForTheirTextures) {
    Fixture f;
    EXPECT_TRUE(planDraw(layerFor(Effect::blueMarble), 1, f.sound(false), {})->earth);

    Layer mercury = layerFor(Effect::mercury);
    mercury.response = 0;
    // A missing reflection only clears the flag; mercury is still drawn, as the plan is
    // dereferenced here.
    EXPECT_FALSE(planDraw(mercury, 1, f.sound(false), {})->reflection);
    DrawInputs reflected;
    reflected.reflection = true;
    // The target size reaches the shader as the size of one pixel, 1/1280 by 1/720, in starts.
    reflected.target = {1280, 720};
    const auto plan = planDraw(mercury, 1, f.sound(false), reflected);
    EXPECT_TRUE(plan->reflection);
    EXPECT_EQ(plan->u.starts, (Float4{1.0f / 1280, 1.0f / 720, 0, 0}));
    EXPECT_EQ(plan->u.bands.w, 1.0f);
    // Only mercury reads a reflection.
    EXPECT_FALSE(planDraw(layerFor(Effect::silk), 1, f.sound(false), reflected)->reflection);

    DrawInputs simulated;
    simulated.simulation = true;
    const auto frost = planDraw(layerFor(Effect::frost), 1, f.sound(false), simulated);
    EXPECT_TRUE(frost->simulation);
    // The same component that marks an available reflection for mercury marks an available
    // simulation for frost.
    EXPECT_EQ(frost->u.bands.w, 1.0f);
}

TEST(SurfaceDraw, OnlySoftLooksOfTheirOwnAreDrawnSmall) {
    Fixture f;
    // Pictures are supplied so that camera and content layers get a plan. A missing plan gives 0,
    // which fails both the "greater than 1" and the "equal to 1" checks instead of passing as full
    // size.
    const auto scale = [&](const Layer& layer) {
        DrawInputs inputs;
        inputs.cameraPicture = true;
        inputs.layerTexture = true;
        const auto plan = planDraw(layer, 1, f.sound(false), inputs);
        return plan ? softScale(layer, *plan) : 0;
    };
    EXPECT_GT(scale(layerFor(Effect::aurora)), 1);
    EXPECT_GT(scale(layerFor(Effect::caustics)), 1);
    // Sharp looks, looks reading the engines' pictures, and every other kind of draw keep full size.
    EXPECT_EQ(scale(layerFor(Effect::mandala)), 1);
    // No reflection or simulation is supplied here, so full size follows from the effect and not
    // from the textures at hand.
    EXPECT_EQ(scale(layerFor(Effect::mercury)), 1);
    EXPECT_EQ(scale(layerFor(Effect::frost)), 1);
    // Aurora is soft on its own, so the 1 here and in the next check comes from the kind of draw.
    EXPECT_EQ(scale(layerFor(Effect::aurora, [](Face& face) { face.camera = true; })), 1);
    EXPECT_EQ(
        scale(layerFor(Effect::aurora, [](Face& face) { face.selectLibrary(MaterialLibrary::backgrounds); })),
        1);
    Layer pattern = layerFor(Effect::aurora);
    // Set on the finished layer's uniform block, so softScale has to look beyond the effect to see
    // it.
    pattern.u.mode.y = float(Pass::grid);
    EXPECT_EQ(scale(pattern), 1);
}

TEST(SurfaceDraw, ParticlesCollideWithTheSurfacesInFrontOfThem) {
    const Layer rain = layerFor(Effect::trace, [](Face& face) {
        face.selectLibrary(MaterialLibrary::particles);
        // A diamond outline gives the emitter a shape whose presence or absence in the key can be
        // checked.
        face.outline = {{{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}}};
    });
    const Layer behind = layerFor(Effect::silk);
    const Layer inFront = layerFor(Effect::abyss, [](Face& face) {
        face.cuts = {{{0.2, 0.2}, {0.4, 0.2}, {0.3, 0.4}}};
    });
    // Only the preset differs from rain, so the different origin and outline below can have no
    // other cause.
    Layer sparks = rain;
    sparks.particles->preset = ParticlePreset::sparks;
    // Layers are ordered back to front: for index 1, index 0 lies behind and indices 2 and 3 in
    // front.
    const std::array<Layer, 4> layers{behind, rain, sparks, inFront};

    EXPECT_FALSE(planObstacles(layers, 0)); // not a particle layer
    // An index past the four layers gives no plan rather than an out-of-range read.
    EXPECT_FALSE(planObstacles(layers, 9));
    const auto plan = planObstacles(layers, 1);
    ASSERT_TRUE(plan);
    // Only the non-particle layer in front counts: not the one behind, not the particles in front.
    EXPECT_EQ(plan->obstacles, (std::vector<std::size_t>{3}));
    // The key carries the whole shape of the obstacle, its cuts included, and the aspect that
    // layerFor gave the emitter.
    EXPECT_EQ(plan->key.obstacles, (std::vector<CollisionShape>{inFront.shape}));
    EXPECT_EQ(plan->key.aspect, 1.25f);
    // Rain falls along its edge unless it has a point source: without an origin the emitter's
    // outline is no wall.
    EXPECT_FALSE(plan->origin);
    EXPECT_FALSE(plan->key.emitter.outline);
    EXPECT_EQ(plan->key.emitter.cuts, rain.shape.cuts);
    // Sparks fly from their origin, so the outline holds them in.
    EXPECT_TRUE(planObstacles(layers, 2)->origin);
    EXPECT_EQ(planObstacles(layers, 2)->key.emitter.outline, rain.shape.outline);

    Layer still = rain;
    // The layer in front would otherwise be an obstacle, so the missing plan is due to this switch
    // alone.
    still.particles->collisions = false;
    const std::array<Layer, 2> noWalls{still, inFront};
    EXPECT_FALSE(planObstacles(noWalls, 0));
}

} // namespace
} // namespace velmo
