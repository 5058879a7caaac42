/*
 * Drives an editor through its public calls and checks the state it exposes: document, layers,
 * per-surface clocks, selection, tool, grid, handles and camera feed. Time is a plain number that
 * a test sets before the call it should affect, so animation phases come out as exact sums. Most
 * tests copy the document, change the copy and hand it back with setMap, which either rebuilds the
 * layers or, for a pure emitter change, patches one layer. Clocks emptied beforehand reveal which
 * of the two happened: a rebuild fills them again, a patch leaves them empty. Table-driven tests
 * build a new scene for each case so that no state carries over.
 */
#include "editor/Editor.h"

#include "document/Patch.h"

#include <cmath>
#include <gtest/gtest.h>

namespace velmo {
namespace {

// An editor on a clock the test moves by hand, starting at 100 s.
struct Scene {
    // Declared before the editor because members are initialised in this order and the editor's
    // start time is read from this value.
    double now = 100;
    // The clock captures this, so a Scene must stay where it was built: the editor in a copy would
    // go on reading the original's time.
    Editor editor{nullptr, {}, [this] { return now; }};

    // Finds a layer by surface id, or null when the surface has none, as when it is hidden or the
    // full-frame grid is shown. The pointer goes into the editor's own list, so look it up again
    // after anything that may replace the layers.
    const Layer* layer(const Uuid& id) const {
        for (const Layer& l : editor.layers())
            if (l.id == id) return &l;
        return nullptr;
    }
    Uuid faceID(std::size_t index) const { return editor.map().faces.at(index).id; }
    // Effect time of a layer at the current clock: what the renderer draws.
    float effectTime(const Layer& l) const { return float(now - editor.start()) * l.speed + l.phase; }

    // Turns surface `index` into a selected particle surface with the given preset.
    void makeParticleSurface(std::size_t index, ParticlePreset preset) {
        MapFile map = editor.map();
        Face& f = map.faces.at(index);
        f.selectLibrary(MaterialLibrary::particles);
        // Assigned after selectLibrary, so the settings are those of the requested preset whatever
        // the switch of library left there.
        f.particles = ParticleSettings(preset);
        editor.setMap(map);
        // The selection matters: an emitter change is patched in place only for the selected
        // surface.
        editor.select(f.id);
    }
    // A copy of the document with one surface changed.
    template<class Change> MapFile changed(std::size_t index, Change change) const {
        // Starts from the editor's current document, so successive calls build on each other.
        // Nothing takes effect until the result is passed to setMap.
        MapFile map = editor.map();
        change(map.faces.at(index));
        return map;
    }
};

// The framework creates a new fixture for each test, so each begins with an unedited editor at 100
// s. Scene is a separate struct so that the table-driven tests can also create one per case.
struct EditorTest : ::testing::Test, Scene {};

TEST_F(EditorTest, StartsOnTheDemonstrationMapWithTheFirstSurfaceSelected) {
    const MapFile& map = editor.map();
    // Fatal on failure, because the lines below index the surfaces.
    ASSERT_EQ(map.faces.size(), 3u);
    EXPECT_EQ(map.faces[0].name, "Top");
    EXPECT_EQ(editor.saved(), map);
    EXPECT_EQ(editor.selected(), map.faces[0].id);
    ASSERT_NE(editor.face(), nullptr);
    EXPECT_EQ(editor.face()->name, "Top");
    EXPECT_EQ(editor.exampleTitle(), "Light Study");
    EXPECT_EQ(editor.tool(), Tool::select);
    EXPECT_TRUE(editor.snapping());
    EXPECT_EQ(editor.grid(), GridMode::off);
    EXPECT_FALSE(editor.playing());
    EXPECT_TRUE(editor.blackout());
    EXPECT_FALSE(editor.projecting());
    EXPECT_EQ(editor.fps(), 0);
    EXPECT_EQ(editor.message(), "");
    EXPECT_FALSE(editor.active() || editor.control() || editor.edge() || editor.url() || editor.target());
    EXPECT_TRUE(editor.draft().empty());
    EXPECT_FALSE(editor.scanLayers());
    EXPECT_TRUE(editor.screens().empty());
    EXPECT_EQ(editor.screen(), nullptr);
    // The start time is the clock's reading at construction, not zero; effect times count from
    // here.
    EXPECT_EQ(editor.start(), 100);

    // The first layers are built: one per surface, in document order, each with its clock.
    ASSERT_EQ(editor.layers().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(editor.layers()[i].id, map.faces[i].id);
        // A clock is the pair of speed and phase. Speed 1 with phase 0 means effect time equals
        // the seconds since the start.
        EXPECT_EQ(editor.clocks().at(map.faces[i].id), (SurfaceClock{1, 0}));
    }
}

TEST_F(EditorTest, GridModesReadBackFromTheirLabels) {
    // The two functions must be inverses, so two modes may not share a label.
    for (GridMode mode : allGridModes)
        EXPECT_EQ(gridMode(label(mode)), mode);
    EXPECT_EQ(label(GridMode::full), "Full frame");
    EXPECT_EQ(label(GridMode::faces), "Surfaces");
    // Matching is on the exact label: a lower-case spelling or an empty string gives no mode
    // instead of falling back to one.
    EXPECT_EQ(gridMode("off"), std::nullopt);
    EXPECT_EQ(gridMode(""), std::nullopt);
}

TEST_F(EditorTest, ASpeedChangeKeepsTheAnimationWhereItWas) {
    now = 110;
    const Uuid top = faceID(0);
    // Kept as a number, not as a layer, because the next setMap replaces the layers.
    const float before = effectTime(*layer(top));
    EXPECT_FLOAT_EQ(before, 10);

    editor.setMap(changed(0, [](Face& f) { f.speed = 2.5f; }));
    ASSERT_NE(layer(top), nullptr);
    EXPECT_FLOAT_EQ(effectTime(*layer(top)), before);
    // Effect time is elapsed times speed plus phase. With 10 s elapsed, the new phase must satisfy
    // 10 * 2.5 + phase = 10, which gives -15.
    EXPECT_FLOAT_EQ(layer(top)->phase, 10 - 2.5f * 10);
    EXPECT_EQ(editor.clocks().at(top), (SurfaceClock{2.5f, layer(top)->phase}));

    // From here it runs at the new speed, and later rebuilds do not move it.
    now = 114;
    editor.rebuild();
    // 14 s elapsed gives 14 * 2.5 - 15 = 20, which is the old 10 plus 4 s at the new speed.
    EXPECT_FLOAT_EQ(effectTime(*layer(top)), before + 2.5f * 4);

    // Speed 0 freezes the picture where it is: the phase takes over the whole effect time, 20, and
    // the elapsed time no longer counts, even at 200 s.
    editor.setMap(changed(0, [](Face& f) { f.speed = 0; }));
    now = 200;
    editor.rebuild();
    EXPECT_FLOAT_EQ(effectTime(*layer(top)), before + 2.5f * 4);
}

TEST_F(EditorTest, AGrowingSurfaceStartsFromNothingWhenItFirstAppears) {
    now = 130;
    MapFile map = editor.map();
    Face grower = map.faces[1]; // overgrowth
    // The new id is what makes this a first appearance. With the old id the surface would find its
    // existing clock and continue from it.
    grower.id = Uuid::make();
    Face plain = map.faces[0]; // trace, which does not grow
    plain.id = Uuid::make();
    map.faces.push_back(grower);
    map.faces.push_back(plain);
    editor.setMap(map);
    // 30 s have elapsed at speed 1, so a phase of -30 puts the growth at zero. The trace copy
    // below keeps phase 0 and joins in at 30 s.
    EXPECT_FLOAT_EQ(layer(grower.id)->phase, -30);
    EXPECT_FLOAT_EQ(effectTime(*layer(grower.id)), 0);
    EXPECT_FLOAT_EQ(layer(plain.id)->phase, 0);
}

TEST_F(EditorTest, AHiddenSurfaceKeepsItsClockAndContinuesWhenShownAgain) {
    const Uuid top = faceID(0);
    editor.setMap(changed(0, [](Face& f) { f.speed = 2; })); // at 100 s: offset 0
    now = 110;
    editor.setMap(changed(0, [](Face& f) { f.visible = false; }));
    EXPECT_EQ(layer(top), nullptr);
    EXPECT_EQ(editor.layers().size(), 2u);
    ASSERT_TRUE(editor.clocks().contains(top));

    // The effect runs on while the surface is hidden: at 150 s it stands at 50 * 2 = 100, not at
    // the 20 it had reached when it disappeared.
    now = 150;
    editor.setMap(changed(0, [](Face& f) { f.visible = true; }));
    ASSERT_NE(layer(top), nullptr);
    EXPECT_FLOAT_EQ(effectTime(*layer(top)), 2 * 50);
}

TEST_F(EditorTest, TheFullFrameGridIsOneLayerAndLeavesTheClocksAlone) {
    now = 120;
    editor.setGrid(GridMode::full);
    // A copy, so that it can be compared with the clocks after the next change.
    const auto clocks = editor.clocks();
    ASSERT_EQ(editor.layers().size(), 1u);
    EXPECT_EQ(editor.layers()[0].u.mode.y, float(Pass::grid));
    EXPECT_FALSE(layer(faceID(0)));

    // Whatever the document holds.
    now = 140;
    // In an ordinary rebuild the new speed would rewrite this surface's clock and the added
    // surface would gain one. Under the full-frame grid neither may happen.
    MapFile map = changed(1, [](Face& f) { f.speed = 3; });
    map.faces.push_back(map.faces[0]);
    map.faces.back().id = Uuid::make();
    editor.setMap(map);
    EXPECT_EQ(editor.layers().size(), 1u);
    EXPECT_EQ(editor.clocks(), clocks);
}

TEST_F(EditorTest, TheSurfacesGridDrawsEveryVisibleSurfaceAsATestPattern) {
    // One of the three surfaces is hidden, so two layers show that the pattern respects
    // visibility.
    editor.setMap(changed(2, [](Face& f) { f.visible = false; }));
    editor.setGrid(GridMode::faces);
    ASSERT_EQ(editor.layers().size(), 2u);
    for (const Layer& l : editor.layers())
        EXPECT_EQ(l.u.mode.y, float(Pass::grid));
    // Leaving the grid must rebuild the layers as content; the pass is stored in each layer, so
    // stale layers would go on drawing the pattern.
    editor.setGrid(GridMode::off);
    for (const Layer& l : editor.layers())
        EXPECT_EQ(l.u.mode.y, float(Pass::content));
}

TEST_F(EditorTest, JoinedTraceSurfacesShareOneOutline) {
    // Left shares the edge C-D with Top; as a trace surface too, that edge is inside the outline.
    editor.setMap(changed(1, [](Face& f) { f.effect = Effect::trace; }));
    const Layer* top = layer(faceID(0));
    const Layer* left = layer(faceID(1));
    ASSERT_TRUE(top && left);
    EXPECT_EQ(top->u.spans.z, 0);  // Top's bottom edge C -> D
    EXPECT_EQ(left->u.spans.x, 0); // Left's top edge D -> C
    // The spans are fractions of one joined outline. The shared edge counts for nothing on either
    // side, so the six remaining edges must add up to the whole, with a tolerance for float
    // rounding.
    const float total = top->u.spans.x + top->u.spans.y + top->u.spans.w + left->u.spans.y + left->u.spans.z +
                        left->u.spans.w;
    EXPECT_NEAR(total, 1, 1e-6);
}

// The particle-only patch replaces one layer's emitter in place: no rebuild, so clocks emptied
// beforehand stay empty. Anything else rebuilds and writes every visible surface's clock again.
TEST_F(EditorTest, AnEmitterChangeOfTheSelectedParticleSurfacePatchesItsLayer) {
    makeParticleSurface(0, ParticlePreset::fountain);
    // Copied by value, so the comparison at the end shows that the patch left the other layers
    // untouched.
    const auto others = std::vector<Layer>(editor.layers().begin() + 1, editor.layers().end());
    editor.setClocks({});
    now = 150;

    editor.setMap(changed(0, [](Face& f) { f.particles->rate = 0.5f * f.particles->rate; }));
    EXPECT_TRUE(editor.clocks().empty());
    ASSERT_TRUE(layer(faceID(0))->particles);
    EXPECT_EQ(layer(faceID(0))->particles, editor.map().faces[0].particles);
    EXPECT_EQ(std::vector<Layer>(editor.layers().begin() + 1, editor.layers().end()), others);
}

// The particle colour comes from the preset unless the surface stores its own, so a new preset
// draws in its colour while a stored tint stays.
TEST_F(EditorTest, APresetChangeDrawsInTheNewPresetsColour) {
    makeParticleSurface(0, ParticlePreset::fountain);
    // Removes any stored tint, so that the preset alone decides the colour.
    editor.setMap(changed(0, [](Face& f) { f.particleTint.reset(); }));
    // Looks the layer up on each call, since each setMap may have replaced it.
    const auto tint = [&] {
        const Float4 t = layer(faceID(0))->u.tintAspect;
        return Rgb{t.x, t.y, t.z};
    };
    EXPECT_EQ(tint(), color(ParticlePreset::fountain));

    // Only the emitter settings change here, so the tint has to follow the preset even though
    // nothing else in the document differs.
    editor.setMap(changed(0, [](Face& f) { f.particles->preset = ParticlePreset::sparks; }));
    EXPECT_EQ(tint(), color(ParticlePreset::sparks));

    editor.setMap(changed(0, [](Face& f) { f.particleTint = Rgb{0.25f, 0.5f, 0.75f}; }));
    editor.setMap(changed(0, [](Face& f) { f.particles->preset = ParticlePreset::snow; }));
    EXPECT_EQ(tint(), (Rgb{0.25f, 0.5f, 0.75f}));
}

TEST_F(EditorTest, EveryOtherChangeRebuilds) {
    // Each case starts from a selected fountain on the first surface. The setUp step then adjusts
    // the editor, and change edits a copy of the document that is applied in a single setMap.
    struct Case {
        const char* what;
        std::function<void(Scene&)> setUp;
        std::function<void(MapFile&)> change;
    } cases[] = {
        {"the same particle settings", [](Scene&) {}, [](MapFile&) {}},
        {"a particle change and a rename together", [](Scene&) {},
         [](MapFile& m) {
             m.faces[0].particles->rate *= 0.5f;
             m.faces[0].name = "Rain";
         }},
        {"a particle change and a corner move together", [](Scene&) {},
         [](MapFile& m) {
             m.faces[0].particles->rate *= 0.5f;
             m.vertices.at(m.faces[0].corners[0]).y += 0.01;
         }},
        {"a particle change while the surfaces grid is shown",
         [](Scene& t) { t.editor.setGrid(GridMode::faces); },
         [](MapFile& m) { m.faces[0].particles->rate *= 0.5f; }},
        {"a particle change of a surface that is not selected",
         [](Scene& t) { t.editor.select(t.faceID(1)); },
         [](MapFile& m) { m.faces[0].particles->rate *= 0.5f; }},
        {"a particle change of a selected surface without a layer",
         [](Scene& t) { t.editor.setMap(t.changed(0, [](Face& f) { f.visible = false; })); },
         [](MapFile& m) { m.faces[0].particles->rate *= 0.5f; }},
        {"a first emitter for a surface that had none",
         [](Scene& t) {
             // Both the material and the settings are removed, so the change under test introduces
             // an emitter where the layer has none to replace.
             MapFile m = t.editor.map();
             m.faces[0].material.reset();
             m.faces[0].particles.reset();
             t.editor.setMap(m);
         },
         [](MapFile& m) {
             m.faces[0].material = MaterialLibrary::particles;
             m.faces[0].particles = ParticleSettings(ParticlePreset::snow);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene t;
        t.makeParticleSurface(0, ParticlePreset::fountain);
        c.setUp(t);
        // Must come after setUp, whose own calls may rebuild and fill the clocks. From here on,
        // only the setMap under test can write them.
        t.editor.setClocks({});
        MapFile map = t.editor.map();
        c.change(map);
        t.editor.setMap(map);
        EXPECT_FALSE(t.editor.clocks().empty());
        // Counts visible surfaces, which holds for content and for the surfaces grid alike. In the
        // hidden case that is two layers.
        EXPECT_EQ(t.editor.layers().size(),
                  std::size_t(std::count_if(map.faces.begin(), map.faces.end(),
                                            [](const Face& f) { return f.visible; })));
    }
}

TEST_F(EditorTest, LosingThePickedEmitterClearsTheControl) {
    makeParticleSurface(0, ParticlePreset::fountain);
    // Without a handle at the outset, the later loss of the control would prove nothing.
    ASSERT_TRUE(editor.emitterPosition());
    editor.setControl(Control::emitter());

    // Rain without a point source emits along an edge and has no emitter handle.
    editor.setMap(changed(0, [](Face& f) { f.particles = ParticleSettings(ParticlePreset::rain); }));
    EXPECT_FALSE(editor.emitterPosition());
    EXPECT_FALSE(editor.control());

    // A picked bend pin is not the emitter and stays.
    editor.setControl(Control::bend(2));
    // Brings back a surface with an emitter handle, which the locking step below needs.
    editor.setMap(changed(0, [](Face& f) { f.particles = ParticleSettings(ParticlePreset::fountain); }));
    EXPECT_EQ(editor.control(), Control::bend(2));

    editor.setControl(Control::emitter());
    // A locked surface offers no emitter handle, so a picked one has to be let go although the
    // emitter itself still exists.
    editor.setMap(changed(0, [](Face& f) { f.locked = true; }));
    EXPECT_FALSE(editor.control());
}

TEST_F(EditorTest, TheEmitterPositionIsWhereTheMeshDrawsTheOrigin) {
    makeParticleSurface(0, ParticlePreset::fountain);
    const Face& top = *editor.face();
    const auto warp = Warp::make(editor.map().points(top));
    const Patch patch{*warp, top.bends};
    // The origin is in the surface's own coordinates, so it goes through both the warp and the
    // bends. Using the warp alone would place the handle beside the drawn emitter once the surface
    // is bent.
    const Vec2 expected = patch.meshPosition({top.particles->origin.x, top.particles->origin.y});
    EXPECT_EQ(editor.emitterPosition(), expected);
    EXPECT_EQ(editor.position(Control::emitter(), top), expected);

    // Only while the emitter can be dragged.
    editor.show(true);
    EXPECT_FALSE(editor.emitterPosition());
    editor.show(false);
    editor.setTool(Tool::mask);
    EXPECT_FALSE(editor.emitterPosition());
    editor.setTool(Tool::select);
    // The list is empty but present, and its presence alone is enough to take the handle away.
    editor.setScanLayers(std::vector<Layer>{});
    EXPECT_FALSE(editor.emitterPosition());
}

TEST_F(EditorTest, HandlePositionsFollowTheSurface) {
    MapFile map = editor.map();
    Face& top = map.faces[0];
    top.cuts = {{{0.2, 0.2}, {0.4, 0.2}, {0.3, 0.4}}};
    top.outline = {{{0.1, 0.1}, {0.9, 0.1}, {0.5, 0.9}}};
    editor.setMap(map);
    const Face& f = editor.map().faces[0];
    const auto warp = Warp::make(editor.map().points(f));
    // This surface's bends are at rest, so pin 4 lies at the transformed centre (0.5, 0.5).
    // Cut-out and outline points are likewise stored in surface coordinates.
    EXPECT_EQ(editor.position(Control::bend(4), f), Warp::transform({0.5, 0.5}, warp->matrix));
    EXPECT_EQ(editor.position(Control::cut(0, 1), f), Warp::transform({0.4, 0.2}, warp->matrix));
    EXPECT_EQ(editor.position(Control::outline(2), f), Warp::transform({0.5, 0.9}, warp->matrix));
    // An index past the end gives no position: pins run from 0 to 4, there is one cut-out, and it
    // and the outline have three points each. The emitter has none either, as this surface does
    // not show particles.
    EXPECT_FALSE(editor.position(Control::bend(5), f));
    EXPECT_FALSE(editor.position(Control::cut(1, 0), f));
    EXPECT_FALSE(editor.position(Control::cut(0, 3), f));
    EXPECT_FALSE(editor.position(Control::outline(3), f));
    EXPECT_FALSE(editor.position(Control::emitter(), f));
}

TEST_F(EditorTest, ToolsKeepOrDropTheSelectionAndTheGrid) {
    const Uuid top = faceID(0);
    editor.setMessage("Keep the corners in order.");
    editor.setTool(Tool::mask);
    EXPECT_EQ(editor.message(), "");
    EXPECT_EQ(editor.selected(), top);

    // Drawing a new surface starts without a selection, whereas the mask tool above works on the
    // selected one.
    editor.setTool(Tool::draw);
    EXPECT_EQ(editor.selected(), std::nullopt);
    editor.select(top);
    EXPECT_EQ(editor.tool(), Tool::select);

    editor.showGrid(GridMode::faces);
    editor.setTool(Tool::warp);
    EXPECT_EQ(editor.grid(), GridMode::faces);
    EXPECT_EQ(editor.selected(), top);
    // Unlike warp, the polygon tool cannot stay with the surfaces pattern, so choosing it turns
    // the grid off.
    editor.setTool(Tool::polygon);
    EXPECT_EQ(editor.grid(), GridMode::off);

    // Over the surfaces pattern the warp tool stays; the full-frame pattern returns to select.
    editor.setTool(Tool::warp);
    editor.showGrid(GridMode::faces);
    EXPECT_EQ(editor.tool(), Tool::warp);
    editor.showGrid(GridMode::full);
    EXPECT_EQ(editor.tool(), Tool::select);
    editor.setTool(Tool::draw);
    editor.showGrid(GridMode::faces);
    EXPECT_EQ(editor.tool(), Tool::select);
}

// What the user was doing with the old tool or selection goes: the picked handle, the draft,
// the snap target, the active corner and the selected edge.
TEST_F(EditorTest, ToolsAndSelectionDropWhatWasUnderWay) {
    // Sets each piece of transient state, so that a check for its absence means something. It has
    // to run again before each switch, because the previous one cleared it.
    const auto underWay = [](Editor& e) {
        e.setControl(Control::bend(2));
        e.setDraft({Pin{Uuid::make(), {0.5, 0.5}}});
        e.setSnap(e.map().faces[0].corners[1]);
        e.setActive(e.map().faces[0].corners[0]);
        e.setEdge(2);
        e.setMessage("Keep the corners in order.");
    };
    // The corner and the edge go together: either both survive or both are dropped, while the rest
    // must be gone in each case.
    const auto dropped = [](const Editor& e, bool keepsCorner, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(e.control());
        EXPECT_TRUE(e.draft().empty());
        EXPECT_FALSE(e.snap());
        EXPECT_EQ(e.message(), "");
        EXPECT_EQ(e.active().has_value(), keepsCorner);
        EXPECT_EQ(e.edge().has_value(), keepsCorner);
    };
    // The select tool keeps the active corner and the edge; every other tool drops them.
    underWay(editor);
    editor.setTool(Tool::select);
    dropped(editor, true, "select tool");
    for (Tool tool : {Tool::draw, Tool::polygon, Tool::mask, Tool::warp}) {
        underWay(editor);
        editor.setTool(tool);
        dropped(editor, false, "another tool");
    }
    // Selecting drops the corner and the edge too, and returns to the select tool.
    editor.setTool(Tool::mask);
    underWay(editor);
    editor.select(faceID(1));
    dropped(editor, false, "select");
    EXPECT_EQ(editor.tool(), Tool::select);
    EXPECT_EQ(editor.selected(), faceID(1));
}

TEST_F(EditorTest, ATestPatternEndsPlay) {
    for (GridMode mode : allGridModes) {
        // Play is started again on each pass, because showing the previous pattern ended it.
        editor.show(true);
        editor.showGrid(mode);
        EXPECT_FALSE(editor.playing()) << label(mode);
        EXPECT_EQ(editor.grid(), mode);
    }
}

TEST_F(EditorTest, PlayLeavesTheGridAndTheTool) {
    editor.setTool(Tool::mask);
    editor.showGrid(GridMode::full);
    editor.setPointer(Vec2{0.5, 0.5});
    int redraws = 0;
    // Connected after the setup, so only the redraws caused by show are counted. The check below
    // is a lower bound and does not fix the exact number of signals.
    QObject::connect(&editor, &Editor::redrawRequested, [&] { ++redraws; });
    editor.show(true);
    EXPECT_TRUE(editor.playing());
    EXPECT_EQ(editor.tool(), Tool::select);
    EXPECT_EQ(editor.grid(), GridMode::off);
    EXPECT_EQ(editor.layers().size(), 3u);
    EXPECT_FALSE(editor.pointer());
    EXPECT_GE(redraws, 2);

    // Another tool leaves Play.
    editor.setTool(Tool::draw);
    EXPECT_FALSE(editor.playing());
}

TEST_F(EditorTest, ProjectedGrowthRestartsOnlyVinesGrowingFromACutOut) {
    MapFile map = editor.map();
    map.faces[1].cuts = {{{0.2, 0.2}, {0.4, 0.2}, {0.3, 0.4}}}; // Left: overgrowth from cut-out 0
    Face other = map.faces[1];
    other.id = Uuid::make();
    other.vineOrigin = -1; // grows from the outer edge
    map.faces.push_back(other);
    editor.setMap(map);

    // 60 s after the start. A restarted vine returns to 0, while the copy growing from the edge
    // and the trace surface read on at 60.
    now = 160;
    editor.startProjectedGrowth();
    EXPECT_FLOAT_EQ(effectTime(*layer(faceID(1))), 0);
    EXPECT_FLOAT_EQ(effectTime(*layer(other.id)), 60);
    EXPECT_FLOAT_EQ(effectTime(*layer(faceID(0))), 60);
}

// Only vines that can grow again start over: visible, moving, showing the effect itself. Each
// surface grows from 110 s, is changed at 130 s, and projection starts at 160 s.
TEST_F(EditorTest, ProjectedGrowthLeavesStillHiddenAndOtherMaterialsAlone) {
    struct Case {
        const char* what;
        void (*change)(Face&);
        bool restarts;
    } cases[] = {
        {"a growing vine", [](Face&) {}, true},
        {"stopped (speed 0)", [](Face& f) { f.speed = 0; }, false},
        {"hidden", [](Face& f) { f.visible = false; }, false},
        {"showing the camera", [](Face& f) { f.camera = true; }, false},
        {"showing a movie", [](Face& f) { f.media = true; }, false},
        {"showing particles", [](Face& f) { f.selectLibrary(MaterialLibrary::particles); }, false},
        {"another growing effect",
         [](Face& f) {
             f.effect = Effect::neural;
             // Gives this effect an origin at cut-out 0 too, so the effect itself is what keeps it
             // from restarting.
             f.emissionOrigin = 0;
         },
         false},
        {"a vine origin past the cut-outs", [](Face& f) { f.vineOrigin = 1; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene t;
        MapFile map = t.editor.map();
        map.faces[1].cuts = {{{0.2, 0.2}, {0.4, 0.2}, {0.3, 0.4}}}; // Left: overgrowth from cut-out 0
        const Uuid id = map.faces[1].id;
        t.now = 110;
        // Forgetting the clocks makes the vine new at 110 s, with phase -10. That non-zero phase
        // lets an unwanted reset show up in the comparison.
        t.editor.setClocks({});
        t.editor.setMap(map);
        t.now = 130;
        t.editor.setMap(t.changed(1, c.change));
        // Taken after the change, since the change may alter the clock itself: stopping at 130 s
        // turns speed 1 and phase -10 into speed 0 and phase 20.
        const SurfaceClock before = t.editor.clocks().at(id);
        t.now = 160;
        t.editor.startProjectedGrowth();
        ASSERT_TRUE(t.editor.clocks().contains(id));
        // Compares clocks in the other cases because a hidden surface has no layer to read an
        // effect time from.
        if (c.restarts)
            EXPECT_FLOAT_EQ(t.effectTime(*t.layer(id)), 0);
        else
            EXPECT_EQ(t.editor.clocks().at(id), before);
    }
}

TEST_F(EditorTest, EveryAssignmentOfTheDocumentIsPublished) {
    int maps = 0, layers = 0;
    QObject::connect(&editor, &Editor::mapChanged, [&] { ++maps; });
    QObject::connect(&editor, &Editor::layersChanged, [&] { ++layers; });
    // Assigning an equal document still emits both signals, once each; listeners cannot take a
    // signal to mean that something differs.
    editor.setMap(editor.map());
    EXPECT_EQ(maps, 1);
    EXPECT_EQ(layers, 1);
    // The grid is already off, yet the layers are published again.
    editor.setGrid(GridMode::off);
    EXPECT_EQ(layers, 2);
}

TEST_F(EditorTest, DroppingTheUndoStateIsPublished) {
    int history = 0;
    QObject::connect(&editor, &Editor::historyChanged, [&] { ++history; });
    editor.previousSizeChanged();
    EXPECT_EQ(history, 1);
}

// MARK: - The live camera

TEST_F(EditorTest, HidingTheLastCameraSurfaceStopsTheLiveCameraSilently) {
    MapFile map = editor.map();
    map.faces[1].camera = true;
    map.faces[2].camera = true;
    editor.setMap(map);
    // Started once surfaces show the camera, because a rebuild without such a surface stops the
    // feed.
    editor.feed().start("usb-0000:00:14.0-1");

    editor.setMap(changed(1, [](Face& f) { f.visible = false; }));
    EXPECT_EQ(editor.feed().desiredDeviceID(), "usb-0000:00:14.0-1"); // Right still shows it

    editor.setMap(changed(2, [](Face& f) { f.visible = false; }));
    EXPECT_EQ(editor.feed().desiredDeviceID(), std::nullopt);
    // Stopping this way is a normal outcome, so it leaves neither a feed error nor a message for
    // the user.
    EXPECT_EQ(editor.feed().error(), std::nullopt);
    EXPECT_EQ(editor.message(), "");
}

TEST_F(EditorTest, TheParticlePatchNeverStopsTheLiveCamera) {
    makeParticleSurface(0, ParticlePreset::fountain);
    // A rebuild would stop a feed in this state, so a feed that is still wanted after the rate
    // change shows that the patch skipped that check. The rename below rebuilds and does stop it.
    editor.feed().start("usb-0000:00:14.0-1"); // no surface shows the camera

    editor.setMap(changed(0, [](Face& f) { f.particles->rate *= 0.5f; }));
    EXPECT_TRUE(editor.feed().desiredDeviceID());

    editor.setMap(changed(0, [](Face& f) { f.name = "Sparks"; }));
    EXPECT_FALSE(editor.feed().desiredDeviceID());
}

} // namespace
} // namespace velmo
