#pragma once
// The stage of the centre column: the stage colour, the dot grid, and the live preview at the
// canvas's proportions, inset 26 and outlined by a thin frame that takes no mouse input.

#include <QWidget>

namespace velmo {

class Editor;
class RendererContext;
class SurfaceView;

class Stage : public QWidget {
    Q_OBJECT
public:
    Stage(Editor& editor, RendererContext& gpu, QWidget* parent = nullptr);
    SurfaceView& preview() { return *preview_; }
    // Places the preview for the stage's size and the canvas's aspect.
    void layoutPreview();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Editor& editor_;
    SurfaceView* preview_;
    QWidget* frame_;
};

} // namespace velmo
