/*
 * Connects the desktop's screens and the projector window to the editor. Changes to the screens,
 * and a move of the editor window to another screen, end in `screensChanged`, which queues a
 * display refresh on the editor. `attach` has to run before an output can open, since the
 * projector window is built from the editor it stores. At most one projector window is held at a
 * time.
 */
#include "render/views/DesktopOutput.h"

#include "editor/Editor.h"
#include "render/views/ProjectorWindow.h"
#include "render/views/Screen.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace velmo {

DesktopOutput::DesktopOutput(RendererContext& gpu, QObject* parent) : QObject(parent), gpu_(gpu) {
    auto* app = qGuiApp;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        screensChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &DesktopOutput::screensChanged);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &DesktopOutput::screensChanged);
    // Screens present at start send no `screenAdded`, so they are watched here.
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

DesktopOutput::~DesktopOutput() = default;

void DesktopOutput::attach(Editor& editor, QWidget* editorWindow) {
    editor_ = &editor;
    editorWindow_ = editorWindow;
    // Without an editor window there is no screen to follow, and `editorDisplay` then answers with
    // nothing.
    if (editorWindow) {
        editorWindow->winId(); // its native window, whose screen we follow, exists from here on
        connect(editorWindow->windowHandle(), &QWindow::screenChanged, this, &DesktopOutput::screensChanged);
    }
    // The editor window's screen is known now and is no candidate.
    editor.refreshDisplays();
}

void DesktopOutput::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &DesktopOutput::screensChanged);
    connect(screen, &QScreen::refreshRateChanged, this, &DesktopOutput::screensChanged);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, &DesktopOutput::screensChanged);
}

void DesktopOutput::screensChanged() {
    // Screen signals arrive while Qt is still updating its list; look once it has settled.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The pointer is tested when the queued call runs, as screens can change before
            // `attach`. A burst of signals queues one refresh for each.
            if (editor_) editor_->refreshDisplays();
        },
        Qt::QueuedConnection);
}

std::vector<Display> DesktopOutput::displays() {
    return Screen::all();
}

std::optional<std::uint32_t> DesktopOutput::editorDisplay() {
    if (!editorWindow_ || !editorWindow_->screen()) return std::nullopt;
    // The same numbering as in `displays`, so the two can be compared.
    return Screen::displayID(editorWindow_->screen());
}

std::uint32_t DesktopOutput::mainDisplay() {
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? Screen::displayID(primary) : 0;
}

bool DesktopOutput::askFit(const Display& display) {
    QMessageBox question(editorWindow_);
    question.setIcon(QMessageBox::Question);
    question.setText(QStringLiteral("Fit the map to %1?").arg(QString::fromStdString(display.name)));
    question.setInformativeText(
        QStringLiteral("The output resolution has changed. Check the alignment before going live."));
    QPushButton* fit = question.addButton(QStringLiteral("Fit to display"), QMessageBox::AcceptRole);
    question.addButton(QMessageBox::Cancel);
    question.setDefaultButton(fit);
    // Blocks in a nested event loop, so queued display refreshes can run while the question is
    // open.
    question.exec();
    // Cancel, Escape or closing the box all count as no.
    return question.clickedButton() == fit;
}

// Looks the display up again by number, as its screen may have gone since it was listed. On false
// nothing has changed, and a window already open stays.
bool DesktopOutput::openOutput(const Display& display) {
    QScreen* screen = Screen::find(display.id);
    if (!editor_ || !screen) return false;
    window_ = std::make_unique<ProjectorWindow>(*editor_, gpu_);
    // Closed from outside (the window manager's close, Alt+F4): the output stops, after the
    // window's own event has ended.
    connect(
        window_.get(), &ProjectorWindow::closeRequested, this,
        [this] {
            // This runs later from the event loop, when the output may already have stopped, so
            // the state is asked again.
            if (editor_ && editor_->projecting()) editor_->stopOutput();
        },
        Qt::QueuedConnection);
    window_->showOn(screen);
    // The keyboard stays with the editor.
    if (editorWindow_) editorWindow_->activateWindow();
    return true;
}

void DesktopOutput::closeOutput() {
    if (!window_) return;
    // With no window open this is never reached, so closing twice does no harm.
    window_->hide();
    window_.reset();
}

std::optional<DisplayRect> DesktopOutput::outputFrame() {
    // A hidden or minimised window shows nothing on the display.
    if (!window_ || !window_->isVisible() || window_->isMinimized()) return std::nullopt;
    // Qt's desktop coordinates, the same ones `Screen::describe` uses for a display's frame.
    const QRect g = window_->geometry();
    return DisplayRect{double(g.x()), double(g.y()), double(g.width()), double(g.height())};
}

} // namespace velmo
