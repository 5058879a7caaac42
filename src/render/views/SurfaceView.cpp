#include "render/views/SurfaceView.h"

#include "editor/views/GuideView.h"
#include "render/views/StageView.h"

#include <QResizeEvent>

namespace velmo {

SurfaceView::SurfaceView(Editor& editor, RendererContext& gpu, bool output, QWidget* parent)
    : QWidget(parent), stage_(new StageView(editor, gpu, output, this)) {
    resize(640, 360);
    stage_->setGeometry(rect());
    setOverlay(new GuideView(editor, output));
}

void SurfaceView::setOverlay(QWidget* overlay) {
    overlay_ = overlay;
    if (!overlay_) return;
    overlay_->setParent(this);
    overlay_->setGeometry(rect());
    overlay_->raise();
    overlay_->show();
}

void SurfaceView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    stage_->setGeometry(rect());
    if (overlay_) overlay_->setGeometry(rect());
}

} // namespace velmo
