// The inspector on screen over an editor without a renderer: a slider drag is one undo step, the
// effect gallery and the shape picker edit the surface, and values read from the document never
// write back.
#include "app/views/Inspector.h"

#include "app/views/FloatSlider.h"
#include "app/views/Palette.h"
#include "document/HandMap.h"
#include "editor/Editor.h"
#include "harness/Pointer.h"
#include "media/views/MediaControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace velmo {
namespace {

// Each test starts with two rectangles, "Left" selected and "Right" beside it. The editor is
// declared before the view because the view is built on it, and so it also outlives the view.
struct InspectorView : ::testing::Test {
    void SetUp() override {
        test::HandMap hand;
        hand.rect({0.1, 0.1}, {0.5, 0.5}).name = "Left";
        hand.rect({0.6, 0.1}, {0.9, 0.5}).name = "Right";
        editor.setMap(hand.map);
        id = editor.map().faces[0].id;
        // Neither loading the map nor selecting may record an undo step, because the tests count
        // steps from here.
        editor.select(id);
        view.resize(268, 900);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    const Face& face() { return *editor.face(); }
    // Presses the slider's knob, moves it by `dx` in a few pointer events and lets it go.
    void drag(FloatSlider* slider, int dx) {
        // The inspector can be longer than its window, so the slider is scrolled into sight before
        // the pointer goes to it.
        view.ensureWidgetVisible(slider);
        QStyleOptionSlider opt;
        opt.initFrom(slider);
        opt.orientation = slider->orientation();
        opt.minimum = slider->minimum();
        opt.maximum = slider->maximum();
        // The qualified call gives the slider's integer position, which the style needs.
        // FloatSlider's own value() gives the scaled number, such as 1.0 for full intensity.
        opt.sliderPosition = opt.sliderValue = slider->QSlider::value();
        // The style works out where the handle lies. A press beside it would land on the groove,
        // which styles treat as a page step or a jump instead of a drag.
        const QPoint knob = slider->style()
                                ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider)
                                .center();
        test::drag(slider, knob, knob + QPoint(dx, 0));
    }
    Editor editor{nullptr};
    Inspector view{editor};
    Uuid id;
};

TEST_F(InspectorView, SliderDragIsOneUndoStep) {
    auto* slider = test::find<FloatSlider>(view, "intensity");
    ASSERT_TRUE(slider);
    // Without this baseline, the later check that one undo empties the history would prove
    // nothing.
    EXPECT_FALSE(editor.canUndo());
    const MapFile before = editor.map();
    // Intensity starts at 1.0, so only a move to the left can change it.
    drag(slider, -60);
    // Letting go of the knob has to close the step that the drag opened, or later edits would join
    // it.
    EXPECT_FALSE(editor.stepOpen());
    EXPECT_LT(face().intensity, 1.0f);
    EXPECT_FLOAT_EQ(face().intensity, float(slider->value()));
    // The second label in the slider's row holds the value as text. The index depends on the order
    // in which the row's labels were created.
    const QLabel* text = slider->parentWidget()->findChildren<QLabel*>()[1];
    EXPECT_EQ(text->text().toStdString(), percentText(double(face().intensity)));

    editor.undo(false);
    EXPECT_EQ(editor.map(), before); // the whole drag in one step
    EXPECT_FALSE(editor.canUndo());
    // The knob follows the document back, and writes nothing in return: redo is still there.
    EXPECT_EQ(slider->value(), 1.0);
    EXPECT_TRUE(editor.canRedo());
    EXPECT_EQ(text->text(), QStringLiteral("100%"));
}

TEST_F(InspectorView, EffectCellAndShapePickerEditTheSurface) {
    auto* frost = test::find<QAbstractButton>(view, "Frost");
    ASSERT_TRUE(frost);
    view.ensureWidgetVisible(frost);
    QTest::mouseClick(frost, Qt::LeftButton);
    EXPECT_EQ(face().effect, Effect::frost);
    // Picking an effect also replaces the tint with that effect's own colour.
    EXPECT_EQ(face().tint, tint(Effect::frost));
    // The first label in the detail slider's row is its caption, which changes with the effect.
    EXPECT_EQ(
        test::find<QWidget>(view, "detail")->parentWidget()->findChildren<QLabel*>()[0]->text().toStdString(),
        std::string(control(Effect::frost)));

    auto* detail = test::find<FloatSlider>(view, "detail");
    drag(detail, 40);
    // Detail is optional. An unset value would count as 0 and fail, so this also proves that the
    // drag stored a number.
    EXPECT_GT(face().detail.value_or(0), 0.5f);

    auto* shape = test::find<QComboBox>(view, "shape");
    ASSERT_TRUE(shape);
    // An edge is chosen first, so that the change of shape has something to clear.
    editor.setEdge(2);
    // Qt sends activated when the user picks an entry, not when code changes the index, so the
    // test emits it by hand. Index 1 is the sphere and index 0 takes the projection away.
    emit shape->activated(1);
    EXPECT_EQ(face().projection, ProjectionModel::sphere);
    EXPECT_FALSE(editor.edge());
    auto* arc = test::find<FloatSlider>(view, "Visible arc");
    // isVisibleTo looks at hidden widgets between the slider and the view and ignores the scroll
    // position.
    EXPECT_TRUE(arc->isVisibleTo(&view));
    EXPECT_FALSE(test::find<QWidget>(view, "Longitude")->isVisibleTo(&view)); // only for Blue Marble
    emit shape->activated(0);
    EXPECT_FALSE(face().projection);
    EXPECT_FALSE(arc->isVisibleTo(&view));
}

TEST_F(InspectorView, TabsSwitchTheLibraryInOneStep) {
    // The grid is switched on so that a click on the tab already chosen can be seen to leave it
    // alone. A real switch turns it off, as the Media click shows.
    editor.setGrid(GridMode::full);
    QTest::mouseClick(test::find<QAbstractButton>(view, "Effects"), Qt::LeftButton); // the chosen tab
    EXPECT_FALSE(editor.canUndo());
    EXPECT_EQ(editor.grid(), GridMode::full);
    EXPECT_TRUE(test::find<QAbstractButton>(view, "Effects")->isChecked());

    QTest::mouseClick(test::find<QAbstractButton>(view, "Media"), Qt::LeftButton);
    EXPECT_TRUE(face().media.value_or(false));
    EXPECT_EQ(editor.grid(), GridMode::off);
    QApplication::processEvents();
    auto* media = view.findChild<MediaControls*>();
    ASSERT_TRUE(media);
    EXPECT_TRUE(media->isVisibleTo(&view));
    EXPECT_FALSE(test::find<QWidget>(view, "Frost")->isVisibleTo(&view));
    EXPECT_FALSE(test::find<QWidget>(view, "speed")->isVisibleTo(&view));
    EXPECT_TRUE(test::find<QWidget>(view, "intensity")->isVisibleTo(&view));
    EXPECT_TRUE(test::find<QAbstractButton>(view, "Media")->isChecked());

    editor.undo(false);
    EXPECT_FALSE(face().media.value_or(false));
    // Outside a running event loop, processEvents() does not carry out deleteLater(), so the
    // deferred deletions are sent explicitly before the controls are looked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view.findChild<MediaControls*>());
    EXPECT_TRUE(test::find<QWidget>(view, "Frost")->isVisibleTo(&view));
}

TEST_F(InspectorView, SelectionReplacesTheBlockAndRemovalEmptiesIt) {
    // This pointer is only compared by address after the next selection, never followed, since the
    // block may be gone by then.
    QWidget* first = view.block();
    ASSERT_TRUE(first);
    EXPECT_EQ(test::find<QLineEdit>(view, "name")->text(), QStringLiteral("Left"));
    editor.select(editor.map().faces[1].id);
    EXPECT_NE(view.block(), first);
    // The search starts at the current block, so a replaced block still waiting under the view
    // cannot be found by mistake.
    EXPECT_EQ(view.block()->findChild<QLineEdit*>("name")->text(), QStringLiteral("Right"));
    // Typing the name: one edit per change of the text.
    QTest::keyClicks(view.block()->findChild<QLineEdit*>("name"), "s");
    EXPECT_EQ(editor.map().faces[1].name, "Rights");

    // Deleting the selected surface moves the selection to the one that is left, so a block for
    // "Left" follows, not an empty inspector.
    QTest::mouseClick(view.block()->findChild<QAbstractButton*>("delete"), Qt::LeftButton);
    EXPECT_EQ(editor.map().faces.size(), 1u);
    QApplication::processEvents(); // the deleted block goes once its button's click is over
    ASSERT_TRUE(view.block());
    EXPECT_EQ(view.block()->findChild<QLineEdit*>("name")->text(), QStringLiteral("Left"));
    editor.select(std::nullopt);
    EXPECT_FALSE(view.block());
    bool prompt = false;
    // The label is found by its text. It must also be visible, because a hidden prompt would not
    // tell the user anything.
    for (QLabel* l : view.findChildren<QLabel*>())
        prompt |=
            l->isVisibleTo(&view) && l->text() == QStringLiteral("Select a surface to change its effect.");
    EXPECT_TRUE(prompt);
}

TEST_F(InspectorView, LockedSurfaceDisablesMappingAndGeometryButtons) {
    // The lock is set in the same edit as the bends and the cut. That one cut gives the "(1)" on
    // the remove button.
    editor.update(id, [](Face& f) {
        f.locked = true;
        f.bends = std::vector<Vec2>(5);
        f.cuts = {{{0.1, 0.1}, {0.2, 0.1}, {0.2, 0.2}}};
        f.effect = Effect::bloom;
    });
    EXPECT_FALSE(test::find<QComboBox>(view, "shape")->isEnabled());
    auto* remove = test::find<QAbstractButton>(view, "removeCut");
    // With a cut present the button stays on screen and is only disabled, so the user still sees
    // how many cutouts there are.
    EXPECT_TRUE(remove->isVisibleTo(&view));
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(remove->text(), QStringLiteral("Remove last cutout (1)"));
    // The lock covers the mapping and the geometry, while effect settings such as speed can still
    // be changed.
    EXPECT_TRUE(test::find<QWidget>(view, "speed")->isEnabled());
    EXPECT_TRUE(test::find<QComboBox>(view, "origin")->isVisibleTo(&view));
}

} // namespace
} // namespace velmo
