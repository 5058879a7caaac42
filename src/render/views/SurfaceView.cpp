/*
 * Keeps the rendered stage and the guide overlay as two children that both fill the widget, from
 * construction on and after each resize.
 */
#include "render/views/SurfaceView.h"

#include "editor/views/GuideView.h"
#include "render/views/StageView.h"

#include <QResizeEvent>

namespace velmo {

SurfaceView::SurfaceView(Editor& editor, RendererContext& gpu, bool output, QWidget* parent)
    : QWidget(parent), stage_(new StageView(editor, gpu, output, this)),
      overlay_(new GuideView(editor, output, this)) {
    resize(640, 360);
    stage_->setGeometry(rect());
    overlay_->setGeometry(rect());
    // Sibling widgets overlap here, so the guides must be topmost to show.
    overlay_->raise();
    overlay_->show();
}

void SurfaceView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    stage_->setGeometry(rect());
    overlay_->setGeometry(rect());
}

} // namespace velmo
