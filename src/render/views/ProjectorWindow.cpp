#include "render/views/ProjectorWindow.h"

#include "render/views/SurfaceView.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

namespace velmo {

ProjectorWindow::ProjectorWindow(Editor& editor, RendererContext& gpu)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      surface_(new SurfaceView(editor, gpu, true, this)) {
    setObjectName(QStringLiteral("projector"));
    setWindowTitle(QStringLiteral("Velmo Output"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The program ends with its editor window, whatever the output is doing.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setCursor(Qt::BlankCursor);
    surface_->setCursor(Qt::BlankCursor);
}

void ProjectorWindow::showOn(QScreen* screen) {
    if (!screen) return;
    winId(); // the native window, so that it can be placed on the screen before it shows
    windowHandle()->setScreen(screen);
    setGeometry(screen->geometry());
    showFullScreen();
    raise();
}

void ProjectorWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit closeRequested();
}

void ProjectorWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    surface_->setGeometry(rect());
}

} // namespace velmo
