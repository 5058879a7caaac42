#pragma once
// The editor window's own keys (Return, Space, Delete, Escape and the arrows): what a key press
// does, decided from the facts of the press and the editor's state alone, so the whole rule is
// one table. The key monitor of the views turns a Qt key event into a KeyPress and carries the
// decision out.

#include "editor/Editor.h"

namespace velmo {

enum class Key { other, enter, space, erase, escape, left, right, up, down };

struct KeyPress {
    Key key = Key::other;
    bool shift = false;
    bool command = false; // Control, Alt or Meta: a shortcut, never one of ours
    bool repeat = false;  // an automatic repeat of a held key
};

// Where the press lands and what the editor is doing.
struct KeyContext {
    bool editorWindow = true; // the editor window is the active window and no modal one runs
    bool textField = false;   // the focused widget edits text
    Tool tool = Tool::select;
    bool projecting = false;
    bool playing = false;
    bool draft = false; // points of a drawing are placed
};

enum class KeyAction { none, finishPath, toggleBlackout, dropDraftPoint, remove, cancel, nudge };

struct KeyDecision {
    KeyAction action = KeyAction::none;
    Vec2 offset;           // of a nudge, in canvas pixels, y down
    bool consumed = false; // swallowed; otherwise the press goes on to the focused widget
    bool operator==(const KeyDecision&) const = default;
};

KeyDecision decideKey(const KeyPress& press, const KeyContext& context);

} // namespace velmo
