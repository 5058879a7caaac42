/*
 * Checks the main window's menus by installing them on a real menu bar over an editor without a
 * renderer, with fakes for the file dialogs, the updater and the exports. The tests find an action
 * by its text, trigger it or press its shortcut, and then read the result from the editor or from
 * what the fakes recorded. Enabled states are read straight after each change of the editor or the
 * updater, so the menus have to follow those changes themselves.
 */
#include "app/views/Menus.h"

#include "app/UpdateController.h"
#include "editor/Editor.h"
#include "features/SurfaceExport.h"
#include "harness/FakeDesk.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace velmo {
namespace {

struct FakeUpdater : UpdateController {
    bool can = false;
    int checks = 0;
    bool canCheck() const override { return can; }
    void checkForUpdates() override { ++checks; }
    // The flag changes before the signal goes out, so a listener that calls canCheck() in response
    // already sees the new state.
    void set(bool on) {
        can = on;
        emit canCheckChanged(on);
    }
};

// Answers each request for a place to save as if the user had cancelled, so no picture is written.
// The suggested names are kept for the tests to compare.
struct NoExports : ExportHost {
    std::vector<std::string> asked;
    std::optional<std::filesystem::path> pngLocation(const std::string& name) override {
        asked.push_back(name);
        return std::nullopt;
    }
    void presentError(const std::string&) override {}
};

// The window comes last among the members and so is destroyed first, while the editor and the
// fakes that its menus refer to still exist.
struct Menus : ::testing::Test {
    Editor editor{nullptr};
    test::FakeDesk desk;
    FakeUpdater updater;
    NoExports exports;
    QMainWindow window;

    Menus() {
        editor.attachDocuments(&desk);
        installMenus(*window.menuBar(), editor, {&updater, &exports, {}, &window});
    }
    // Returns the first action with this exact text from any of the menus. Every entry of the menu
    // bar has to carry a menu, since its actions are read without a check.
    QAction* item(const QString& text) {
        for (QAction* menu : window.menuBar()->actions())
            for (QAction* action : menu->menu()->actions())
                if (action->text() == text) return action;
        // An unknown text marks the test as failed but still returns an inert action, so that the
        // caller's next call does not follow a null pointer.
        ADD_FAILURE() << text.toStdString();
        static QAction none;
        return &none;
    }
};

TEST_F(Menus, ListEveryCommandWithItsShortcutInMenuOrder) {
    struct Row {
        const char* menu;
        const char* text;
        const char* shortcut;
    };
    // A row with empty text and shortcut is a separator, so the grouping is checked along with the
    // commands.
    const Row rows[] = {
        {"&File", "New Map", "Ctrl+N"},
        {"&File", "Open…", "Ctrl+O"},
        {"&File", "Open Light Study", ""},
        {"&File", "Open Particle Playground", ""},
        {"&File", "", ""},
        {"&File", "Save", "Ctrl+S"},
        {"&File", "Save As…", "Ctrl+Shift+S"},
        {"&File", "", ""},
        {"&File", "Export Surface Mask…", ""},
        {"&File", "Export Effect Frame…", ""},
        {"&File", "", ""},
        {"&File", "Quit", "Ctrl+Q"},
        {"&Edit", "Undo", "Ctrl+Z"},
        {"&Edit", "Redo", "Ctrl+Shift+Z"},
        {"&Projection", "Draw Surface", "Ctrl+D"},
        {"&Projection", "Add Full Frame", "Ctrl+Shift+F"},
        {"&Projection", "Map / Play", "Ctrl+Return"},
        {"&Projection", "Hide Output", "Ctrl+B"},
        {"&Projection", "Stop Output", "Ctrl+."},
        {"&Help", "About Velmo", ""},
        {"&Help", "Check for Updates…", ""},
    };
    std::vector<std::array<std::string, 3>> shown, expected;
    for (QAction* menu : window.menuBar()->actions())
        for (QAction* action : menu->menu()->actions())
            shown.push_back({menu->text().toStdString(), action->text().toStdString(),
                             action->shortcut().toString().toStdString()});
    for (const Row& row : rows)
        expected.push_back({row.menu, row.text, row.shortcut});
    // Comparing the complete lists catches a missing, added or moved entry as well as a wrong
    // shortcut.
    EXPECT_EQ(shown, expected);
}

TEST_F(Menus, EnabledStatesFollowTheEditorAtOnce) {
    // At start: Light Study with its first surface selected, nothing to undo, no output.
    editor.select(editor.map().faces.at(0).id);
    EXPECT_TRUE(item("Export Surface Mask…")->isEnabled());
    EXPECT_TRUE(item("Export Effect Frame…")->isEnabled());
    EXPECT_FALSE(item("Undo")->isEnabled());
    EXPECT_FALSE(item("Redo")->isEnabled());
    EXPECT_FALSE(item("Hide Output")->isEnabled());
    // Stop Output can be chosen even when nothing is projected, unlike Hide Output.
    EXPECT_TRUE(item("Stop Output")->isEnabled());

    // A camera surface: the effect frame cannot be exported, the mask can.
    editor.update(editor.map().faces.at(0).id, [](Face& f) { f.camera = true; });
    EXPECT_TRUE(item("Export Surface Mask…")->isEnabled());
    EXPECT_FALSE(item("Export Effect Frame…")->isEnabled());
    EXPECT_TRUE(item("Undo")->isEnabled());
    // Both exports work on the selected surface, so without a selection even the mask has nothing
    // to export.
    editor.select(std::nullopt);
    EXPECT_FALSE(item("Export Surface Mask…")->isEnabled());

    // The camera edit is the only recorded step, since selecting adds none. One undo therefore
    // empties the history and fills redo.
    item("Undo")->trigger();
    EXPECT_FALSE(item("Undo")->isEnabled());
    EXPECT_TRUE(item("Redo")->isEnabled());

    // Placed drawing points can be undone before any step was recorded.
    editor.setDraft({Pin{Uuid::make(), {0.1, 0.1}}});
    EXPECT_TRUE(item("Undo")->isEnabled());

    // Hide Output: only while projecting and not yet hidden.
    editor.setProjecting(true);
    EXPECT_FALSE(item("Hide Output")->isEnabled()); // blacked out at start
    editor.setBlackout(false);
    EXPECT_TRUE(item("Hide Output")->isEnabled());
    item("Hide Output")->trigger();
    EXPECT_TRUE(editor.blackout());
    // Hiding only blacks the picture out; the output itself keeps running.
    EXPECT_TRUE(editor.projecting());
    EXPECT_FALSE(item("Hide Output")->isEnabled());
}

TEST_F(Menus, ADisabledCommandsShortcutDoesNothing) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Qt delivers window shortcuts only in the active window, so the key presses below would be
    // lost without this.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Projecting starts blacked out, which leaves Hide Output disabled. If Ctrl+B still acted as a
    // toggle, the blackout would be lifted.
    editor.setProjecting(true);
    QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(editor.blackout());
    // With the picture showing, the command is enabled and the same key now works. This proves
    // that the first press was refused, not lost.
    editor.setBlackout(false);
    QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(editor.blackout());
    EXPECT_TRUE(editor.projecting());
    QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(editor.tool(), Tool::draw);
    QTest::keyClick(&window, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_FALSE(editor.projecting());
}

TEST_F(Menus, CommandsCallTheirOperations) {
    item("Open Particle Playground")->trigger();
    EXPECT_EQ(editor.title(), "Particle Playground");
    item("Open Light Study")->trigger();
    EXPECT_EQ(editor.title(), "Light Study");
    item("New Map")->trigger();
    EXPECT_TRUE(editor.map().faces.empty());
    EXPECT_EQ(editor.title(), "Untitled");

    item("Add Full Frame")->trigger();
    ASSERT_EQ(editor.map().faces.size(), 1u);
    // The new surface is selected at once, so it can be edited without another click.
    EXPECT_EQ(editor.selected(), editor.map().faces[0].id);

    item("Draw Surface")->trigger();
    EXPECT_EQ(editor.tool(), Tool::draw);
    // Starting to play also puts the draw tool away, and the same command leads back to mapping.
    item("Map / Play")->trigger();
    EXPECT_TRUE(editor.playing());
    EXPECT_EQ(editor.tool(), Tool::select);
    item("Map / Play")->trigger();
    EXPECT_FALSE(editor.playing());

    // Save asks for a place for a document without a file; refusing keeps it unsaved.
    item("Save")->trigger();
    EXPECT_EQ(desk.proposed.size(), 1u);

    // The map is opened afresh and a surface selected, because the export is disabled without one.
    item("Open Light Study")->trigger();
    editor.select(editor.map().faces.at(0).id);
    item("Export Surface Mask…")->trigger();
    ASSERT_EQ(exports.asked.size(), 1u);
    // The name offered is the one built for the mask, which the false argument asks for.
    EXPECT_EQ(exports.asked[0], SurfaceExport::fileName(*editor.face(), false));
}

TEST_F(Menus, CheckForUpdatesFollowsTheController) {
    QAction* check = item("Check for Updates…");
    EXPECT_FALSE(check->isEnabled());
    // Triggering a disabled action does nothing in Qt, so the count stays at 0.
    check->trigger();
    EXPECT_EQ(updater.checks, 0);
    updater.set(true);
    EXPECT_TRUE(check->isEnabled());
    check->trigger();
    EXPECT_EQ(updater.checks, 1);
    updater.set(false);
    EXPECT_FALSE(check->isEnabled());
}

} // namespace
} // namespace velmo
