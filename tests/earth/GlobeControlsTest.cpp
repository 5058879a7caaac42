// The globe controls drive the editor: each switch is an undoable edit of its field, a drag of the
// opacity slider is one undo step, and what shows follows the surface, the grid and the feed.

#include "earth/views/GlobeControls.h"

#include "document/Face.h"
#include "earth/EarthFeed.h"
#include "editor/Editor.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

namespace velmo {
namespace {

QCheckBox* toggle(QWidget& w, const QString& text) {
    for (auto* b : w.findChildren<QCheckBox*>())
        if (b->text() == text) return b;
    return nullptr;
}

bool showsLabel(QWidget& w, const QString& text) {
    for (auto* l : w.findChildren<QLabel*>())
        if (l->text() == text && l->isVisible()) return true;
    return false;
}

TEST(GlobeControls, EditTheSurfaceAndFollowTheFeed) {
    Editor editor{nullptr, {}, [] { return 10.0; }};
    const Uuid id = editor.map().faces.front().id;
    editor.update(id, [](Face& f) { f.effect = Effect::blueMarble; });
    const auto face = [&]() -> const Face& {
        return *std::find_if(editor.map().faces.begin(), editor.map().faces.end(),
                             [&](const Face& f) { return f.id == id; });
    };
    // A feed that never fetches or wakes: its results are applied by hand.
    EarthFeed feed(EarthFeed::Services{[] { return 1.7e9; },
                                       [](double, std::function<void()>) { return EarthFeed::Pending(); },
                                       [](EarthLayer, auto) { return EarthFeed::Pending(); }});
    GlobeControls panel(editor, feed, id);
    panel.show();

    EXPECT_TRUE(showsLabel(panel, "Loading…"));
    EXPECT_TRUE(showsLabel(panel, "75%"));
    EXPECT_TRUE(showsLabel(panel, "Contains modified EUMETSAT data"));
    feed.apply(EarthLayer::lightning, EarthFeed::Result{{1, 1, {0}, false}, "5 flashes"});
    EXPECT_TRUE(showsLabel(panel, "Americas lightning · 5 flashes"));

    // A whole drag of the opacity slider is one step.
    auto* slider = panel.findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    emit slider->sliderPressed();
    slider->setValue(30);
    slider->setValue(0);
    emit slider->sliderReleased();
    EXPECT_FLOAT_EQ(*face().cloudOpacity, 0.0f);
    EXPECT_TRUE(showsLabel(panel, "Paused"));
    editor.undo(false);
    EXPECT_FALSE(face().cloudOpacity.has_value());

    // Clouds off: their lines go; storms off: the lightning line goes.
    toggle(panel, "Satellite clouds")->click();
    EXPECT_EQ(face().weather, false);
    EXPECT_FALSE(slider->isVisible());
    EXPECT_FALSE(showsLabel(panel, "Contains modified EUMETSAT data"));
    toggle(panel, "Storms")->click();
    EXPECT_EQ(face().storms, false);
    EXPECT_FALSE(showsLabel(panel, "Americas lightning · 5 flashes"));
    editor.undo(false);
    EXPECT_EQ(face().storms, std::nullopt);

    // A hidden surface pauses every row that is on.
    editor.update(id, [](Face& f) { f.visible = false; });
    EXPECT_TRUE(showsLabel(panel, "Paused"));
    EXPECT_FALSE(showsLabel(panel, "Loading…"));
}

} // namespace
} // namespace velmo
