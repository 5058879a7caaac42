/*
 * Paints the stage's background and dot grid, and keeps two stacked children, the live preview and
 * its outline, on one rectangle. A resize of the stage and a change of the map both lead to
 * layoutPreview, which fits the canvas's aspect into the space inside the margin. The constructor
 * places neither child; the first resize event does.
 */
#include "app/views/Stage.h"

#include "app/WorkspaceRules.h"
#include "app/views/Palette.h"
#include "editor/Editor.h"
#include "render/views/SurfaceView.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace velmo {
namespace {

// The outline over the preview: drawn only, never hit.
class PreviewFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.16f), 1));
        // A one pixel pen is centred on its path, so the half pixel inset puts the line on whole
        // pixels: at width 100 it runs from 0.5 to 99.5 and fills columns 0 and 99.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

} // namespace

Stage::Stage(Editor& editor, RendererContext& gpu, QWidget* parent) : QWidget(parent), editor_(editor) {
    // Qt does not clear the widget before painting, so paintEvent has to fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    preview_ = new SurfaceView(editor, gpu, false, this);
    frame_ = new PreviewFrame(this);
    frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&editor_, &Editor::mapChanged, this, &Stage::layoutPreview);
}

void Stage::layoutPreview() {
    const Size size = editor_.map().size;
    // The margin counts on both sides, so a stage 800 wide leaves 748. The lower bound of 1 keeps
    // the area positive when the stage is smaller than its margins.
    const Box area{26, 26, std::max(1, width() - 52) * 1.0, std::max(1, height() - 52) * 1.0};
    const Box fit = aspectFit(area, size.width / std::max(1.0, size.height));
    const QRect box(int(std::lround(fit.x)), int(std::lround(fit.y)),
                    std::max(1, int(std::lround(fit.width))), std::max(1, int(std::lround(fit.height))));
    if (preview_->geometry() != box) preview_->setGeometry(box);
    frame_->setGeometry(box);
    frame_->raise();
}

void Stage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(Color::stage));
    QPainterPath grid;
    for (const Vec2& dot : dots(width(), height()))
        grid.addEllipse(QRectF(dot.x, dot.y, 1.4, 1.4));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(grid, QColor::fromRgbF(1, 1, 1, 0.13f));
}

void Stage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPreview();
}

} // namespace velmo
