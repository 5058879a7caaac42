#pragma once
// The one editor window: the projector controls along the top, the stage with the live preview,
// and the hint line under it.

#include <QMainWindow>

class QLabel;
class QToolButton;

namespace velmo {

class Editor;
class RendererContext;
class SurfaceView;

class Workspace : public QMainWindow {
    Q_OBJECT
public:
    Workspace(Editor& editor, RendererContext& gpu, QWidget* parent = nullptr);

    SurfaceView& preview() { return *preview_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshControls();
    void refreshStatus();
    void layoutStage();
    bool eventFilter(QObject* watched, QEvent* event) override;

    Editor& editor_;
    QWidget* stage_;
    SurfaceView* preview_;
    QToolButton* displayMenu_;
    QToolButton* output_;
    QToolButton* blackout_;
    QLabel* hint_;
    QLabel* status_;
};

} // namespace velmo
