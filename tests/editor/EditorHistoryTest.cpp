// The undo history: what a step records, the bound of 100, the draft points, steps still open
// when undo is asked for, and the selection an undo leaves.

#include "editor/Editor.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

struct History : ::testing::Test {
    Editor editor{nullptr};

    Uuid faceID(std::size_t index) const { return editor.map().faces.at(index).id; }
    const std::string& name(std::size_t index = 0) const { return editor.map().faces.at(index).name; }
    // One recorded step: the first surface renamed.
    void rename(const std::string& to, std::size_t index = 0) {
        editor.update(faceID(index), [&](Face& f) { f.name = to; });
    }
    // Undoes (or redoes) until nothing is left; how many steps that took.
    int unwind(bool redo = false) {
        int steps = 0;
        while (redo ? editor.canRedo() : editor.canUndo()) {
            editor.undo(redo);
            ++steps;
        }
        return steps;
    }
};

TEST_F(History, KeepsTheLast100StepsAndForgetsTheFirstState) {
    rename("0");
    for (int i = 1; i <= 101; ++i)
        rename(std::to_string(i));
    EXPECT_EQ(unwind(), 100);
    EXPECT_EQ(name(), "1"); // "0", the state before the first of the 101 steps, is gone
    editor.undo(false);
    EXPECT_EQ(name(), "1");
    EXPECT_EQ(unwind(true), 100);
    EXPECT_EQ(name(), "101");
}

TEST_F(History, TheBoundHoldsAcrossUndoAndRedo) {
    for (int i = 1; i <= 120; ++i)
        rename(std::to_string(i));
    for (int i = 0; i < 5; ++i)
        editor.undo(false);
    EXPECT_EQ(name(), "115");
    for (int i = 0; i < 5; ++i)
        editor.undo(true);
    EXPECT_EQ(name(), "120");
    EXPECT_FALSE(editor.canRedo());
    for (int i = 0; i < 10; ++i)
        editor.undo(false);
    EXPECT_EQ(name(), "110");
    rename("a");
    rename("b");
    rename("c");
    EXPECT_FALSE(editor.canRedo()); // a new edit drops what could be redone

    // The 90 steps left of the first 120, then the three new ones: back to state 20, and forward.
    EXPECT_EQ(unwind(), 93);
    EXPECT_EQ(name(), "20");
    for (int i = 0; i < 90; ++i)
        editor.undo(true);
    EXPECT_EQ(name(), "110");
    editor.undo(true);
    EXPECT_EQ(name(), "a");
    EXPECT_EQ(unwind(true), 2);
    EXPECT_EQ(name(), "c");
}

TEST_F(History, AStepThatEndsUnchangedLeavesNoTraceAndKeepsRedo) {
    const MapFile start = editor.map();
    editor.begin();
    rename("moved");
    rename(start.faces[0].name); // dragged back to where it started
    editor.end();
    EXPECT_FALSE(editor.canUndo());
    editor.update(faceID(0), [](Face&) {});
    EXPECT_FALSE(editor.canUndo());

    rename("x");
    editor.undo(false);
    ASSERT_TRUE(editor.canRedo());
    editor.begin();
    editor.end();
    editor.update(faceID(0), [](Face&) {});
    EXPECT_TRUE(editor.canRedo());
    rename("y");
    EXPECT_FALSE(editor.canRedo());
}

TEST_F(History, UndoTakesBackDraftPointsBeforeAnyStep) {
    rename("edited");
    editor.setTool(Tool::polygon);
    editor.setDraft({{Uuid::make(), {0.1, 0.1}}, {Uuid::make(), {0.5, 0.1}}, {Uuid::make(), {0.3, 0.5}}});
    const auto draft = editor.draft();

    editor.undo(false);
    EXPECT_EQ(editor.draft(), std::vector<Pin>(draft.begin(), draft.begin() + 2));
    EXPECT_EQ(editor.tool(), Tool::polygon);
    EXPECT_EQ(name(), "edited");
    editor.undo(false);
    editor.undo(false);
    EXPECT_TRUE(editor.draft().empty());
    EXPECT_EQ(name(), "edited");
    EXPECT_TRUE(editor.canUndo());
    editor.undo(false);
    EXPECT_EQ(name(), "Top");
    EXPECT_FALSE(editor.canUndo());

    // Draft points alone make undo possible; redo skips them and returns to the select tool.
    editor.setTool(Tool::draw);
    editor.setDraft({{Uuid::make(), {0.1, 0.1}}});
    EXPECT_TRUE(editor.canUndo());
    editor.undo(true);
    EXPECT_EQ(name(), "edited");
    EXPECT_TRUE(editor.draft().empty());
    EXPECT_EQ(editor.tool(), Tool::select);
}

TEST_F(History, AStepOpenAtUndoIsRecordedAndThenUndone) {
    editor.begin(); // a slider held while the menu's Undo is chosen
    rename("sliding");
    editor.undo(false);
    EXPECT_FALSE(editor.stepOpen());
    EXPECT_EQ(name(), "Top");
    EXPECT_FALSE(editor.canUndo());
    editor.undo(true);
    EXPECT_EQ(name(), "sliding");
}

TEST_F(History, UndoAndRedoWaitWhileAPointerGestureHoldsTheStep) {
    rename("before the drag");
    editor.undo(false);
    editor.beginGesture();
    rename("dragging");
    editor.undo(false);
    editor.undo(true);
    EXPECT_EQ(name(), "dragging");
    EXPECT_TRUE(editor.stepOpen());
    EXPECT_TRUE(editor.canRedo());

    rename("dropped");
    editor.end();
    EXPECT_FALSE(editor.gesturing());
    EXPECT_FALSE(editor.canRedo());
    editor.undo(false);
    EXPECT_EQ(name(), "Top"); // the whole drag was one step
}

TEST_F(History, UndoKeepsTheSelectionWhenItSurvivesElseSelectsTheLastSurface) {
    const Uuid right = faceID(2);
    editor.select(faceID(1));
    rename("renamed", 1);
    editor.setTool(Tool::mask);
    editor.setMessage("Click inside the selected surface.");
    editor.undo(false);
    EXPECT_EQ(editor.selected(), faceID(1));
    EXPECT_EQ(editor.tool(), Tool::select);
    EXPECT_EQ(editor.message(), "");

    // Undoing the surface's creation: the last surface of what is restored.
    MapFile added = editor.map();
    added.faces.push_back(added.faces[0]);
    added.faces.back().id = Uuid::make();
    editor.begin();
    editor.setMap(added);
    editor.end();
    editor.select(added.faces.back().id);
    editor.undo(false);
    EXPECT_EQ(editor.selected(), right);

    // Nothing left to select.
    MapFile empty = editor.map();
    empty.faces.clear();
    empty.vertices.clear();
    editor.begin();
    editor.setMap(empty);
    editor.end();
    editor.undo(true); // nothing to redo
    editor.undo(false);
    EXPECT_EQ(editor.map().faces.size(), 3u);
    editor.undo(true);
    EXPECT_TRUE(editor.map().faces.empty());
    EXPECT_EQ(editor.selected(), std::nullopt);
}

TEST_F(History, UpdateOfAnUnknownSurfaceOpensNoStepAndDoesNotRebuild) {
    int rebuilds = 0;
    QObject::connect(&editor, &Editor::layersChanged, [&] { ++rebuilds; });
    bool called = false;
    editor.update(Uuid::make(), [&](Face&) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(rebuilds, 0);
    EXPECT_FALSE(editor.stepOpen());
    EXPECT_FALSE(editor.canUndo());

    // A known one rebuilds, and joins an open step instead of closing it.
    editor.begin();
    rename("a");
    rename("b");
    EXPECT_GT(rebuilds, 0);
    EXPECT_TRUE(editor.stepOpen());
    editor.end();
    editor.undo(false);
    EXPECT_EQ(name(), "Top");
}

} // namespace
} // namespace velmo
