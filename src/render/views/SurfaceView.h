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
    // Lays a widget over the picture, at the view's full size.
    void setOverlay(QWidget* overlay);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    StageView* stage_;
    QWidget* overlay_ = nullptr;
};

} // namespace velmo
