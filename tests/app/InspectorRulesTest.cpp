// The inspector's rules without its widgets: the panel and the rows each surface shows, the value
// texts and their rounding, the slider scale, and the edits of its controls.
#include "app/InspectorRules.h"

#include "document/HandMap.h"
#include "editor/Editor.h"

#include <gtest/gtest.h>

namespace velmo::inspector {
namespace {

// The four corner ids are random and belong to no map, which is enough for rules that read only
// the surface itself.
Face surface(Effect effect = Effect::trace) {
    return Face::make("Surface", effect, {Uuid::make(), Uuid::make(), Uuid::make(), Uuid::make()}, 1);
}

// Three points, so in fact a triangle; the tests that use it depend on how many cut-outs there
// are, not on their outline.
std::vector<Vec2> square() {
    return {{0.1, 0.1}, {0.2, 0.1}, {0.2, 0.2}};
}

TEST(InspectorRules, PanelIsTheFirstThatApplies) {
    struct Case {
        const char* what;
        std::function<void(Face&)> make;
        Panel panel;
    };
    // Together the cases fix the precedence: a camera that is on beats media, media beats the
    // material library, and effects is what remains. A camera stored as false counts as none.
    const Case cases[] = {
        {"plain effect", [](Face&) {}, Panel::effects},
        {"camera over media", [](Face& f) { f.camera = true, f.media = true; }, Panel::camera},
        {"media", [](Face& f) { f.media = true; }, Panel::media},
        {"camera off", [](Face& f) { f.camera = false; }, Panel::effects},
        {"particles", [](Face& f) { f.selectLibrary(MaterialLibrary::particles); }, Panel::particles},
        {"backgrounds", [](Face& f) { f.selectLibrary(MaterialLibrary::backgrounds); }, Panel::backgrounds},
        {"particle settings kept on effects",
         [](Face& f) {
             // Going back to effects leaves the particle settings on the surface, and they must
             // not bring up the particles panel by themselves. The next case is the reverse: the
             // material alone is not enough either.
             f.selectLibrary(MaterialLibrary::particles), f.selectLibrary(MaterialLibrary::effects);
         },
         Panel::effects},
        {"particles material without settings", [](Face& f) { f.material = MaterialLibrary::particles; },
         Panel::effects},
        {"media over particles", [](Face& f) { f.selectLibrary(MaterialLibrary::particles), f.media = true; },
         Panel::media},
    };
    for (const Case& c : cases) {
        Face f = surface();
        c.make(f);
        EXPECT_EQ(panel(f), c.panel) << c.what;
    }
}

TEST(InspectorRules, RowsFollowLibraryEffectShapeAndGeometry) {
    Face f = surface();
    Rows r = rows(f);
    EXPECT_TRUE(r.speed && r.colour);
    EXPECT_FALSE(r.resetWarp || r.removeCut || r.animation || r.globe || r.origin || r.curved || r.arc);

    // Media hides speed and colour even though the surface still carries its trace effect.
    f.media = true;
    EXPECT_FALSE(rows(f).speed);
    EXPECT_FALSE(rows(f).colour);
    f = surface(Effect::blueMarble);
    EXPECT_TRUE(rows(f).globe);
    EXPECT_FALSE(rows(f).colour);
    f = surface(Effect::features);
    EXPECT_TRUE(rows(f).animation);
    // Origin effects show the origin row only with a cut-out; trace never does.
    f = surface(Effect::bloom);
    EXPECT_FALSE(rows(f).origin);
    f.cuts.push_back(square());
    EXPECT_TRUE(rows(f).origin && rows(f).removeCut);
    f.effect = Effect::trace;
    EXPECT_FALSE(rows(f).origin);
    // Five default-constructed bends are enough to bring up the reset row, which was hidden for
    // the untouched surface above.
    f.bends = std::vector<Vec2>(5);
    EXPECT_TRUE(rows(f).resetWarp);
}

TEST(InspectorRules, CurvedShapeRows) {
    struct Case {
        const char* what;
        std::function<void(Face&)> make;
        bool note, arc, earth;
    };
    // In these cases the note and the arc row exclude each other: particles and features get the
    // note on a curved shape, the others get the arc. The earth row needs blue marble on a sphere
    // with no camera over it; a cylinder or a camera takes it away.
    const Case cases[] = {
        {"flat absent", [](Face& f) { f.projection.reset(); }, false, false, false},
        {"flat stored", [](Face& f) { f.projection = ProjectionModel::flat; }, false, false, false},
        {"particles on sphere", [](Face& f) { f.selectLibrary(MaterialLibrary::particles); }, true, false,
         false},
        {"features on sphere", [](Face& f) { f.effect = Effect::features; }, true, false, false},
        {"blue marble on sphere", [](Face& f) { f.effect = Effect::blueMarble; }, false, true, true},
        {"blue marble on cylinder",
         [](Face& f) { f.effect = Effect::blueMarble, f.projection = ProjectionModel::cylinder; }, false,
         true, false},
        {"background on sphere", [](Face& f) { f.selectLibrary(MaterialLibrary::backgrounds); }, false, true,
         false},
        {"media on sphere", [](Face& f) { f.media = true; }, false, true, false},
        {"camera, blue marble", [](Face& f) { f.camera = true, f.effect = Effect::blueMarble; }, false, true,
         false},
        {"trace on horizontal cylinder", [](Face& f) { f.projection = ProjectionModel::horizontalCylinder; },
         false, true, false},
    };
    for (const Case& c : cases) {
        Face f = surface();
        // Set before make runs, so a case that names no shape is on a sphere and the flat and
        // cylinder cases replace it.
        f.projection = ProjectionModel::sphere;
        c.make(f);
        const Rows r = rows(f);
        EXPECT_EQ(r.curvedNote, c.note) << c.what;
        EXPECT_EQ(r.arc, c.arc) << c.what;
        EXPECT_EQ(r.earth, c.earth) << c.what;
    }
}

TEST(InspectorRules, ValueTextsRoundHalvesAwayFromZero) {
    EXPECT_EQ(roundHalfAway(0.5), 1);
    EXPECT_EQ(roundHalfAway(-0.5), -1);
    EXPECT_EQ(roundHalfAway(2.5), 3);
    EXPECT_EQ(roundHalfAway(-2.4), -2);
    // 0.005 × 100 is 0.5 and shows as 1%, while 0.0049 gives 0.49 and shows as 0%.
    const std::pair<double, const char*> percents[] = {
        {0.5, "50%"}, {0.125, "13%"}, {0, "0%"}, {1, "100%"}, {0.005, "1%"}, {0.0049, "0%"}, {0.994, "99%"}};
    for (const auto& [v, text] : percents)
        EXPECT_EQ(percentText(v), text) << v;
    EXPECT_EQ(percentText(0.125f), "13%"); // an eighth is exact in a float
    EXPECT_EQ(speedText(1), "1.00×");
    EXPECT_EQ(speedText(2.345), "2.35×");
    EXPECT_EQ(aspectText(0.25), "0.25");
    EXPECT_EQ(aspectText(4), "4.00");
    // Degrees are the exception to the rounding above: their text is cut toward zero. 60.9 shows
    // as 60° and -89.9 as -89°, and -0.5 shows as 0° without a minus sign.
    const std::pair<double, const char*> degrees[] = {{180, "180°"}, {179.5, "179°"}, {60.9, "60°"},
                                                      {-0.5, "0°"},  {-89.9, "-89°"}, {0, "0°"}};
    for (const auto& [v, text] : degrees)
        EXPECT_EQ(degreeText(v), text) << v;
}

TEST(InspectorRules, SliderScaleHitsBothEndsAndEveryStep) {
    const SliderScale scales[] = {unitScale(),          speedScale(),           aspectScale(),
                                  degreeScale(60, 180), degreeScale(-180, 180), degreeScale(-90, 90)};
    for (const SliderScale& s : scales) {
        // positions() is the index of the last position, not a count: a scale with 1000 has 1001
        // places, 0 to 1000.
        const int last = s.positions();
        EXPECT_EQ(s.value(0), s.min);
        EXPECT_EQ(s.value(last), s.max);
        // Positions beyond either end clamp to the end values instead of extrapolating. The same
        // holds the other way round for values outside the range, checked at the end of the loop.
        EXPECT_EQ(s.value(-3), s.min);
        EXPECT_EQ(s.value(last + 3), s.max);
        // The step is compared with a tolerance because the subtraction may round, while the two
        // ends above must match exactly.
        EXPECT_NEAR(s.value(1) - s.value(0), s.step, 1e-12);
        // Going from position to value and back must land on the same position, or a slider would
        // shift when its own value is written back to it.
        for (int p : {0, 1, last / 3, last / 2, last - 1, last})
            EXPECT_EQ(s.position(s.value(p)), p);
        EXPECT_EQ(s.position(s.min - 1), 0);
        EXPECT_EQ(s.position(s.max + 1), last);
    }
    EXPECT_EQ(unitScale().positions(), 1000);
    EXPECT_EQ(aspectScale().positions(), 375);
    // 1200 positions over 120 degrees make steps of 0.1, so position 4 is 60.4 and position 1195
    // is 60 + 119.5 = 179.5.
    EXPECT_EQ(degreeScale(60, 180).positions(), 1200);
    // The values of the degree examples can be reached.
    EXPECT_NEAR(degreeScale(60, 180).value(4), 60.4, 1e-9);
    EXPECT_NEAR(degreeScale(60, 180).value(1195), 179.5, 1e-9);
    EXPECT_EQ(unitScale().position(0.125), 125);
}

TEST(InspectorRules, DegreeChangeStoresWholeDegrees) {
    // Storing rounds halves away from zero, unlike the text, which cuts: 179.5 is stored as 180
    // but would be shown as 179°, and -0.5 is stored as -1 but shown as 0°.
    const std::pair<double, float> cases[] = {{60.4, 60}, {179.5, 180}, {-0.5, -1}, {-179.6, -180}, {90, 90}};
    for (const auto& [in, stored] : cases) {
        Face f = surface();
        degreeChange(&Face::arc, in)(f);
        // An ASSERT, since the next line dereferences the optional and must not run when it is
        // empty.
        ASSERT_TRUE(f.arc) << in;
        EXPECT_EQ(*f.arc, stored) << in;
    }
    Face f = surface();
    degreeChange(&Face::latitude, 0)(f);
    EXPECT_EQ(f.latitude, 0.0f); // present, also at its default
    // The first degree row is the arc, which reads as 180 while the surface stores none.
    EXPECT_EQ(degreeValue(surface(), degreeRows[0]), 180);
    f.arc = 179.5f;
    // Reading does not round: a fraction written straight into the field comes back whole, and
    // only degreeChange turns it into full degrees.
    EXPECT_EQ(degreeValue(f, degreeRows[0]), 179.5);
}

TEST(InspectorRules, ShapeEffectAndStyleChanges) {
    Face f = surface();
    shapeChange(ProjectionModel::cylinder)(f);
    EXPECT_EQ(f.projection, ProjectionModel::cylinder);
    // Given a value first, so that the step to flat can show that it drops the shape alone.
    f.arc = 90;
    shapeChange(ProjectionModel::flat)(f);
    EXPECT_FALSE(f.projection); // removed, not stored as flat
    EXPECT_EQ(f.arc, 90.0f);    // the curved fields stay

    // Both are moved off their defaults first, so that the effect change is seen to replace the
    // tint with the new effect's own and to unset the detail.
    f.tint = {0.1f, 0.2f, 0.3f};
    f.detail = 0.9f;
    effectChange(Effect::frost)(f);
    EXPECT_EQ(f.effect, Effect::frost);
    EXPECT_EQ(f.tint, tint(Effect::frost));
    EXPECT_FALSE(f.detail);

    // The surface has no feature design yet, so the style change starts one from the sample's
    // paths.
    styleChange(FeatureStyle::veins)(f);
    ASSERT_TRUE(f.features);
    EXPECT_EQ(f.features->paths, FeatureDesign::sample().paths);
    EXPECT_EQ(f.features->style, FeatureStyle::veins);
    // A single path of its own, which a second style change must not overwrite with the sample.
    f.features->paths = {{{0, 0}, {1, 1}}};
    styleChange(FeatureStyle::echo)(f);
    EXPECT_EQ(f.features->paths.size(), 1u); // its own paths kept
    EXPECT_EQ(f.features->style, FeatureStyle::echo);
}

TEST(InspectorRules, OriginChoiceAndChange) {
    Face f = surface(Effect::overgrowth);
    f.cuts = {square(), square()};
    OriginChoice c = originChoice(f);
    EXPECT_EQ(c.title, "Grow from");
    ASSERT_EQ(c.options.size(), 3u);
    // The edge comes first with the value -1. Cut-outs are numbered from 1 in the title but from 0
    // in the value, so "Cutout 2" stands for index 1.
    EXPECT_EQ(c.options[0], std::make_pair(std::string("Outer edge"), std::int64_t(-1)));
    EXPECT_EQ(c.options[2], std::make_pair(std::string("Cutout 2"), std::int64_t(1)));
    EXPECT_EQ(c.shown, 0); // no vineOrigin: the first cut-out
    f.vineOrigin = 7;
    // Index 7 lies past the two cut-outs, so the choice falls back to the outer edge, not to the
    // first cut-out that a missing origin gives.
    EXPECT_EQ(originChoice(f).shown, -1);

    f = surface(Effect::bloom);
    f.cuts = {square(), square()};
    c = originChoice(f);
    EXPECT_EQ(c.title, "Origin");
    EXPECT_EQ(c.options[0].first, "All edges");
    // With no origin stored, bloom shows all edges, where overgrowth showed its first cut-out.
    EXPECT_EQ(c.shown, -1);
    originChange(Effect::bloom, -1)(f);
    // Choosing all edges stores -1 rather than clearing the field.
    EXPECT_EQ(f.emissionOrigin, -1);
    originChange(Effect::bloom, 1)(f);
    EXPECT_EQ(f.emissionOrigin, 1);
    // The two origins are separate fields: a choice for bloom leaves the vine origin unset, and
    // overgrowth writes only to that one.
    EXPECT_FALSE(f.vineOrigin);
    originChange(Effect::overgrowth, 1)(f);
    EXPECT_EQ(f.vineOrigin, 1);
}

TEST(InspectorRules, RemoveLastCutDropsOriginsItOrphans) {
    struct Case {
        std::optional<std::int64_t> before, after;
    };
    // Three cut-outs become two, so indices 0 and 1 remain valid. An origin of 2 or 5 then points
    // at nothing and is cleared, 1 stays, and -1 stays because it names the edge and no cut-out.
    const Case cases[] = {
        {2, std::nullopt}, {1, 1}, {-1, -1}, {std::nullopt, std::nullopt}, {5, std::nullopt}};
    for (const Case& c : cases) {
        Face f = surface(Effect::bloom);
        f.cuts = {square(), square(), square()};
        EXPECT_EQ(removeCutTitle(f), "Remove last cutout (3)");
        f.emissionOrigin = c.before;
        f.vineOrigin = c.before;
        removeLastCut()(f);
        EXPECT_EQ(f.cuts.size(), 2u);
        // The -99 only labels the case without an origin in a failure message, apart from the real
        // -1.
        EXPECT_EQ(f.emissionOrigin, c.after) << c.before.value_or(-99);
        EXPECT_EQ(f.vineOrigin, c.after) << c.before.value_or(-99);
    }
    Face f = surface();
    removeLastCut()(f); // nothing to remove
    EXPECT_TRUE(f.cuts.empty());
}

TEST(InspectorRules, TitlesOfTheDetailRows) {
    EXPECT_EQ(detailTitle(surface(Effect::trace)), "Line width");
    EXPECT_EQ(detailTitle(surface(Effect::features)), "Line width");
    Face f = surface();
    f.selectLibrary(MaterialLibrary::backgrounds);
    f.background = BackgroundPreset::plasma;
    // The library counts before the effect: this surface still has trace underneath, whose title
    // would be "Line width".
    EXPECT_EQ(detailTitle(f), "Density");
    EXPECT_EQ(gridEffects().size(), 18u);
    EXPECT_EQ(gridEffects().front(), Effect::overgrowth);
    EXPECT_EQ(title(ProjectionModel::horizontalCylinder), "Cylinder →");
}

// The operations over an editor without a renderer.
struct InspectorEdits : ::testing::Test {
    void SetUp() override {
        test::HandMap hand;
        // The first surface, the one the tests select, is a bloom with one cut-out, so index 0 is
        // a valid origin on it. The second is there to show that edits leave other surfaces alone.
        hand.rect({0.1, 0.1}, {0.5, 0.5}, Effect::bloom).cuts = {square()};
        hand.rect({0.6, 0.1}, {0.9, 0.5});
        editor.setMap(hand.map);
        id = editor.map().faces[0].id;
        editor.select(id);
        // The second number is the offset that phase reads, so each test begins at 2, which a
        // restart's 0 cannot be mistaken for.
        editor.setClocks({{id, {1, 2}}});
    }
    // Needs a selected surface; SetUp selects one, and the tests keep it selected.
    const Face& face() { return *editor.face(); }
    // A surface's animation phase: 2 while its clock runs on, 0 once it started over (the clock
    // stands still, so a fresh start has nothing elapsed).
    float phase() { return editor.clocks().at(id).offset; }
    // The time source always answers 10.0, which keeps the phases exact however long a test takes.
    Editor editor{nullptr, {}, [] { return 10.0; }};
    Uuid id;
};

TEST_F(InspectorEdits, SelectEffectIsOneStepAndRestartsOriginEffects) {
    // Turned on so that the choice below can be seen to switch it off.
    editor.setGrid(GridMode::full);
    editor.update(id, [](Face& f) { f.detail = 0.2f, f.tint = {0, 0, 0}; });
    selectEffect(editor, Effect::bloom, face()); // the same effect: colour and detail reset
    EXPECT_EQ(face().tint, tint(Effect::bloom));
    EXPECT_FALSE(face().detail);
    EXPECT_EQ(editor.grid(), GridMode::off);
    EXPECT_EQ(phase(), 2); // no emission origin: the clock runs on

    // The restart happens although no vine origin was ever set on this surface.
    selectEffect(editor, Effect::overgrowth, face()); // overgrowth always starts over
    EXPECT_EQ(phase(), 0);
    // Puts the offset back to 2; without this the next check could not tell a clock that runs on
    // from the restart just before.
    editor.setClocks({{id, {1, 2}}});
    selectEffect(editor, Effect::trace, face());
    EXPECT_EQ(phase(), 2);
    editor.update(id, [](Face& f) { f.emissionOrigin = 0; });
    selectEffect(editor, Effect::trace, face()); // an origin, but trace does not grow from it
    EXPECT_EQ(phase(), 2);
    // Embers does grow from an origin and one is now set, so both conditions for a restart are
    // met.
    selectEffect(editor, Effect::embers, face());
    EXPECT_EQ(phase(), 0);

    // Every choice is one undo step.
    editor.undo(false);
    // One undo takes back embers and lands on trace. The emission origin came from an earlier
    // step, so it is still there.
    EXPECT_EQ(face().effect, Effect::trace);
    EXPECT_EQ(face().emissionOrigin, 0);
}

TEST_F(InspectorEdits, SelectLibraryIgnoresTheChosenTab) {
    editor.setGrid(GridMode::faces);
    const MapFile before = editor.map();
    // The surface is already on effects, so this must be no edit at all: the map stays equal and
    // even the grid is left on.
    selectLibrary(editor, MaterialLibrary::effects, face());
    EXPECT_EQ(editor.map(), before);
    EXPECT_EQ(editor.grid(), GridMode::faces);
    selectLibrary(editor, MaterialLibrary::particles, face());
    EXPECT_EQ(face().library(), MaterialLibrary::particles);
    EXPECT_EQ(editor.grid(), GridMode::off);
    editor.undo(false);
    EXPECT_EQ(face().library(), MaterialLibrary::effects);
}

TEST_F(InspectorEdits, RestartDropsOnlyThisClockAndNoStep) {
    const Uuid other = editor.map().faces[1].id;
    // The second surface gets the offset 3, so its clock can be told from both the first one's 2
    // and a restarted 0.
    editor.setClocks({{id, {1, 2}}, {other, {1, 3}}});
    // Compared with its own earlier value, so the check holds whatever undo steps SetUp left
    // behind.
    const bool couldUndo = editor.canUndo();
    restart(editor, id);
    EXPECT_EQ(phase(), 0);
    EXPECT_EQ(editor.clocks().at(other).offset, 3);
    EXPECT_EQ(editor.canUndo(), couldUndo);
}

} // namespace
} // namespace velmo::inspector
