#pragma once
// A stage with its editing overlay on top: the preview in the main window, or the whole
// content of the projector window.

#include <QWidget>

namespace velmo {

class Editor;
class RendererContext;
class StageView;

class SurfaceView : public QWidget {
    Q_OBJECT
public:
    SurfaceView(Editor& editor, RendererContext& gpu, bool output, QWidget* parent = nullptr);

    StageView& stage() { return *stage_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    StageView* stage_;
    QWidget* overlay_; // the editing guides, over the stage at the view's full size
};

} // namespace velmo
