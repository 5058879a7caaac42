#include "app/views/Workspace.h"

#include "app/views/Palette.h"

#include <QWidget>

namespace velmo {

Workspace::Workspace(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Velmo"));
    setObjectName(QStringLiteral("editor"));
    resize(1360, 820);

    auto* stage = new QWidget(this);
    stage->setAutoFillBackground(true);
    QPalette p = stage->palette();
    p.setColor(QPalette::Window, toQColor(Color::stage));
    stage->setPalette(p);
    setCentralWidget(stage);
}

} // namespace velmo
