#include "app/views/Application.h"

#include "app/views/Palette.h"
#include "app/views/Workspace.h"
#include "editor/Editor.h"
#include "render/views/DesktopOutput.h"
#include "render/views/RendererContext.h"

#include <QApplication>
#include <QMessageBox>

namespace velmo {
namespace {

// The one fatal failure: the program cannot draw at all.
int rendererFailed(const RendererError& failure) {
    QMessageBox alert(QMessageBox::Critical, QStringLiteral("Velmo"),
                      QStringLiteral("Velmo couldn't prepare the OpenGL renderer."), QMessageBox::Ok);
    alert.setDetailedText(QString::fromStdString(failure.what()));
    alert.exec();
    return 1;
}

} // namespace

int runApplication(int& argc, char** argv) {
    QSurfaceFormat::setDefaultFormat(RendererContext::format());
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmo"));
    applyTheme(app);

    std::unique_ptr<RendererContext> gpu;
    try {
        gpu = RendererContext::create();
    } catch (const RendererError& failure) {
        return rendererFailed(failure);
    }

    DesktopOutput output(*gpu);
    Editor editor(
        &gpu->renderer(), [&gpu] { return gpu->makeCurrent(); }, &output);
    Workspace window(editor, *gpu);
    output.attach(editor, &window);
    window.show();
    editor.loadThumbnails();
    const int status = QApplication::exec();
    editor.stopOutput();
    return status;
}

} // namespace velmo
