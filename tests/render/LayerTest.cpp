// Building draw records from surfaces: the cut array and its blocks, growth origins, emitter
// segments, content flags, sound fields, mapping, globe weights and the grid layer.

#include "render/Layer.h"

#include "document/FeatureDesign.h"
#include "document/Geometry.h"
#include "harness/Shapes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace velmo {
namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr Size output{1920, 1080};
// A convex quad in corner order, clockwise on the y-down canvas.
const std::vector<Vec2> quad{{0.1, 0.1}, {0.6, 0.15}, {0.55, 0.7}, {0.12, 0.65}};

// The aspect is set here by hand and has nothing to do with the shape of `quad`, so expectations
// that use the aspect, such as a growth's reach or the w of `tintAspect`, take this number and not
// one measured from the corners.
Face surface(Effect effect, float aspect = 1) {
    return Face::make("Surface", effect, {}, aspect);
}

// Draws the face on the skewed `quad` at 1920 x 1080. With `grid` set, the same face is built as a
// test pattern, which lets a test compare both ways of drawing one surface.
Layer build(const Face& face, bool grid = false, const std::optional<TracePath>& path = std::nullopt) {
    return Layer(face, quad, output, grid, path);
}

// Corners run from the smallest x and y, along x first. A square takes five entries in the cut
// array, its header and four points, and several expected counts and indices below rest on that.
std::vector<Vec2> square(double x, double y, double side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

// Rounds each coordinate to float once, straight from the double, so that the expected entries can
// be compared with the layer's for exact equality.
std::vector<Vec2f> toFloats(const std::vector<Vec2>& points) {
    std::vector<Vec2f> out;
    for (Vec2 p : points)
        out.push_back({float(p.x), float(p.y)});
    return out;
}

// The expected cut array of blocks 1 and 2, written out by hand.
std::vector<Vec2f> blocks(const std::optional<std::vector<Vec2>>& silhouette,
                          const std::vector<std::vector<Vec2>>& cuts, int origin) {
    std::vector<Vec2f> out;
    // The silhouette's header holds its point count negated, which tells it from a cut-out's
    // positive count: a hexagon starts with (-6, 0), a square cut-out with (4, 0). Without a
    // silhouette the array starts directly with the first cut-out.
    if (silhouette) {
        out.push_back({-float(silhouette->size()), 0});
        for (Vec2f p : toFloats(*silhouette))
            out.push_back(p);
    }
    // The y of a cut-out's header is 1 for the growth's origin and 0 otherwise. An `origin` of -1
    // equals no index, so it flags none.
    for (std::size_t k = 0; k < cuts.size(); ++k) {
        out.push_back({float(cuts[k].size()), int(k) == origin ? 1.0f : 0.0f});
        for (Vec2f p : toFloats(cuts[k]))
            out.push_back(p);
    }
    return out;
}

// ---- Bends and the mesh -------------------------------------------------------------------

TEST(LayerBends, WithoutBendsOneQuadAndZeroOffsets) {
    Face face = surface(Effect::ripple);
    const Layer layer = build(face);
    EXPECT_EQ(layer.u.mode.x, 1);
    EXPECT_EQ(layer.u.top, Float4{});
    // Bends of zero and no bends at all look the same in these fields; only `mode.x` tells that a
    // single quad is enough.
    EXPECT_EQ(layer.u.bottom, Float4{});
    EXPECT_EQ(layer.u.center.x, 0);
    EXPECT_EQ(layer.u.center.y, 0);
}

// There are five pins. The first two offsets fill `top`, the next two `bottom`, in the order
// given, and the fifth goes to the x and y of `center`. Ten different numbers are used so that two
// swapped pins, or a swapped x and y, cannot pass.
TEST(LayerBends, WithBendsTheMeshAndEveryOffsetInPinOrder) {
    Face face = surface(Effect::ripple);
    face.bends = std::vector<Vec2>{{0.01, 0.02}, {0.03, 0.04}, {0.05, 0.06}, {0.07, 0.08}, {0.09, 0.1}};
    const Layer layer = build(face);
    EXPECT_EQ(layer.u.mode.x, 32);
    EXPECT_EQ(layer.u.top, (Float4{0.01f, 0.02f, 0.03f, 0.04f}));
    EXPECT_EQ(layer.u.bottom, (Float4{0.05f, 0.06f, 0.07f, 0.08f}));
    // The z of `center` is no part of the offset: it carries the spin flag, which is 0 here as the
    // face is no spinning sphere.
    EXPECT_EQ(layer.u.center, (Float4{0.09f, 0.1f, 0, 0}));
    EXPECT_EQ(layer.shape.bends, face.bends);
}

// The warp columns go to the GPU as float columns: the block maps the unit corners onto the quad.
TEST(LayerWarp, BlockMapsTheUnitCornersOntoThePoints) {
    const Layer layer = build(surface(Effect::trace));
    for (std::size_t k = 0; k < 4; ++k) {
        // Multiplies by hand as the columns are laid out: `m[0]` scales x, `m[1]` scales y and
        // `m[2]` is the constant part. The quad is no parallelogram, so w differs between corners
        // and the division below is needed to land on the points.
        const Vec2 p = Layer::unit[k];
        const auto& m = layer.u.warp;
        const double x = m[0].x * p.x + m[1].x * p.y + m[2].x;
        const double y = m[0].y * p.x + m[1].y * p.y + m[2].y;
        const double w = m[0].z * p.x + m[1].z * p.y + m[2].z;
        EXPECT_NEAR(x / w, quad[k].x, 1e-6) << "corner " << k;
        EXPECT_NEAR(y / w, quad[k].y, 1e-6) << "corner " << k;
        // A column has three numbers in four floats, and its last float stays 0. There are three
        // columns but four corners, so the fourth round looks at the first column again.
        EXPECT_EQ(m[k < 3 ? k : 0].w, 0) << "padding";
    }
}

// ---- Cut array ----------------------------------------------------------------------------

struct CutCase {
    // Also becomes the last part of the test's name, so it has to be unique within the suite and
    // made of letters, digits and underscores only.
    std::string name;
    Effect effect;
    std::optional<std::vector<Vec2>> outline;
    std::optional<ProjectionModel> projection;
    std::vector<std::vector<Vec2>> cuts;
    // The number of entries that the silhouette and the cut-outs take together, headers included:
    // a ring of 64 points and two squares give 65 + 5 + 5 = 75.
    float modeZ;
    std::optional<std::vector<Vec2>> silhouette; // what block 1 holds
    int origin;                                  // the flagged cut-out, -1 for none
};
// GoogleTest finds this function through the type's namespace and prints the case by name when it
// fails; a struct without one is printed as raw bytes.
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class LayerCuts : public ::testing::TestWithParam<CutCase> {};

TEST_P(LayerCuts, BlocksHeadersAndEntryCount) {
    const CutCase& c = GetParam();
    Face face = surface(c.effect);
    face.outline = c.outline;
    face.projection = c.projection;
    face.cuts = c.cuts;
    const Layer layer = build(face);
    EXPECT_EQ(layer.u.mode.z, c.modeZ);
    std::vector<Vec2f> expected = blocks(c.silhouette, c.cuts, c.origin);
    // With no blocks the array still holds one zero entry, while `mode.z` stays 0. The entry count
    // in `mode.z` is therefore not always the size of `cuts`.
    if (expected.empty()) expected.push_back({0, 0});
    EXPECT_EQ(layer.cuts, expected);
}

const std::vector<Vec2> disc = test::ring(64, {0.5, 0.5}, 0.45);
// Seven entries with its header, against 65 for the 64-point ring, so `mode.z` alone already shows
// which outline was taken.
const std::vector<Vec2> hexagon = test::ring(6, {0.5, 0.5}, 0.4);

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerCuts,
    ::testing::Values(CutCase{"NothingGivesOneZeroEntry", Effect::ripple, {}, {}, {}, 0, {}, -1},
                      CutCase{"SilhouetteAndTwoSquares",
                              Effect::ripple,
                              disc,
                              {},
                              {square(0.2, 0.2, 0.1), square(0.6, 0.6, 0.1)},
                              75,
                              disc,
                              -1},
                      CutCase{"SphereWithoutOutlineUsesTheCircle",
                              Effect::ripple,
                              {},
                              ProjectionModel::sphere,
                              {},
                              65,
                              projectionCircle(),
                              -1},
                      CutCase{"OutlineWinsOverTheSphereCircle",
                              Effect::ripple,
                              hexagon,
                              ProjectionModel::sphere,
                              {},
                              7,
                              hexagon,
                              -1},
                      CutCase{"CylinderHasNoSilhouette",
                              Effect::ripple,
                              {},
                              ProjectionModel::cylinder,
                              {square(0.2, 0.2, 0.1)},
                              5,
                              {},
                              -1},
                      CutCase{"OvergrowthFlagsItsFirstCutByDefault",
                              Effect::overgrowth,
                              {},
                              {},
                              {square(0.2, 0.2, 0.1), square(0.6, 0.6, 0.1)},
                              10,
                              {},
                              0},
                      CutCase{"TraceFlagsNone", Effect::trace, {}, {}, {square(0.2, 0.2, 0.1)}, 5, {}, -1}),
    [](const auto& info) { return info.param.name; });

TEST(LayerCutsFeatures, PathsFollowTheBlocksFromModeZ) {
    Face face = surface(Effect::features, 1.5f);
    face.outline = hexagon;
    face.cuts = {square(0.2, 0.2, 0.1)};
    const Layer layer = build(face);
    std::vector<Vec2f> expected = blocks(hexagon, face.cuts, -1);
    // Compared before `pack` adds to `expected`: at this point it holds 7 entries for the hexagon
    // and 5 for the square, and 12 is the index where the paths begin. Checked after packing, the
    // size would include the paths.
    EXPECT_EQ(layer.u.mode.z, float(expected.size()));
    // The face has no design of its own, so the layer falls back to the sample. The aspect has to
    // be the one the face was made with, as the paths are packed with it.
    FeatureDesign::sample().pack(expected, 1.5f);
    EXPECT_EQ(layer.cuts, expected);
    EXPECT_EQ(layer.u.spans.x, 0);
}

TEST(LayerCutsFeatures, OwnDesignAndStyle) {
    Face face = surface(Effect::features);
    face.features =
        FeatureDesign{{{{0.1, 0.1}, {0.9, 0.9}}, {{0.1, 0.9}, {0.5, 0.5}, {0.9, 0.1}}}, FeatureStyle::veins};
    const Layer layer = build(face);
    std::vector<Vec2f> expected;
    face.features->pack(expected, 1);
    // Without an outline or cut-outs the paths begin at entry 0. Zero therefore does not mean that
    // the array is empty, and no placeholder entry goes before the paths.
    EXPECT_EQ(layer.u.mode.z, 0);
    EXPECT_EQ(layer.cuts, expected);
    // For a features surface `spans.x` holds the style, and veins is 2. The sample design in the
    // test above gives 0.
    EXPECT_EQ(layer.u.spans.x, 2);
}

// Only an effects-library surface drawn as itself gets feature paths.
TEST(LayerCutsFeatures, NoPathsOnAGridOrAnotherLibrary) {
    Face face = surface(Effect::features);
    // The lone zero entry shows that nothing was packed, not even the sample design that a
    // features surface without its own would get.
    EXPECT_EQ(build(face, true).cuts, (std::vector<Vec2f>{{0, 0}}));
    face.selectLibrary(MaterialLibrary::backgrounds);
    EXPECT_EQ(build(face).cuts, (std::vector<Vec2f>{{0, 0}}));
    face.selectLibrary(MaterialLibrary::camera);
    EXPECT_EQ(build(face).cuts, (std::vector<Vec2f>{{0, 0}}));
}

// ---- Growth origins -----------------------------------------------------------------------

struct OriginCase {
    std::string name;
    Effect effect;
    // Read by overgrowth alone in these cases. Left empty it means the first cut-out; -1, or an
    // index past the last cut-out, means no cut-out.
    std::optional<std::int64_t> vineOrigin;
    // Read by the other growing effects. Left empty it flags no cut-out, unlike `vineOrigin`,
    // whose empty value picks the first.
    std::optional<std::int64_t> emissionOrigin;
    int flagged; // -1: none
};
void PrintTo(const OriginCase& c, std::ostream* os) {
    *os << c.name;
}

class LayerOrigin : public ::testing::TestWithParam<OriginCase> {};

// A square and a triangle, so that the two differ in point count as well as in place. Their vertex
// means are (0.3, 0.3) and (0.7, 0.7).
const std::vector<std::vector<Vec2>> twoCuts{square(0.2, 0.2, 0.2), {{0.6, 0.6}, {0.8, 0.6}, {0.7, 0.9}}};

TEST_P(LayerOrigin, FlagAndStarts) {
    const OriginCase& c = GetParam();
    Face face = surface(c.effect);
    face.cuts = twoCuts;
    face.vineOrigin = c.vineOrigin;
    face.emissionOrigin = c.emissionOrigin;
    const Layer layer = build(face);
    // Without a silhouette the first cut-out's header is entry 0, and its four points put the
    // second header at entry 5. Giving these faces an outline, or another first cut-out, would
    // move both indices.
    EXPECT_EQ(layer.cuts[0].y, c.flagged == 0 ? 1 : 0);
    EXPECT_EQ(layer.cuts[5].y, c.flagged == 1 ? 1 : 0);
    if (c.flagged < 0) {
        // A growing effect without an origin cut-out clears `starts` instead of leaving the trace
        // loop there, so the w that marks an origin reads 0.
        EXPECT_EQ(layer.u.starts, Float4{});
    } else {
        const auto& cut = twoCuts[std::size_t(c.flagged)];
        Vec2 mean;
        // The origin is the plain mean of the corners, not the centre of the area, so a cut-out
        // with many points on one side has its origin drawn toward that side.
        for (Vec2 p : cut)
            mean += p;
        mean /= double(cut.size());
        EXPECT_FLOAT_EQ(layer.u.starts.x, float(mean.x));
        EXPECT_FLOAT_EQ(layer.u.starts.y, float(mean.y));
        // The w of 1 marks the x and y as a real origin. The z holds the growth's reach, which
        // LayerOriginReach checks.
        EXPECT_EQ(layer.u.starts.w, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LayerOrigin,
                         ::testing::Values(OriginCase{"OvergrowthDefault", Effect::overgrowth, {}, {}, 0},
                                           OriginCase{"OvergrowthSecond", Effect::overgrowth, 1, {}, 1},
                                           OriginCase{"OvergrowthOuterEdge", Effect::overgrowth, -1, {}, -1},
                                           OriginCase{"OvergrowthMissingCut", Effect::overgrowth, 2, {}, -1},
                                           OriginCase{
                                               "OvergrowthIgnoresEmission", Effect::overgrowth, {}, 1, 0},
                                           OriginCase{"ErosionAllEdges", Effect::erosion, {}, {}, -1},
                                           OriginCase{"BloomSecond", Effect::bloom, {}, 1, 1},
                                           OriginCase{"NeuralNegative", Effect::neural, {}, -1, -1},
                                           OriginCase{"FractureIgnoresVine", Effect::fracture, 0, {}, -1},
                                           OriginCase{"EmbersFirst", Effect::embers, {}, 0, 0}),
                         [](const auto& info) { return info.param.name; });

// The reach of the growth: the farthest silhouette point (else unit corner), x stretched by aspect.
TEST(LayerOriginReach, FarthestPointMeasuredWithTheAspect) {
    Face face = surface(Effect::bloom, 2);
    face.cuts = {square(0.1, 0.1, 0.2)}; // centre (0.2, 0.2)
    face.emissionOrigin = 0;
    // Without silhouette: the corner (1, 1) is farthest, √((2 × 0.8)² + 0.8²).
    EXPECT_FLOAT_EQ(build(face).u.starts.z, float(std::hypot(1.6, 0.8)));
    // The points are chosen so that the stretch decides which is farthest. Unstretched, (0.2,
    // 0.95) would win with 0.75 against 0.7; with x doubled, 0.7 becomes 1.4 and the other point
    // is first.
    face.outline = std::vector<Vec2>{{0.2, 0.05}, {0.9, 0.2}, {0.2, 0.95}};
    // With one: (0.9, 0.2) at 1.4 beats (0.2, 0.95) at 0.75.
    EXPECT_FLOAT_EQ(build(face).u.starts.z, 1.4f);
}

// An effect that does not grow keeps its trace loop in `starts`, cut-outs or not.
TEST(LayerOriginReach, NonGrowingEffectKeepsTheTraceStarts) {
    Face face = surface(Effect::aurora);
    face.cuts = twoCuts;
    face.emissionOrigin = 0;
    const Layer layer = build(face);
    EXPECT_EQ(layer.u.starts.x, 0);
    // The second edge of the loop starts where the first one ends, so this is above zero for a
    // trace loop, while a cleared `starts` would give 0.
    EXPECT_GT(layer.u.starts.y, 0);
    EXPECT_EQ(layer.cuts[0].y, 0);
}

// ---- Trace loop ---------------------------------------------------------------------------

TEST(LayerTrace, OwnQuadLoopInPixelsOfTheOutput) {
    // The unit square fills the whole output, which makes the edge lengths plain pixel sizes. The
    // skewed `quad` would need its lengths worked out first.
    const std::vector<Vec2> full(Layer::unit.begin(), Layer::unit.end());
    const Layer layer(surface(Effect::trace), full, output, false, std::nullopt);
    // Edges of 1920, 1080, 1920, 1080 pixels.
    const float w = 1920.0f / 6000, h = 1080.0f / 6000;
    // Spans are shares of the loop's 6000 pixels: 0.32 for a long edge and 0.18 for a short one.
    // Measured in the unit square instead of in pixels, each would be 0.25.
    EXPECT_FLOAT_EQ(layer.u.spans.x, w);
    EXPECT_FLOAT_EQ(layer.u.spans.y, h);
    EXPECT_FLOAT_EQ(layer.u.spans.z, w);
    EXPECT_FLOAT_EQ(layer.u.spans.w, h);
    EXPECT_FLOAT_EQ(layer.u.starts.x, 0);
    EXPECT_FLOAT_EQ(layer.u.starts.y, w);
    EXPECT_FLOAT_EQ(layer.u.starts.z, w + h);
    // The starts are running sums of the spans: 0, 0.32, 0.5 and 0.82. The last edge ends at 1,
    // where the loop closes, hence 1 - 0.18.
    EXPECT_FLOAT_EQ(layer.u.starts.w, 1 - h);
}

TEST(LayerTrace, TracePathIsTakenAsGiven) {
    // The numbers belong to a path over several surfaces in which the third edge has no length.
    // They could not come from the quad's own loop, whose four edges all have a length.
    const TracePath path{{0, 0.25f, 0, 0.6f}, {0.25f, 0.35f, 0, 0.4f}};
    const Layer layer = build(surface(Effect::trace), false, path);
    EXPECT_EQ(layer.u.starts, (Float4{0, 0.25f, 0, 0.6f}));
    EXPECT_EQ(layer.u.spans, (Float4{0.25f, 0.35f, 0, 0.4f}));
}

// ---- Emitter segments ---------------------------------------------------------------------

std::vector<Float4> loopEdges(const std::vector<Vec2>& outline) {
    std::vector<Float4> out;
    // The index wraps, so the last segment joins the final point to the first. An outline of n
    // points gives n segments.
    for (std::size_t k = 0; k < outline.size(); ++k) {
        const Vec2 a = outline[k], b = outline[(k + 1) % outline.size()];
        out.push_back({float(a.x), float(a.y), float(b.x), float(b.y)});
    }
    return out;
}

TEST(LayerEmitter, OriginCutAloneElseSilhouetteAndEveryCut) {
    Face face = surface(Effect::frost);
    face.outline = hexagon;
    face.cuts = twoCuts;
    // With an origin the hexagon and the other cut-out give no segments: only the triangle's three
    // edges remain.
    face.emissionOrigin = 1;
    EXPECT_EQ(build(face).emitter, loopEdges(twoCuts[1]));

    face.emissionOrigin.reset();
    // The order matters for the comparison: the silhouette comes first, then the cut-outs in the
    // face's order.
    std::vector<Float4> all = loopEdges(hexagon);
    for (const auto& cut : twoCuts)
        for (Float4 e : loopEdges(cut))
            all.push_back(e);
    const Layer layer = build(face);
    EXPECT_EQ(layer.emitter.size(), 6u + 4u + 3u);
    EXPECT_EQ(layer.emitter, all);

    face.effect = Effect::embers;
    EXPECT_EQ(build(face).emitter, all);
}

TEST(LayerEmitter, NoSegmentsWithoutOutlinesOrForOtherEffects) {
    Face frost = surface(Effect::frost);
    EXPECT_TRUE(build(frost).emitter.empty());
    Face bloom = surface(Effect::bloom);
    // The outlines are there on purpose. They show that bloom has no segments because of the
    // effect, not for want of edges to emit from.
    bloom.cuts = twoCuts;
    bloom.outline = hexagon;
    EXPECT_TRUE(build(bloom).emitter.empty());
}

// ---- Content and flags --------------------------------------------------------------------

struct FlagCase {
    std::string name;
    MaterialLibrary library;
    bool grid;
    // The settings put on the face. The camera's and the media's are stored apart, and several
    // cases give the two pairs opposite values so that reading the wrong pair shows.
    bool cameraMirror, cameraFit, mediaMirror, mediaFit;
    // What the layer must report. `mediaID` says only whether an ID is expected; when it is, it
    // must be the face's own.
    bool camera, mediaID, mirror, fitVideo;
};
void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << c.name;
}

class LayerFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(LayerFlags, CameraMediaMirrorAndFit) {
    const FlagCase& c = GetParam();
    Face face = surface(Effect::ripple);
    face.selectLibrary(c.library);
    // A false column leaves the field as `Face::make` set it, so these cases also rely on the
    // settings being off by default.
    if (c.cameraMirror) face.mirror = true;
    if (c.cameraFit) face.fitVideo = true;
    if (c.mediaMirror) face.mediaMirror = true;
    if (c.mediaFit) face.mediaFit = true;
    const Layer layer = build(face, c.grid);
    EXPECT_EQ(layer.camera, c.camera);
    EXPECT_EQ(layer.mediaID, c.mediaID ? std::optional<Uuid>(face.id) : std::nullopt);
    EXPECT_EQ(layer.mirror, c.mirror);
    EXPECT_EQ(layer.fitVideo, c.fitVideo);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerFlags,
    ::testing::Values(FlagCase{"CameraTakesTheCameraSettings", MaterialLibrary::camera, false, true, false,
                               false, true, true, false, true, false},
                      FlagCase{"CameraOnAGridIsNoCamera", MaterialLibrary::camera, true, false, true, false,
                               false, false, false, false, true},
                      FlagCase{"MediaTakesTheMediaSettings", MaterialLibrary::media, false, true, true, false,
                               true, false, true, false, true},
                      FlagCase{"MediaOnAGridKeepsItsSettingsButNoID", MaterialLibrary::media, true, false,
                               false, true, true, false, false, true, true},
                      FlagCase{"EffectsUseTheCameraSettings", MaterialLibrary::effects, false, true, true,
                               true, false, false, false, true, true}),
    [](const auto& info) { return info.param.name; });

TEST(LayerContent, ParticlesAndBackgroundsOnlyFromTheirLibraryAndNeverOnAGrid) {
    Face face = surface(Effect::ripple);
    face.selectLibrary(MaterialLibrary::particles);
    // Both libraries have now been selected once, so the face carries an emitter and a background
    // together. The layer must go by the library selected last and not by what the face happens to
    // hold.
    face.selectLibrary(MaterialLibrary::backgrounds); // keeps the emitter, shows the background
    EXPECT_FALSE(build(face).particles);
    EXPECT_EQ(build(face).background, BackgroundPreset::plasma);
    EXPECT_FALSE(build(face, true).background);
    face.selectLibrary(MaterialLibrary::particles);
    EXPECT_EQ(build(face).particles, ParticleSettings(ParticlePreset::rain));
    EXPECT_FALSE(build(face).background);
    EXPECT_FALSE(build(face, true).particles);
    // The effect is passed on even when the layer shows particles, so `effect` alone does not tell
    // what is drawn.
    EXPECT_EQ(build(face).effect, Effect::ripple);
}

TEST(LayerContent, ParticleTintFromTheSurfaceElseThePreset) {
    Face face = surface(Effect::ripple, 1.25f);
    face.selectLibrary(MaterialLibrary::particles);
    face.particles = ParticleSettings(ParticlePreset::sparks);
    // The tint is cleared so that the colour comes from the sparks preset. In both cases the
    // fourth number is the face's aspect and not an opacity.
    face.particleTint.reset();
    EXPECT_EQ(build(face).u.tintAspect, (Float4{1.0f, 0.42f, 0.08f, 1.25f}));
    face.particleTint = Rgb{0.1f, 0.2f, 0.3f};
    EXPECT_EQ(build(face).u.tintAspect, (Float4{0.1f, 0.2f, 0.3f, 1.25f}));
    // On a grid the layer has no emitter and keeps the effect's tint.
    EXPECT_EQ(build(face, true).u.tintAspect, (Float4{0.53f, 0.35f, 1.0f, 1.25f}));
}

TEST(LayerContent, DetailOfTheEffectOrOfTheBackground) {
    Face face = surface(Effect::ripple);
    EXPECT_EQ(build(face).u.mode.w, 0.5f);
    face.detail = 0.2f;
    EXPECT_EQ(build(face).u.mode.w, 0.2f);
    face.selectLibrary(MaterialLibrary::backgrounds);
    // The effect's 0.2 must not carry over to the background, which starts from its own 0.5. On a
    // grid the background is not drawn, and `mode.w` goes back to the effect's value.
    EXPECT_EQ(build(face).u.mode.w, 0.5f);
    face.backgroundDetail = 0.9f;
    EXPECT_EQ(build(face).u.mode.w, 0.9f);
    EXPECT_EQ(build(face, true).u.mode.w, 0.2f);
}

// ---- Sound fields -------------------------------------------------------------------------

TEST(LayerSound, DriveResponseAndSpeed) {
    Face face = surface(Effect::ripple);
    face.speed = 2.5f;
    face.intensity = 0.4f;
    Layer layer = build(face);
    EXPECT_EQ(layer.drive, SoundDrive::mix);
    EXPECT_EQ(layer.response, 0.7f);
    // The speed travels in the layer itself. Of the four `params` a new layer fills in only y, the
    // intensity; the others are still 0, as is the phase.
    EXPECT_EQ(layer.speed, 2.5f);
    EXPECT_EQ(layer.phase, 0);
    EXPECT_EQ(layer.u.params, (Float4{0, 0.4f, 0, 0}));

    face.drive = SoundDrive::hits;
    face.response = 0.3f;
    layer = build(face);
    EXPECT_EQ(layer.drive, SoundDrive::hits);
    EXPECT_EQ(layer.response, 0.3f);

    // A surface that does not react gets a response of 0 in the layer, although the face still
    // holds 0.3. Turning the reaction back on thus finds the old setting.
    face.reacts = false;
    EXPECT_EQ(build(face).response, 0);
}

// ---- Mapping and globe --------------------------------------------------------------------

TEST(LayerMapping, ProjectionAnglesInRadians) {
    Face face = surface(Effect::ripple);
    // Even a flat surface has an angle in y: π/2 is half of an arc of 180 degrees.
    EXPECT_EQ(build(face).u.mapping, (Float4{0, pi / 2, 0, 0}));
    face.projection = ProjectionModel::horizontalCylinder;
    face.arc = 120;
    face.longitude = -90;
    face.latitude = 45;
    const Float4 m = build(face).u.mapping;
    EXPECT_EQ(m.x, 3);
    // The y is half the arc, not the arc: 120 degrees give 60 on either side of the middle, which
    // is π/3. Longitude and latitude are converted whole and keep their sign.
    EXPECT_FLOAT_EQ(m.y, pi / 3);
    EXPECT_FLOAT_EQ(m.z, -pi / 2);
    EXPECT_FLOAT_EQ(m.w, pi / 4);
}

TEST(LayerMapping, SpinOnlyOnASphere) {
    Face face = surface(Effect::ripple);
    face.spin = true;
    face.projection = ProjectionModel::cylinder;
    EXPECT_EQ(build(face).u.center.z, 0);
    face.projection = ProjectionModel::sphere;
    EXPECT_EQ(build(face).u.center.z, 1);
    face.spin = false;
    EXPECT_EQ(build(face).u.center.z, 0);
}

TEST(LayerMapping, ParticleAndFeatureLayersStayFlat) {
    Face face = surface(Effect::ripple);
    face.projection = ProjectionModel::sphere;
    face.spin = true;
    face.selectLibrary(MaterialLibrary::particles);
    // All four numbers are zero here, the y too. An ordinary surface without a projection differs,
    // as it keeps π/2 in y.
    EXPECT_EQ(build(face).u.mapping, Float4{});
    EXPECT_EQ(build(face).u.center.z, 0);
    // Drawn as a grid, the same surface is mapped.
    EXPECT_EQ(build(face, true).u.mapping.x, 1);

    Face features = surface(Effect::features);
    features.projection = ProjectionModel::cylinder;
    EXPECT_EQ(build(features).u.mapping, Float4{});
    EXPECT_EQ(build(features, true).u.mapping.x, 2);
    // Showing media, the surface has no feature paths any more, so its cylinder counts again
    // although the effect is still features.
    features.selectLibrary(MaterialLibrary::media);
    EXPECT_EQ(build(features).u.mapping.x, 2);
}

struct GlobeCase {
    std::string name;
    std::optional<bool> weather;
    // Used only while the weather is on: with the weather off the weight is 0 even at an opacity
    // of 0.4. Left empty, it counts as 0.75.
    std::optional<float> cloudOpacity;
    std::optional<bool> storms;
    std::optional<bool> fires;
    // In order the weights of the clouds, the storms, the fires and the lightning. The lightning
    // has no switch of its own and goes out with the storms.
    Float4 spans;
};
void PrintTo(const GlobeCase& c, std::ostream* os) {
    *os << c.name;
}

class LayerGlobe : public ::testing::TestWithParam<GlobeCase> {};

TEST_P(LayerGlobe, LayerWeights) {
    const GlobeCase& c = GetParam();
    Face face = surface(Effect::blueMarble);
    face.weather = c.weather;
    face.cloudOpacity = c.cloudOpacity;
    face.storms = c.storms;
    face.fires = c.fires;
    EXPECT_EQ(build(face).u.spans, c.spans);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayerGlobe,
                         ::testing::Values(GlobeCase{"AllAbsent", {}, {}, {}, {}, {0.75f, 1, 1, 1}},
                                           GlobeCase{"NoWeather", false, 0.4f, {}, {}, {0, 1, 1, 1}},
                                           GlobeCase{"CloudOpacity", true, 0.4f, {}, {}, {0.4f, 1, 1, 1}},
                                           GlobeCase{
                                               "NoStormsNoLightning", {}, {}, false, {}, {0.75f, 0, 1, 0}},
                                           GlobeCase{"NoFires", {}, {}, {}, false, {0.75f, 1, 0, 1}}),
                         [](const auto& info) { return info.param.name; });

// ---- Collision shape ----------------------------------------------------------------------

TEST(LayerShape, CornersBendsSilhouetteAndCuts) {
    Face face = surface(Effect::ripple);
    face.projection = ProjectionModel::sphere;
    face.cuts = twoCuts;
    const CollisionShape shape(face, quad);
    EXPECT_EQ(shape.points, quad);
    EXPECT_FALSE(shape.bends);
    // The sphere's circle stands in for the missing outline here as it does in the cut array, so
    // collisions follow the round edge that is drawn.
    EXPECT_EQ(shape.outline, projectionCircle());
    EXPECT_EQ(shape.cuts, twoCuts);
    EXPECT_EQ(build(face).shape, shape);

    CollisionShape moved = shape;
    // Shapes are compared in double and without tolerance. Near 0.55 neighbouring floats lie about
    // 6e-8 apart, so a comparison in float would miss this move.
    moved.points[2].x += 1e-9;
    EXPECT_NE(moved, shape);
    face.projection.reset();
    EXPECT_FALSE(CollisionShape(face, quad).outline);
}

// ---- Grid layer ---------------------------------------------------------------------------

TEST(LayerGrid, FullFrameTestPattern) {
    const Layer layer = Layer::grid(output);
    const Layer other = Layer::grid(output);
    // Two grid layers are equal in their settings but not in their ID, since no face exists that
    // could lend them one.
    EXPECT_NE(layer.id, other.id);
    EXPECT_FALSE(layer.id.null());
    // In order: one undivided quad, drawn as a test pattern, no entries for outlines or cut-outs,
    // and a detail of 0.5.
    EXPECT_EQ(layer.u.mode, (Float4{1, 1, 0, 0.5f}));
    EXPECT_EQ(layer.u.tintAspect, (Float4{0.16f, 0.94f, 1.0f, 1920.0f / 1080}));
    EXPECT_EQ(layer.u.mapping, (Float4{0, pi / 2, 0, 0}));
    EXPECT_EQ(layer.cuts, (std::vector<Vec2f>{{0, 0}}));
    EXPECT_EQ(layer.drive, SoundDrive::mix);
    EXPECT_EQ(layer.response, 0.7f);
    EXPECT_EQ(layer.speed, 1);
    EXPECT_EQ(layer.effect, Effect::trace);
    EXPECT_FALSE(layer.camera || layer.mediaID || layer.particles || layer.background);
    EXPECT_EQ(layer.shape.points, std::vector<Vec2>(Layer::unit.begin(), Layer::unit.end()));
    // The identity map: the unit square fills the output.
    EXPECT_EQ(layer.u.warp[0], (Float4{1, 0, 0, 0}));
    EXPECT_EQ(layer.u.warp[1], (Float4{0, 1, 0, 0}));
    EXPECT_EQ(layer.u.warp[2], (Float4{0, 0, 1, 0}));
}

TEST(LayerGrid, SurfaceDrawnAsATestPatternKeepsItsShape) {
    Face face = surface(Effect::overgrowth);
    face.cuts = twoCuts;
    const Layer layer = build(face, true);
    EXPECT_EQ(layer.u.mode.y, 1);
    // Unlike a layer from `Layer::grid`, one built from a face keeps that face's ID.
    EXPECT_EQ(layer.id, face.id);
    // The pattern replaces the picture but not the cut-outs, and overgrowth still flags its first
    // one.
    EXPECT_EQ(layer.cuts, blocks(std::nullopt, twoCuts, 0));
}

} // namespace
} // namespace velmo
