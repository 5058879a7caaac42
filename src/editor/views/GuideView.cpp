/*
 * Connects a Qt widget to a Guide: mouse events go in as view points with the Alt state, and the
 * guide's cursor and picture come out. The guide holds the gesture, while this view makes sure it
 * ends even when no release arrives, by sending focus loss, hiding, window deactivation and
 * button-less moves through lost().
 */
#include "editor/views/GuideView.h"

#include "editor/views/GuidePainter.h"

#include <QMouseEvent>
#include <QPainter>

namespace velmo {

namespace {

Vec2 position(const QMouseEvent* event) {
    return {event->position().x(), event->position().y()};
}

bool alt(const QMouseEvent* event) {
    return event->modifiers().testFlag(Qt::AltModifier);
}

} // namespace

GuideView::GuideView(Editor& editor, bool output, QWidget* parent) : QWidget(parent), guide_(editor, output) {
    setObjectName(output ? QStringLiteral("projectorGuide") : QStringLiteral("previewGuide"));
    // The painter clears the area to transparent itself, so Qt needn't fill a background first.
    setAttribute(Qt::WA_NoSystemBackground);
    if (output) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::BlankCursor);
    } else {
        // Without tracking, Qt sends moves only while a button is held, and hovering would go
        // unnoticed.
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
    }
    // Drawn again on every change it shows; update() folds a burst of them into one paint.
    for (auto changed :
         {&Editor::redrawRequested, &Editor::mapChanged, &Editor::selectedChanged, &Editor::activeChanged,
          &Editor::controlChanged, &Editor::edgeChanged, &Editor::toolChanged, &Editor::draftChanged})
        connect(&editor, changed, this, qOverload<>(&QWidget::update));
}

void GuideView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    GuidePainter(painter, guide_).draw(rect());
}

void GuideView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The guide converts between view points and normalised positions with this size, so it has to
    // follow each resize.
    guide_.resize({double(width()), double(height())});
}

void GuideView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Focus comes before the press, so the gesture starts in a view whose later focusOutEvent can
    // end it.
    setFocus(Qt::MouseFocusReason);
    guide_.mouseDown(position(event), alt(event));
    showCursor();
}

void GuideView::mouseMoveEvent(QMouseEvent* event) {
    // Decided by the button state, not by a remembered press: a move with just the right button
    // down counts as hovering.
    if (event->buttons().testFlag(Qt::LeftButton)) {
        guide_.mouseDragged(position(event), alt(event));
    } else {
        // The button went up where this view never heard of it.
        lost();
        guide_.mouseMoved(position(event), alt(event));
    }
    showCursor();
}

void GuideView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    guide_.mouseUp(position(event), alt(event));
    showCursor();
}

void GuideView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // No lost() here: Qt keeps sending moves to the pressed widget beyond its edges, so a drag may
    // leave the view and carry on.
    guide_.mouseExited();
    showCursor();
}

void GuideView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    lost();
}

void GuideView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The gesture is closed before the guide hears that the pointer has gone.
    lost();
    guide_.mouseExited();
}

void GuideView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Qt reports activation changes in both directions; just the loss ends a gesture.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) lost();
}

void GuideView::lost() {
    // Ordinary hover moves also come through here, so an idle guide has to be left alone.
    if (!guide_.busy()) return;
    guide_.cancel();
    showCursor();
}

void GuideView::showCursor() {
    // The projector's copy keeps the blank cursor set in the constructor.
    if (guide_.output()) return;
    switch (guide_.cursor()) {
    case Guide::Cursor::arrow:
        setCursor(Qt::ArrowCursor);
        break;
    case Guide::Cursor::openHand:
        setCursor(Qt::OpenHandCursor);
        break;
    case Guide::Cursor::closedHand:
        setCursor(Qt::ClosedHandCursor);
        break;
    }
}

} // namespace velmo
