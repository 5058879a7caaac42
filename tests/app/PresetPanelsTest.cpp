// The particle controls and the preset grid in the inspector, over an editor without a renderer:
// the rows follow the selected surface, a tile or a slider or pad drag is one undo step, and the
// panel is updated in place, never rebuilt under a drag.
#include "app/MaterialGrid.h"
#include "app/ParticleControls.h"
#include "app/views/FloatSlider.h"
#include "app/views/Inspector.h"
#include "app/views/MaterialGridView.h"
#include "app/views/ParticleControlsView.h"
#include "document/HandMap.h"
#include "editor/Editor.h"
#include "harness/Pointer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace velmo {
namespace {

// Builds a map with a particle surface and a background surface, selects the first and shows the
// inspector. The inspector gets its two blocks through factory functions, which receive the parent
// widget that will own them.
struct PresetPanels : ::testing::Test {
    void SetUp() override {
        test::HandMap hand;
        Face& rain = hand.rect({0.1, 0.1}, {0.5, 0.5});
        rain.name = "Rain";
        rain.selectLibrary(MaterialLibrary::particles);
        rain.particles = ParticleSettings(ParticlePreset::rain);
        Face& sky = hand.rect({0.6, 0.1}, {0.9, 0.5});
        sky.name = "Sky";
        sky.selectLibrary(MaterialLibrary::backgrounds);
        sky.background = BackgroundPreset::plasma;
        editor.setMap(hand.map);
        id = editor.map().faces[0].id;
        Inspector::Panels panels;
        panels.particles = [](Editor& e, const Uuid& f, QWidget* parent) -> QWidget* {
            return new ParticleControlsView(e, f, parent);
        };
        panels.materialGrid = [](Editor& e, const Uuid& f, QWidget* parent) -> QWidget* {
            return new MaterialGridView(e, f, parent);
        };
        view.setPanels(std::move(panels));
        editor.select(id);
        view.resize(268, 1400);
        view.show();
        // The tests ask isVisible(), which Qt answers with true only once the window and all
        // parents are shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    const Face& face() { return *editor.face(); }
    // Counts what the user can see: hidden buttons in the grid are left out, and the list is empty
    // when there is no grid.
    std::vector<QAbstractButton*> tiles() {
        std::vector<QAbstractButton*> found;
        if (auto* grid = view.findChild<MaterialGridView*>())
            for (auto* b : grid->findChildren<QAbstractButton*>())
                if (b->isVisible()) found.push_back(b);
        return found;
    }
    // The view keeps working on this editor, so the editor is declared first: it is built before
    // the view and destroyed after it.
    Editor editor{nullptr};
    Inspector view{editor};
    Uuid id;
};

TEST_F(PresetPanels, ParticleRowsAndATileTapInOneStep) {
    // The pointer is kept to prove later that the same panel is still there after the tap.
    auto* controls = test::find<ParticleControlsView>(view, "particleControls");
    ASSERT_TRUE(controls);
    ASSERT_EQ(tiles().size(), 8u);
    EXPECT_TRUE(test::find<QAbstractButton>(view, "Rain")->isChecked());
    EXPECT_TRUE(test::find<QWidget>(view, "Full edge")->isVisible()); // rain emits from the edge
    EXPECT_FALSE(test::find<QWidget>(view, "emitterPad")->isVisible());
    EXPECT_TRUE(test::find<QCheckBox>(view, "collisions")->isChecked());
    ASSERT_TRUE(test::find<FloatSlider>(view, "Emission rate"));

    // The grid is switched on so that the tap can be seen to switch it off.
    editor.setGrid(GridMode::full);
    const MapFile before = editor.map();
    QTest::mouseClick(test::find<QAbstractButton>(view, "Vortex"), Qt::LeftButton);
    EXPECT_EQ(face().particles->preset, ParticlePreset::vortex);
    EXPECT_EQ(face().particleTint, color(ParticlePreset::vortex));
    EXPECT_EQ(editor.grid(), GridMode::off);
    // The map is checked right after the click; the widgets are checked once pending events have
    // run.
    QApplication::processEvents();
    // Updated in place: the same panel, vortex's own rows.
    EXPECT_EQ(view.findChild<ParticleControlsView*>(), controls);
    EXPECT_TRUE(test::find<QAbstractButton>(view, "Vortex")->isChecked());
    EXPECT_FALSE(test::find<QAbstractButton>(view, "Rain")->isChecked());
    EXPECT_FALSE(test::find<QWidget>(view, "Full edge")->isVisible());
    EXPECT_TRUE(test::find<QWidget>(view, "emitterPad")->isVisible());
    // The slider is still found as "Direction" while its accessible name has become "Tilt", so
    // lookups don't depend on the preset.
    EXPECT_EQ(test::find<FloatSlider>(view, "Direction")->accessibleName(), QStringLiteral("Tilt"));
    // One undo must bring back preset and tint together, and nothing may be left to undo after it.
    editor.undo(false);
    EXPECT_EQ(editor.map(), before);
    EXPECT_FALSE(editor.canUndo());

    // The chosen tile makes no step.
    QTest::mouseClick(test::find<QAbstractButton>(view, "Rain"), Qt::LeftButton);
    // The undo put rain back, so this tap picks the preset the surface already has.
    EXPECT_FALSE(editor.canUndo());
}

TEST_F(PresetPanels, SliderAndPadDragsAreOneStepEach) {
    QTest::mouseClick(test::find<QAbstractButton>(view, "Fountain"), Qt::LeftButton); // has an emitter pad
    QApplication::processEvents();
    auto* controls = view.findChild<ParticleControlsView*>();
    auto* pad = test::find<QWidget>(view, "emitterPad");
    ASSERT_TRUE(pad && pad->isVisible());
    // Taken after the tile's tap, so undoing a drag must lead back here and not to the rain
    // preset.
    const MapFile before = editor.map();
    // The drag ends 8 inside the far corner, which is the pad's border, so the origin becomes
    // exactly 1, 1.
    test::drag(pad, {20, 20}, {pad->width() - 8, pad->height() - 8});
    // The release must close the step that the drag opened, or later edits would fall into the
    // same undo.
    EXPECT_FALSE(editor.stepOpen());
    EXPECT_EQ(face().particles->origin.x, 1.0f);
    EXPECT_EQ(face().particles->origin.y, 1.0f);
    editor.undo(false);
    EXPECT_EQ(editor.map(), before); // the tile's step is left

    auto* velocity = test::find<FloatSlider>(view, "Velocity");
    // The inspector scrolls, and the slider may lie outside its visible part.
    view.ensureWidgetVisible(velocity);
    test::drag(velocity, {velocity->width() / 2, velocity->height() / 2},
               {velocity->width() - 2, velocity->height() / 2});
    EXPECT_FALSE(editor.stepOpen());
    // The slider's value is narrowed to float before comparing, as the settings store a float.
    EXPECT_FLOAT_EQ(face().particles->velocity, float(velocity->value()));
    // Equal pointers show that neither the panel nor the slider was replaced during the drag.
    EXPECT_EQ(view.findChild<ParticleControlsView*>(), controls);
    EXPECT_EQ(view.findChild<FloatSlider*>("Velocity"), velocity);
    editor.undo(false);
    EXPECT_EQ(editor.map(), before);
    editor.undo(false); // the tile's step
    EXPECT_FALSE(editor.canUndo());

    // Saves a picture of the panel when the variable names a file. Fountain is tapped again
    // because the undos above went back to rain.
    if (const char* shot = std::getenv("VELMO_PANELS_SHOT")) {
        QTest::mouseClick(test::find<QAbstractButton>(view, "Fountain"), Qt::LeftButton);
        QApplication::processEvents();
        view.grab().save(QString::fromUtf8(shot));
    }
}

TEST_F(PresetPanels, BackgroundGridTapsInOneStep) {
    editor.select(editor.map().faces[1].id);
    // processEvents() alone does not carry out deferred deletes, so without this line findChild
    // could still return the particle block.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old block goes
    QApplication::processEvents();
    EXPECT_FALSE(view.findChild<ParticleControlsView*>());
    ASSERT_EQ(tiles().size(), 20u);
    // The tile is taken from the list by position and looked up by its own name, so the test names
    // no preset.
    const MaterialTile second = materialTiles(face())[1];
    auto* tile = test::find<QAbstractButton>(view, tileName(second).c_str());
    QTest::mouseClick(tile, Qt::LeftButton);
    // std::get throws if the tile holds something other than a background preset.
    EXPECT_EQ(face().background, std::get<BackgroundPreset>(second));
    // The pointer from before the click is used again, so the tap must not rebuild the grid.
    EXPECT_TRUE(tile->isChecked());
    editor.undo(false);
    EXPECT_FALSE(editor.canUndo());
}

} // namespace
} // namespace velmo
