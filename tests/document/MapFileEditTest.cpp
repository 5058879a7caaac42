/*
 * Checks the ready-made documents, edits to their vertices, and what a face reports about its
 * content. Faces name their corners by identifier while the positions sit in one table, so moving
 * a vertex reshapes each face that lists it. A refused move must change nothing, which the edit
 * tests show by comparing with a copy or position from before. Identifiers are new in each
 * document, so vertices are first looked up by position.
 */
#include "document/Geometry.h"
#include "document/MapFile.h"

#include <gtest/gtest.h>
#include <set>

namespace velmo {
namespace {

// The example's vertices by their letters A to G, found by position.
Uuid vertexAt(const MapFile& map, Vec2 p) {
    // The comparison is exact, so a caller has to pass the very number stored; a position computed
    // another way could miss by a rounding step.
    for (const auto& [id, q] : map.vertices)
        if (q == p) return id;
    // This marks the test as failed without stopping it. The caller goes on with a default
    // identifier, so later checks may fail in its wake.
    ADD_FAILURE() << "no vertex at " << p.x << ", " << p.y;
    return {};
}

TEST(MapFileExample, ThreeFacesOfACube) {
    const MapFile map = MapFile::example();
    EXPECT_EQ(map.version, 3);
    EXPECT_EQ(map.size, (Size{1920, 1080}));
    EXPECT_EQ(map.sensitivity, 1);
    // Three faces have 12 corner places but share 7 vertices: Top brings four, Left adds E and F,
    // and Right adds G.
    ASSERT_EQ(map.vertices.size(), 7u);
    ASSERT_EQ(map.faces.size(), 3u);
    const Uuid a = vertexAt(map, {0.5, 0.075}), b = vertexAt(map, {0.755, 0.28}),
               c = vertexAt(map, {0.5, 0.49}), d = vertexAt(map, {0.245, 0.28}),
               e = vertexAt(map, {0.245, 0.7}), f = vertexAt(map, {0.5, 0.93}),
               g = vertexAt(map, {0.755, 0.7});
    const struct {
        const char* name;
        std::vector<Uuid> corners;
        Effect effect;
    } expected[] = {{"Top", {a, b, c, d}, Effect::trace},
                    {"Left", {d, c, f, e}, Effect::overgrowth},
                    {"Right", {c, b, g, f}, Effect::neural}};
    for (std::size_t i = 0; i < 3; ++i) {
        const Face& face = map.faces[i];
        EXPECT_EQ(face.name, expected[i].name);
        EXPECT_EQ(face.corners, expected[i].corners);
        EXPECT_EQ(face.effect, expected[i].effect);
        // The new-surface rule, and nothing optional.
        Face rule = Face::make(face.name, face.effect, face.corners, 1);
        // Face::make hands out a new identifier, so it is copied over before the comparison. The
        // other fields then have to match a surface made with aspect 1.
        rule.id = face.id;
        EXPECT_EQ(face, rule);
        EXPECT_EQ(face.tint, tint(face.effect));
    }
    EXPECT_TRUE(map.valid());
    // Fresh identifiers each time.
    const MapFile again = MapFile::example();
    EXPECT_NE(again.faces[0].id, map.faces[0].id);
    // Identifiers count in equality, so two examples with the same shape and settings still
    // differ.
    EXPECT_NE(again, map);
}

TEST(MapFileExample, NewSurfaceRule) {
    const Face f =
        Face::make("New", Effect::bloom, {Uuid::make(), Uuid::make(), Uuid::make(), Uuid::make()}, 2);
    EXPECT_FALSE(f.id.null());
    EXPECT_EQ(f.tint, (Rgb{1.0f, 0.22f, 0.52f}));
    EXPECT_EQ(f.speed, 1);
    EXPECT_EQ(f.intensity, 1);
    EXPECT_EQ(f.aspect, 2);
    EXPECT_FALSE(f.locked);
    EXPECT_TRUE(f.visible);
    EXPECT_TRUE(f.reacts);
    EXPECT_TRUE(f.cuts.empty());
    // A default Face with just the fields below filled in. Equality shows that Face::make leaves
    // the others at their defaults; if it starts to set another one, that field has to be copied
    // here too.
    Face bare;
    bare.id = f.id;
    bare.name = f.name;
    bare.corners = f.corners;
    bare.effect = f.effect;
    bare.tint = f.tint;
    bare.aspect = f.aspect;
    EXPECT_EQ(f, bare); // every optional field absent
}

TEST(MapFilePlayground, BackdropJetAndReflector) {
    const MapFile map = MapFile::playground();
    EXPECT_TRUE(map.valid());
    ASSERT_EQ(map.faces.size(), 3u);
    // Backdrop and Jet cover the same four positions under different identifiers, so dragging a
    // corner of one leaves the other where it is.
    EXPECT_EQ(map.vertices.size(), 12u); // no corner is shared

    const Face& backdrop = map.faces[0];
    EXPECT_EQ(backdrop.name, "Backdrop");
    EXPECT_EQ(backdrop.library(), MaterialLibrary::backgrounds);
    EXPECT_EQ(backdrop.background, BackgroundPreset::plasma);
    EXPECT_EQ(backdrop.camera, false);
    EXPECT_EQ(backdrop.media, false);
    EXPECT_EQ(backdrop.speed, 0.28f);
    EXPECT_EQ(backdrop.intensity, 0.13f);
    EXPECT_EQ(backdrop.aspect, 16.0f / 9.0f);
    EXPECT_EQ(backdrop.effect, Effect::trace);
    EXPECT_EQ(map.points(backdrop), (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));

    const Face& jet = map.faces[1];
    EXPECT_EQ(jet.name, "Jet");
    EXPECT_EQ(jet.library(), MaterialLibrary::particles);
    ASSERT_TRUE(jet.particles);
    // Begins with the preset and overrides seven values. Equality with the jet then also shows
    // that the remaining settings, such as the gravity of 1.25 checked below, come from the
    // preset.
    ParticleSettings expected(ParticlePreset::fountain);
    expected.origin = {0.19f, 0.87f};
    expected.direction = 316;
    expected.spread = 44;
    expected.rate = 0.22f;
    expected.velocity = 1.36f;
    expected.bounce = 0.98f;
    expected.size = 1.35f;
    EXPECT_EQ(*jet.particles, expected);
    EXPECT_EQ(jet.particles->gravity, 1.25f);
    EXPECT_FALSE(jet.particles->pointSource);
    EXPECT_EQ(jet.particleTint, (Rgb{0.12f, 1.0f, 0.84f}));
    EXPECT_EQ(map.points(jet), map.points(backdrop));
    EXPECT_NE(jet.corners[0], backdrop.corners[0]);

    const Face& reflector = map.faces[2];
    EXPECT_EQ(reflector.name, "Reflector");
    EXPECT_EQ(reflector.effect, Effect::mercury);
    EXPECT_EQ(reflector.tint, (Rgb{0.65f, 0.84f, 1.0f}));
    EXPECT_EQ(reflector.speed, 0.4f);
    EXPECT_EQ(reflector.aspect, 1);
    EXPECT_EQ(reflector.library(), MaterialLibrary::effects);
    EXPECT_FALSE(reflector.camera);
    ASSERT_TRUE(reflector.outline);
    EXPECT_EQ(reflector.outline->size(), 64u);
    const auto corners = map.points(reflector);
    ASSERT_EQ(corners.size(), 4u);
    // The box is 0.23625 wide and 0.42 high. On a 16 to 9 canvas that is a square, since 0.42 * 9
    // / 16 = 0.23625, in line with the aspect of 1. The opposite corner gets a tolerance for
    // rounding.
    EXPECT_EQ(corners[0], (Vec2{0.381875, 0.27}));
    EXPECT_NEAR(corners[2].x, 0.618125, 1e-15);
    EXPECT_NEAR(corners[2].y, 0.69, 1e-15);
}

TEST(MapFileEdit, PruneDropsOnlyUnusedVertices) {
    MapFile map = MapFile::example();
    const Uuid loose = Uuid::make();
    map.vertices[loose] = {0.5, 0.5};
    map.prune();
    EXPECT_EQ(map.vertices.size(), 7u);
    EXPECT_FALSE(map.vertices.contains(loose));
    map.faces.pop_back(); // Right: G is only its own
    // B and C stay because Top lists them and F because Left does; one remaining user is enough to
    // keep a vertex.
    map.prune();
    EXPECT_EQ(map.vertices.size(), 6u);
}

TEST(MapFileEdit, MoveClampsToTheCanvas) {
    MapFile map = MapFile::example();
    const Uuid b = vertexAt(map, {0.755, 0.28});
    // Each coordinate is clamped separately, 1.4 to 1 and -0.2 to 0. The surfaces are still valid
    // with the corner there, so a drag past the border succeeds.
    EXPECT_TRUE(map.move(b, {1.4, -0.2}));
    EXPECT_EQ(map.vertices.at(b), (Vec2{1, 0}));
    EXPECT_TRUE(map.valid());
}

TEST(MapFileEdit, MoveRefusesToBreakASurface) {
    MapFile map = MapFile::example();
    const MapFile before = map;
    const Uuid c = vertexAt(map, {0.5, 0.49});
    // Past the top corner: the cube top turns concave.
    EXPECT_FALSE(map.move(c, {0.5, 0.05}));
    EXPECT_EQ(map, before);
    // A neighbour breaks even when the first user stays fine: E moved right of F folds Left only.
    const Uuid e = vertexAt(map, {0.245, 0.7});
    // From C through F to the new E the turn is 0 * 0.02 - 0.44 * 0.1 = -0.044, so Left is no
    // longer convex at F.
    EXPECT_FALSE(map.move(e, {0.6, 0.95}));
    EXPECT_EQ(map, before);
}

TEST(MapFileEdit, MoveRefusesABendThatNoLongerFits) {
    // A square whose bottom edge bows 0.08 below its corners at 0.9.
    MapFile map;
    std::vector<Uuid> ids;
    for (Vec2 p : {Vec2{0.1, 0.1}, Vec2{0.9, 0.1}, Vec2{0.9, 0.9}, Vec2{0.1, 0.9}}) {
        ids.push_back(Uuid::make());
        map.vertices[ids.back()] = p;
    }
    map.faces.push_back(Face::make("Bent", Effect::trace, ids, 1));
    // Entry 2 bends the edge between corners 2 and 3. It is measured in the surface's own units,
    // so 0.1 on a side of 0.8 gives the 0.08, and the bow ends at 0.98, inside the canvas.
    map.faces[0].bends = std::vector<Vec2>{{0, 0}, {0, 0}, {0, 0.1}, {0, 0}, {0, 0}};
    ASSERT_TRUE(map.valid());
    const MapFile before = map;
    // Lowering one end to 0.95 brings the middle of the edge to about 0.925, and 0.925 + 0.08 is
    // past 1. The four corners alone would still make a good quad, so a check of the corners is
    // not enough.
    EXPECT_FALSE(map.move(ids[2], {0.9, 0.95})); // the bow would leave the canvas
    EXPECT_EQ(map, before);
    // Here the bow ends near 0.905 + 0.08 = 0.985, which fits.
    EXPECT_TRUE(map.move(ids[2], {0.9, 0.91}));
}

TEST(MapFileEdit, LockedAndMissingVerticesNeverMove) {
    MapFile map = MapFile::example();
    const Uuid a = vertexAt(map, {0.5, 0.075});
    const Uuid c = vertexAt(map, {0.5, 0.49});
    const Uuid g = vertexAt(map, {0.755, 0.7});
    map.faces[0].locked = true; // Top: A, B, C, D
    EXPECT_TRUE(map.fixed(a));
    EXPECT_TRUE(map.fixed(c));
    EXPECT_FALSE(map.fixed(g));
    // Top would stay convex with A at this place, so the lock is the only reason to refuse.
    EXPECT_FALSE(map.move(a, {0.5, 0.08}));
    EXPECT_FALSE(map.move(c, {0.5, 0.5})); // shared with unlocked faces, still fixed
    EXPECT_EQ(map.vertices.at(a), (Vec2{0.5, 0.075}));
    EXPECT_TRUE(map.move(g, {0.76, 0.7}));
    EXPECT_FALSE(map.move(Uuid::make(), {0.5, 0.5}));
    // An unknown identifier is not fixed, yet move refuses it. A false answer from fixed therefore
    // does not mean that the vertex can be moved.
    EXPECT_FALSE(map.fixed(Uuid::make()));
}

TEST(MapFileEdit, MoveRefusesATargetThatIsNotANumber) {
    MapFile map = MapFile::example();
    const Uuid loose = Uuid::make();
    map.vertices[loose] = {0.5, 0.5};
    // No face uses this vertex, so a check of the surfaces could not catch the bad value. Infinity
    // is refused as well, not clamped to 1 like the finite 1.4 above.
    EXPECT_FALSE(map.move(loose, {std::nan(""), 0.5}));
    EXPECT_FALSE(map.move(loose, {0.5, INFINITY}));
    EXPECT_EQ(map.vertices.at(loose), (Vec2{0.5, 0.5}));
    EXPECT_TRUE(map.move(loose, {0.25, 0.75})); // unused vertices move freely
}

TEST(MapFileEdit, PointsSkipMissingCorners) {
    MapFile map = MapFile::example();
    const Face top = map.faces[0];
    EXPECT_EQ(map.points(top), (std::vector<Vec2>{{0.5, 0.075}, {0.755, 0.28}, {0.5, 0.49}, {0.245, 0.28}}));
    map.vertices.erase(top.corners[1]);
    // The remaining points close up, so after a gap a point's index no longer matches its corner's
    // index. With three points left, no warp can be made.
    EXPECT_EQ(map.points(top), (std::vector<Vec2>{{0.5, 0.075}, {0.5, 0.49}, {0.245, 0.28}}));
    EXPECT_FALSE(Warp::make(map.points(top)));
    EXPECT_FALSE(map.valid());
}

// Nothing is cleared between the steps, so each new source has to win over those already set: the
// effect gives way to the material's emitter or background, that to media, and media to the
// camera.
TEST(FaceSource, NameOfWhatTheSurfaceShows) {
    Face f = Face::make("S", Effect::blueMarble, {}, 1);
    EXPECT_EQ(f.sourceName(), "Blue Marble");
    f.material = MaterialLibrary::particles;
    EXPECT_EQ(f.sourceName(), "Blue Marble"); // no emitter yet
    f.particles = ParticleSettings(ParticlePreset::fireflies);
    EXPECT_EQ(f.sourceName(), "Fireflies");
    f.background = BackgroundPreset::headInClouds;
    f.material = MaterialLibrary::backgrounds;
    EXPECT_EQ(f.sourceName(), "Head in Clouds");
    f.media = true;
    EXPECT_EQ(f.sourceName(), "Media");
    f.mediaPath = "/home/someone/Movies/loop.mov";
    EXPECT_EQ(f.sourceName(), "loop.mov");
    // The trailing slash must not lead to an empty name; the last part with text in it is used.
    f.mediaPath = "/home/someone/Pictures/frames/";
    EXPECT_EQ(f.sourceName(), "frames");
    f.camera = true;
    EXPECT_EQ(f.sourceName(), "Camera");
}

TEST(FaceSource, ContourAnOriginEffectGrowsFrom) {
    const std::vector<Vec2> cut{{0.2, 0.2}, {0.3, 0.2}, {0.3, 0.3}};
    struct Row {
        Effect effect;
        std::size_t cuts;
        // An empty optional means that no origin was stored, which is not the same as a stored -1:
        // with two cuts, Overgrowth gives cut 0 for the first and -1 for the second.
        std::optional<std::int64_t> vine, emission;
        std::int64_t expected;
    };
    // The expected value is the index of a cut, or -1 for none. Overgrowth follows the vine column
    // and ignores emission, while Bloom and Neural follow emission. An index past the last cut,
    // such as 2 or 5 with two cuts, gives -1, and Trace and Abyss give -1 even with an origin
    // stored.
    const Row rows[] = {
        {Effect::overgrowth, 2, {}, {}, 0},  {Effect::overgrowth, 2, -1, {}, -1},
        {Effect::overgrowth, 2, 1, {}, 1},   {Effect::overgrowth, 2, 2, {}, -1},
        {Effect::overgrowth, 0, {}, {}, -1}, {Effect::overgrowth, 2, {}, 1, 0},
        {Effect::bloom, 2, {}, {}, -1},      {Effect::bloom, 2, {}, 1, 1},
        {Effect::bloom, 2, {}, 5, -1},       {Effect::embers, 1, 0, 0, 0},
        {Effect::neural, 3, {}, 2, 2},       {Effect::trace, 2, 0, 0, -1},
        {Effect::abyss, 2, {}, 1, -1},
    };
    for (const Row& r : rows) {
        Face f = Face::make("S", r.effect, {}, 1);
        // The cuts are copies of one triangle, as only their number matters to these rows.
        f.cuts.assign(r.cuts, cut);
        f.vineOrigin = r.vine;
        f.emissionOrigin = r.emission;
        EXPECT_EQ(f.sourceContour(), r.expected) << name(r.effect) << " " << r.cuts;
    }
}

} // namespace
} // namespace velmo
