/*
 * Routes key presses to the editor ahead of the widgets, and decides whether the application may
 * quit. eventFilter watches the whole application, turns a press and the current state into plain
 * values through press and context, and hands both to decideKey; a consumed decision goes on to
 * perform, which changes the editor. connect has to run first, since without an editor the filter
 * leaves presses alone. shouldTerminate shares none of this state and works on the editor and
 * window it is given.
 */
#include "app/views/Lifecycle.h"

#include "editor/Editor.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace velmo {
namespace {

// A widget that keeps its keys while it has the focus: one that edits text.
bool editsText(const QWidget* widget) {
    if (!widget) return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)) return true;
    if (auto* box = qobject_cast<const QComboBox*>(widget)) return box->isEditable();
    if (auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
    if (auto* text = qobject_cast<const QPlainTextEdit*>(widget)) return !text->isReadOnly();
    return false;
}

// Return and keypad Enter fold into one value, as do Backspace and Delete, so the decision treats
// each pair alike; a code outside the list becomes other.
Key key(int code) {
    switch (code) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Key::enter;
    case Qt::Key_Space:
        return Key::space;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return Key::erase;
    case Qt::Key_Escape:
        return Key::escape;
    case Qt::Key_Left:
        return Key::left;
    case Qt::Key_Right:
        return Key::right;
    case Qt::Key_Up:
        return Key::up;
    case Qt::Key_Down:
        return Key::down;
    default:
        return Key::other;
    }
}

} // namespace

void Lifecycle::connect(Editor& editor, QWidget* window) {
    // editor_ is a QPointer, so this test passes again once the connected editor has been
    // destroyed.
    if (editor_) return;
    editor_ = &editor;
    window_ = window;
    qApp->installEventFilter(this);
}

KeyPress Lifecycle::press(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    return {key(event.key()), mods.testFlag(Qt::ShiftModifier),
            (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0, event.isAutoRepeat()};
}

// Needs a living editor: eventFilter tests editor_ before it calls this.
KeyContext Lifecycle::context() const {
    KeyContext facts;
    // False while a modal dialog or a popup is open, and also once the window is destroyed, since
    // window_ then reads null.
    facts.editorWindow = window_ && QApplication::activeWindow() == window_ &&
                         !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
    facts.textField = editsText(QApplication::focusWidget());
    facts.tool = editor_->tool();
    facts.projecting = editor_->projecting();
    facts.playing = editor_->playing();
    facts.draft = !editor_->draft().empty();
    return facts;
}

bool Lifecycle::eventFilter(QObject* watched, QEvent* event) {
    // A key press reaches the filter once for its widget and again for each parent it is passed
    // to; the decision is the same each time, and a consumed press goes no further.
    if (event->type() != QEvent::KeyPress || !editor_ || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    const KeyDecision decision = decideKey(press(*static_cast<QKeyEvent*>(event)), context());
    // Returning false lets the press travel on to the widget it was meant for.
    if (!decision.consumed) return false;
    perform(decision, *editor_);
    return true;
}

void perform(const KeyDecision& decision, Editor& editor) {
    switch (decision.action) {
    case KeyAction::none:
        return;
    case KeyAction::finishPath:
        editor.finishPath();
        return;
    case KeyAction::toggleBlackout:
        editor.setBlackout(!editor.blackout());
        return;
    case KeyAction::dropDraftPoint: {
        // Works on a copy and hands it back through setDraft. pop_back on an empty draft would be
        // undefined, hence the test.
        auto draft = editor.draft();
        if (!draft.empty()) draft.pop_back();
        editor.setDraft(std::move(draft));
        return;
    }
    case KeyAction::remove:
        editor.remove();
        return;
    case KeyAction::cancel:
        editor.setTool(Tool::select);
        editor.setEdge(std::nullopt);
        return;
    case KeyAction::nudge:
        editor.nudge(decision.offset);
        return;
    }
}

bool shouldTerminate(Editor& editor, QWidget* window) {
    // Nothing is stopped before this test, so a refused quit leaves output, camera and sound
    // running.
    if (!editor.canReplace()) {
        if (window) {
            window->raise();
            window->activateWindow();
        }
        return false;
    }
    editor.stopOutput();
    editor.feed().cancelCapture(std::nullopt);
    editor.audio().stopAndReset(std::nullopt);
    return true;
}

} // namespace velmo
