/*
 * Checks the rules that turn the editor's state into what the workspace shows: labels, button
 * states, list moves, icons, tool availability, hints and layout. The rules return plain values,
 * so the tests set up an editor without a renderer, call a rule and compare the result, with no
 * window. Each test starts with a fresh editor holding the start map of three surfaces. Within a
 * test the state builds up from line to line, so moving or removing a step can change what later
 * checks see.
 */
#include "app/WorkspaceRules.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// first() looks the surface up again on every call, so a check after change() sees the edited
// face. change() goes through editor.update(), which makes the edit undoable like one made by the
// user.
struct Rules : ::testing::Test {
    Editor editor{nullptr};
    const Face& first() { return editor.map().faces.at(0); }
    void change(const std::function<void(Face&)>& edit) { editor.update(first().id, edit); }
};

TEST_F(Rules, LabelsSizesTitlesAndDisplays) {
    EXPECT_EQ(sizeLabel(1920, 1080), "1920 \u00D7 1080");
    // Fractions are cut off, not rounded: 719.5 gives 719 and 1279.9 gives 1279.
    EXPECT_EQ(sizeLabel(1279.9, 719.5), "1279 \u00D7 719");
    EXPECT_EQ(documentLabel(editor), "Light Study");
    change([](Face& f) { f.name = "edited"; });
    // The bullet marks a changed document, and undoing the change takes it away again.
    EXPECT_EQ(documentLabel(editor), "Light Study \u2022");
    editor.undo(false);
    EXPECT_EQ(documentLabel(editor), "Light Study");
    Display display;
    display.name = "Epson";
    display.frame = {0, 0, 960, 540};
    display.scale = 2;
    // The label shows real pixels, the frame times the scale: 960 × 2 = 1920 and 540 × 2 = 1080.
    EXPECT_EQ(displayLabel(display), "Epson   1920 \u00D7 1080");
}

TEST_F(Rules, HeaderButtonsAndFooterFollowTheOutput) {
    // No chosen display: the output button cannot connect; nothing to hide.
    EXPECT_EQ(outputButton(editor), (ButtonState{"Connect", "video-display",
                                                 "Project the current canvas immediately", false, false}));
    EXPECT_EQ(blackoutButton(editor).text, "Hide");
    EXPECT_FALSE(blackoutButton(editor).enabled);
    EXPECT_EQ(footer(editor), (Footer{"Preview only", Footer::Tone::secondary, "1920 \u00D7 1080"}));

    // Blackout is not touched here, yet the checks below expect a hidden output: projecting alone
    // does not show the picture until setBlackout(false).
    editor.setProjecting(true);
    editor.setFps(60);
    EXPECT_EQ(outputButton(editor).text, "Stop output");
    EXPECT_EQ(outputButton(editor).icon, "media-playback-stop");
    EXPECT_EQ(outputButton(editor).tooltip, "Return the display to the desktop");
    EXPECT_EQ(blackoutButton(editor),
              (ButtonState{"Show", "view-visible",
                           "Hide or show the projection without disconnecting (Space)", true, true}));
    // The frame rate is added to the size while projecting; the footer above, without output, has
    // the size alone.
    EXPECT_EQ(footer(editor),
              (Footer{"Output hidden", Footer::Tone::orange, "1920 \u00D7 1080  \u00B7  60 fps"}));
    editor.setBlackout(false);
    EXPECT_EQ(blackoutButton(editor).text, "Hide");
    EXPECT_FALSE(blackoutButton(editor).highlighted);
    EXPECT_EQ(footer(editor).state, "Projecting");
    EXPECT_EQ(footer(editor).tone, Footer::Tone::accent);
}

TEST_F(Rules, TheListShowsTheFrontSurfaceFirstWithItsMenu) {
    const MapFile& map = editor.map();
    ASSERT_EQ(map.faces.size(), 3u);
    // The map stores surfaces from back to front and the list shows them front first, so row 0 of
    // 3 is face 3 − 1 − 0 = 2.
    EXPECT_EQ(faceIndex(map, 0), 2u);
    EXPECT_EQ(faceIndex(map, 2), 0u);

    auto moves = listMoves(0, 3);
    // On the top row the target would be -1, which is why the move must be disabled and not just
    // ignored by the caller.
    EXPECT_EQ(moves[0], (ListMove{"Move Up", false, {0}, -1}));
    // The target is a gap counted with the moved row still in place. One row down from 0 is
    // therefore 2, the gap after row 1, and the very end is 3, the number of rows.
    EXPECT_EQ(moves[1], (ListMove{"Move Down", true, {0}, 2}));
    EXPECT_EQ(moves[2], (ListMove{"Bring to Front", false, {0}, 0}));
    EXPECT_EQ(moves[3], (ListMove{"Send to Back", true, {0}, 3}));
    moves = listMoves(2, 3);
    EXPECT_TRUE(moves[0].enabled && moves[2].enabled);
    EXPECT_FALSE(moves[1].enabled || moves[3].enabled);
    // A single row has nowhere to go, so all its moves are off.
    for (const ListMove& move : listMoves(0, 1))
        EXPECT_FALSE(move.enabled) << move.title;

    // "Move Down" on the top row leaves that surface in the middle.
    const Uuid top = map.faces[2].id;
    const ListMove down = listMoves(0, 3)[1];
    // The rows run 2, 1, 0 by face index; taking row 0 to gap 2 gives 1, 2, 0, so the former top
    // surface ends up at face index 1. Its id was copied beforehand because the reorder changes
    // the map.
    editor.reorderSurfaces(down.from, down.to);
    EXPECT_EQ(editor.map().faces[1].id, top);
}

TEST_F(Rules, IconsFillTheirBoxAndTakeTheSurfacesColour) {
    // A plain four-corner surface fills the 25 × 21 box whatever its proportions.
    const auto points = iconPoints(iconOutline(editor.map(), first()));
    ASSERT_FALSE(points.empty());
    auto [left, right] =
        std::minmax_element(points.begin(), points.end(), [](Vec2 a, Vec2 b) { return a.x < b.x; });
    auto [top, bottom] =
        std::minmax_element(points.begin(), points.end(), [](Vec2 a, Vec2 b) { return a.y < b.y; });
    // The box starts at 2, 3, so its far sides are 2 + 25 = 27 and 3 + 21 = 24. Width and height
    // are scaled separately.
    EXPECT_DOUBLE_EQ(left->x, 2);
    EXPECT_DOUBLE_EQ(right->x, 27);
    EXPECT_DOUBLE_EQ(top->y, 3);
    EXPECT_DOUBLE_EQ(bottom->y, 24);
    // Points on one vertical line have no width to scale to the box, so the result is empty.
    EXPECT_TRUE(iconPoints({{0, 0}, {0, 1}, {0, 2}}).empty());

    // An outline shows itself: a triangle stays three points.
    change([](Face& f) { f.outline = std::vector<Vec2>{{0.5, 0}, {1, 1}, {0, 1}}; });
    EXPECT_EQ(iconPoints(iconOutline(editor.map(), first())).size(), 3u);

    EXPECT_EQ(iconTint(first()), first().tint);
    change([](Face& f) { f.selectLibrary(MaterialLibrary::particles); });
    ASSERT_TRUE(first().particles);
    // A surface's own particle tint comes first and the preset's colour is the fallback; the next
    // steps force both cases.
    EXPECT_EQ(iconTint(first()), first().particleTint.value_or(color(first().particles->preset)));
    change([](Face& f) { f.particleTint.reset(); });
    EXPECT_EQ(iconTint(first()), color(first().particles->preset));
    change([](Face& f) { f.particleTint = Rgb{1, 0, 0}; });
    EXPECT_EQ(iconTint(first()), (Rgb{1, 0, 0}));
}

TEST_F(Rules, ToolsAndTheEndOfTheToolRow) {
    // Drawing makes a new surface and needs no selection, while warp and mask work on the selected
    // one.
    editor.select(std::nullopt);
    EXPECT_TRUE(toolEnabled(editor, Tool::draw));
    EXPECT_FALSE(toolEnabled(editor, Tool::warp));
    EXPECT_FALSE(toolEnabled(editor, Tool::mask));
    editor.select(first().id);
    EXPECT_TRUE(toolEnabled(editor, Tool::warp));
    EXPECT_TRUE(toolEnabled(editor, Tool::mask));
    // Eight cutouts are the limit: no further mask can be drawn, but the surface can still be
    // warped.
    change([](Face& f) { f.cuts.assign(8, {{0.1, 0.1}, {0.2, 0.1}, {0.15, 0.2}}); });
    EXPECT_TRUE(toolEnabled(editor, Tool::warp));
    EXPECT_FALSE(toolEnabled(editor, Tool::mask));
    for (auto edit : std::vector<std::function<void(Face&)>>{[](Face& f) { f.locked = true; },
                                                             [](Face& f) { f.visible = false; }}) {
        editor.select(first().id);
        // Clears what the earlier steps left behind. The eight cuts would disable the mask by
        // themselves, and the lock from the first round would hide whether invisibility alone is
        // enough.
        change([](Face& f) { f.cuts.clear(), f.locked = false, f.visible = true; });
        change(edit);
        EXPECT_FALSE(toolEnabled(editor, Tool::warp));
        EXPECT_FALSE(toolEnabled(editor, Tool::mask));
    }

    EXPECT_EQ(toolRowEnd(editor), (ToolRowEnd{false, false, false, false, "Cancel"}));
    // A chosen edge offers the adjoining face, and Play takes the offer away.
    editor.setEdge(1);
    EXPECT_TRUE(toolRowEnd(editor).adjoining);
    editor.setPlaying(true);
    EXPECT_FALSE(toolRowEnd(editor).adjoining);
    editor.setTool(Tool::polygon);
    EXPECT_EQ(toolRowEnd(editor), (ToolRowEnd{false, true, false, true, "Cancel"}));
    std::vector<Pin> pins;
    for (int i = 0; i < 3; ++i) {
        // Checked before each pin is added, so with 0, 1 and 2 pins; the third makes the polygon
        // closable.
        EXPECT_FALSE(toolRowEnd(editor).finishable) << i;
        pins.push_back({Uuid::make(), {0.1 * i, 0.2}});
        editor.setDraft(pins);
    }
    EXPECT_TRUE(toolRowEnd(editor).finishable);
    editor.setTool(Tool::draw);
    // Draw has a fixed count of four corners, so it shows no finish button even with three pins in
    // the draft.
    EXPECT_FALSE(toolRowEnd(editor).finish);
    editor.setTool(Tool::warp);
    EXPECT_EQ(toolRowEnd(editor).doneText, "Done");
}

TEST_F(Rules, TheHintLineTakesTheFirstRuleThatHolds) {
    editor.select(first().id);
    EXPECT_EQ(hint(editor),
              "Drag inside a surface or along its outline to move it. Linked faces move together. "
              "Drag corners to reshape.");
    editor.setTool(Tool::draw);
    EXPECT_EQ(hint(editor), "Click corner 1 of 4 around the face. Esc cancels.");
    editor.setDraft({{Uuid::make(), {0.1, 0.1}}, {Uuid::make(), {0.2, 0.1}}});
    // The hint names the next corner, the pins placed plus one: 2 + 1 = 3.
    EXPECT_EQ(hint(editor), "Click corner 3 of 4 around the face. Esc cancels.");
    editor.setTool(Tool::polygon);
    EXPECT_EQ(hint(editor), "Click around any shape. Press Return or click the first point to close it.");
    editor.setTool(Tool::warp);
    EXPECT_EQ(hint(editor),
              "Drag the grid points to bend the surface. Arrow keys move a point by one pixel.");
    editor.setTool(Tool::mask);
    EXPECT_EQ(hint(editor), "Trace a cutout inside this surface. Press Return to close it.");

    // Projecting with the output hidden wins over the tools and Play.
    editor.setProjecting(true);
    // The mask tool is still chosen, so three rules could apply at once and the check shows which
    // one wins.
    editor.setPlaying(true);
    EXPECT_EQ(hint(editor), "Projection hidden. Click Show or press Space to resume.");
    // And a message wins over everything.
    editor.setMessage("Keep the corners in order.");
    EXPECT_EQ(hint(editor), "Keep the corners in order.");

    editor.setTool(Tool::select);
    // Showing the output lifts the hidden-projection hint; the editor is still projecting, which
    // the last part of this test needs.
    editor.setBlackout(false);
    editor.setPlaying(true);
    EXPECT_EQ(hint(editor),
              "Drag rows to reorder surfaces. Choose Map to move a surface or edit its corners.");
    editor.setPlaying(false);
    editor.select(first().id);
    // An active corner takes the hint over from the general select text. It is cleared before the
    // edge is set, so that the edge rule is seen alone.
    editor.setActive(first().corners[0]);
    EXPECT_EQ(hint(editor), "Use arrow keys for one pixel, Shift + arrow for ten.");
    editor.setActive(std::nullopt);
    editor.setEdge(2);
    EXPECT_EQ(hint(editor), "Drag to move the object, or choose Add adjoining face.");

    // Nothing visible while projecting: only with the select tool.
    editor.select(std::nullopt);
    MapFile map = editor.map();
    for (Face& f : map.faces)
        f.visible = false;
    editor.setMap(map);
    // Confirms that hiding the faces left no layer to show, which is the condition the next hint
    // depends on.
    ASSERT_TRUE(editor.layers().empty());
    EXPECT_EQ(hint(editor),
              "No visible surfaces. Draw a surface or choose Grid \u2192 Full frame to check the projector.");
    editor.setTool(Tool::polygon);
    EXPECT_EQ(hint(editor), "Click around any shape. Press Return or click the first point to close it.");
}

TEST_F(Rules, ThePreviewFitsTheStageAndTheDotsStartAtTwelve) {
    // The stage is wider than 16:9, so the height of 400 sets the size: the width is about 711.1
    // and the left side 26 + (1000 − 711.1) / 2, about 170.4.
    EXPECT_EQ(aspectFit({26, 26, 1000, 400}, 16.0 / 9),
              (Box{26 + (1000 - 400 * 16.0 / 9) / 2, 26, 400 * 16.0 / 9, 400}));
    // Here the width is the limit: 400 / 2 = 200 high, centred at (1000 − 200) / 2 = 400.
    EXPECT_EQ(aspectFit({0, 0, 400, 1000}, 2), (Box{0, 400, 400, 200}));
    const auto grid = dots(100, 60);
    // Dots are 16 apart and run row by row. Across they stand at 12 to 92, six of them, and down
    // at 12, 28 and 44; 60 would lie on the edge and is left out, so 6 × 3 = 18.
    ASSERT_EQ(grid.size(), 18u);
    EXPECT_EQ(grid.front(), (Vec2{12, 12}));
    EXPECT_EQ(grid[5], (Vec2{92, 12}));
    EXPECT_EQ(grid.back(), (Vec2{92, 44}));
    // At a width of 12 the first dot would already lie on the edge, so there are none.
    EXPECT_TRUE(dots(12, 100).empty());
}

} // namespace
} // namespace velmo
