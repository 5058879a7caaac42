/*
 * Checks decideKey, which turns a key press and the state of the editor into a decision, without a
 * window or real key events. A decision holds an action, a nudge offset and whether the key is
 * consumed; a key that is not consumed goes on to the focused control or the menus. The first test
 * runs a table of presses and contexts through it, and the second shows that a text field or
 * another window takes precedence over the editor's keys.
 */
#include "app/Keys.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

KeyPress pressOf(Key key, bool shift = false, bool command = false, bool repeat = false) {
    return {key, shift, command, repeat};
}

// The draft flag says that points of an unfinished shape are already placed, which changes what
// Delete does.
KeyContext tool(Tool t, bool draft = false) {
    KeyContext c;
    c.tool = t;
    c.draft = draft;
    return c;
}

TEST(Keys, DecidesEveryKeyOfTheEditorWindow) {
    KeyContext projecting;
    projecting.projecting = true;
    KeyContext playing;
    playing.playing = true;
    const KeyDecision passOn;
    // Consumed with KeyAction::none means that the key is swallowed without effect. A held Space
    // needs this, or its repeats would switch the blackout on and off.
    auto consumed = [](KeyAction action, Vec2 offset = {}) { return KeyDecision{action, offset, true}; };

    struct Case {
        const char* what;
        KeyPress press;
        KeyContext context;
        KeyDecision decision;
    };
    // Offsets count y downwards, so Up is {0, -1}, and Shift makes a nudge ten times as long. With
    // Ctrl held, the arrows and Delete pass on.
    const Case cases[] = {
        {"Return finishes a shape", pressOf(Key::enter), tool(Tool::polygon),
         consumed(KeyAction::finishPath)},
        {"Return finishes a cut-out", pressOf(Key::enter), tool(Tool::mask), consumed(KeyAction::finishPath)},
        {"Return with the draw tool goes on", pressOf(Key::enter), tool(Tool::draw), passOn},
        {"Return with the select tool goes on", pressOf(Key::enter), tool(Tool::select), passOn},
        {"Space while projecting", pressOf(Key::space), projecting, consumed(KeyAction::toggleBlackout)},
        {"Space held while projecting", pressOf(Key::space, false, false, true), projecting,
         consumed(KeyAction::none)},
        {"Space without output reaches the focused control", pressOf(Key::space), {}, passOn},
        {"Delete removes the surface", pressOf(Key::erase), tool(Tool::select), consumed(KeyAction::remove)},
        {"Delete drops the last point", pressOf(Key::erase), tool(Tool::polygon, true),
         consumed(KeyAction::dropDraftPoint)},
        {"Delete with no point placed", pressOf(Key::erase), tool(Tool::draw), consumed(KeyAction::none)},
        {"Delete while playing", pressOf(Key::erase), playing, passOn},
        {"Escape", pressOf(Key::escape), tool(Tool::polygon, true), consumed(KeyAction::cancel)},
        {"Left", pressOf(Key::left), {}, consumed(KeyAction::nudge, {-1, 0})},
        {"Right", pressOf(Key::right), {}, consumed(KeyAction::nudge, {1, 0})},
        {"Down", pressOf(Key::down), {}, consumed(KeyAction::nudge, {0, 1})},
        {"Up", pressOf(Key::up), {}, consumed(KeyAction::nudge, {0, -1})},
        {"Shift Left", pressOf(Key::left, true), {}, consumed(KeyAction::nudge, {-10, 0})},
        {"Shift Up", pressOf(Key::up, true), {}, consumed(KeyAction::nudge, {0, -10})},
        {"Shift Delete", pressOf(Key::erase, true), {}, consumed(KeyAction::remove)},
        {"Ctrl Left goes to the menus", pressOf(Key::left, false, true), {}, passOn},
        {"Ctrl Delete", pressOf(Key::erase, false, true), {}, passOn},
        {"any other key", pressOf(Key::other), {}, passOn},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decideKey(c.press, c.context), c.decision) << c.what;
}

TEST(Keys, ATextFieldOrAnotherWindowKeepsItsKeys) {
    for (Key key :
         {Key::enter, Key::space, Key::erase, Key::escape, Key::left, Key::right, Key::up, Key::down}) {
        // Outside a text field, Return, Space and Delete would all act in this context: there is a
        // polygon to finish, an output to hide and a point to drop. Only the text field holds them
        // back.
        KeyContext typing = tool(Tool::polygon, true);
        typing.projecting = true;
        typing.textField = true;
        EXPECT_FALSE(decideKey(pressOf(key), typing).consumed);
        // The copy moves the cause from the text field to the window, so each condition is shown
        // to be enough alone.
        KeyContext elsewhere = typing;
        elsewhere.textField = false;
        elsewhere.editorWindow = false;
        EXPECT_FALSE(decideKey(pressOf(key), elsewhere).consumed);
    }
}

} // namespace
} // namespace velmo
