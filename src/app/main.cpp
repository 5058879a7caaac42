#include "app/views/Palette.h"
#include "app/views/Workspace.h"
#include "editor/Editor.h"
#include "render/views/DesktopOutput.h"
#include "render/views/RendererContext.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// The one fatal failure: the program cannot draw at all.
int rendererFailed(const velmo::RendererError& failure) {
    QMessageBox alert(QMessageBox::Critical, QStringLiteral("Velmo"),
                      QStringLiteral("Velmo couldn't prepare the OpenGL renderer."), QMessageBox::Ok);
    alert.setDetailedText(QString::fromStdString(failure.what()));
    alert.exec();
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QSurfaceFormat::setDefaultFormat(velmo::RendererContext::format());
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmo"));
    velmo::applyTheme(app);

    std::unique_ptr<velmo::RendererContext> gpu;
    try {
        gpu = velmo::RendererContext::create();
    } catch (const velmo::RendererError& failure) {
        return rendererFailed(failure);
    }

    velmo::DesktopOutput output(*gpu);
    velmo::Editor editor(&gpu->renderer(), [&gpu] { return gpu->makeCurrent(); });
    velmo::Workspace window(editor, *gpu);
    output.attach(editor, &window);
    editor.attachOutput(&output);
    window.show();
    editor.loadThumbnails();
    const int status = QApplication::exec();
    editor.stopOutput();
    return status;
}
