#pragma once
// The application's life around the editor window: the key monitor that gives the window's own
// keys to the editor before any widget sees them, and the way out, which asks about unsaved
// changes before anything closes.

#include "app/Keys.h"

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

namespace velmo {

class Editor;

class Lifecycle : public QObject {
    Q_OBJECT
public:
    explicit Lifecycle(QObject* parent = nullptr) : QObject(parent) {}

    // Connects once to the editor and its window: from here on the key monitor runs. A second
    // call changes nothing.
    void connect(Editor& editor, QWidget* window);

    // The facts of a key press as the monitor sees them.
    static KeyPress press(const QKeyEvent& event);
    KeyContext context() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<Editor> editor_;
    QPointer<QWidget> window_;
};

// Carries a key decision out on the editor.
void perform(const KeyDecision& decision, Editor& editor);

// The quit request: false when the user keeps the document (the window is raised and activated);
// otherwise the projector output, the live camera and the sound input stop, in that order, and
// the application may end.
bool shouldTerminate(Editor& editor, QWidget* window);

} // namespace velmo
