/*
 * Builds the program in order of dependence and runs it: the Qt application, the GL context, the
 * projector output, the editor and its window, then the panels, menus and updates that use them.
 * The context, output, editor and window are locals, so they are torn down in reverse and the
 * context goes last of the four. If the renderer can't be created, the run ends before an editor
 * exists. Otherwise the event loop runs until the user quits, and projection is stopped before the
 * teardown begins.
 */
#include "app/views/Application.h"

#include "app/Commands.h"
#include "app/PackageKitUpdater.h"
#include "app/views/Inspector.h"
#include "app/views/Lifecycle.h"
#include "app/views/MaterialGridView.h"
#include "app/views/Menus.h"
#include "app/views/Palette.h"
#include "app/views/ParticleControlsView.h"
#include "app/views/Workspace.h"
#include "earth/views/GlobeControls.h"
#include "editor/Editor.h"
#include "editor/views/DocumentPanels.h"
#include "features/views/ExportPanels.h"
#include "render/views/DesktopOutput.h"
#include "render/views/RendererContext.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

namespace velmo {
namespace {

// The one fatal failure: the program cannot draw at all.
int rendererFailed(const RendererError& failure) {
    // Needs a live QApplication, as it shows a dialog; exec blocks until the user closes it.
    QMessageBox alert(QMessageBox::Critical, QStringLiteral("Velmo"),
                      QStringLiteral("Velmo couldn't prepare the OpenGL renderer."), QMessageBox::Ok);
    alert.setDetailedText(QString::fromStdString(failure.what()));
    alert.exec();
    return 1;
}

} // namespace

int runApplication(int& argc, char** argv) {
    // The default format and the sharing attribute must be set before the QApplication is
    // constructed, as Qt sets up its shared context there.
    QSurfaceFormat::setDefaultFormat(RendererContext::format());
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmo"));
    QApplication::setDesktopFileName(QStringLiteral("velmo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/velmo/icons/velmo.svg")));
    applyTheme(app);

    std::unique_ptr<RendererContext> gpu;
    try {
        gpu = RendererContext::create();
    } catch (const RendererError& failure) {
        return rendererFailed(failure);
    }

    DesktopOutput output(*gpu);
    // The callback holds gpu by reference, which stays valid because gpu is declared earlier and
    // so destroyed later.
    Editor editor(
        &gpu->renderer(), [&gpu] { return gpu->makeCurrent(); }, &output);
    Workspace window(editor, *gpu);
    auto* inspector = new Inspector(editor);
    // The panels are handed over as factories that build a widget for one surface when called;
    // only the globe's also needs the renderer.
    Inspector::Panels panels;
    panels.particles = [](Editor& e, const Uuid& id, QWidget* parent) -> QWidget* {
        return new ParticleControlsView(e, id, parent);
    };
    panels.materialGrid = [](Editor& e, const Uuid& id, QWidget* parent) -> QWidget* {
        return new MaterialGridView(e, id, parent);
    };
    panels.globe = [&gpu](Editor& e, const Uuid& id, QWidget* parent) -> QWidget* {
        return new GlobeControls(e, gpu->renderer().earth(), id, parent);
    };
    inspector->setPanels(std::move(panels));
    window.setInspector(inspector);
    DocumentPanels documents(&window);
    editor.attachDocuments(&documents);
    ExportPanels exports(&window);
    PackageKitUpdater updater;
    QObject::connect(&updater, &UpdateController::checked, &window, [&window](const QString& text) {
        QMessageBox::information(&window, QStringLiteral("Check for Updates"), text);
    });
    installMenus(*window.menuBar(), editor,
                 {&updater, &exports, [&gpu] { return gpu->makeCurrent(); }, &window});
    output.attach(editor, &window);
    window.show();

    Lifecycle lifecycle;
    // Once the window is up: the key monitor, the documents the desktop handed over (`velmo FILE`),
    // then the effect gallery's images.
    QTimer::singleShot(0, &window, [&] {
        lifecycle.connect(editor, &window);
        // Skips the program's own name.
        const QStringList files = QApplication::arguments().mid(1);
        for (const QString& file : files)
            openHandedOver(editor, std::filesystem::path(QFile::encodeName(file).toStdString()), documents);
        editor.loadThumbnails();
    });
    const int status = QApplication::exec();
    // Done here while the window, the output and the GL context still exist.
    editor.stopOutput();
    return status;
}

} // namespace velmo
