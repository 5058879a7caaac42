#pragma once
// The projector output: a frameless, opaque window above all others, full screen on the chosen
// display, with the mouse cursor hidden.

#include <QWidget>

class QScreen;

namespace velmo {

class Editor;
class RendererContext;
class SurfaceView;

class ProjectorWindow : public QWidget {
    Q_OBJECT
public:
    ProjectorWindow(Editor& editor, RendererContext& gpu);

    SurfaceView& surface() { return *surface_; }
    // Covers the screen and comes to the front.
    void showOn(QScreen* screen);

signals:
    // The window manager (or the user through it) asked the window to close. The window stays
    // open: its owner closes it by stopping the output.
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    SurfaceView* surface_;
};

} // namespace velmo
