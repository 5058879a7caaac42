#include "app/views/Palette.h"
#include "app/views/Workspace.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmo"));
    velmo::applyTheme(app);

    velmo::Workspace window;
    window.show();
    return QApplication::exec();
}
