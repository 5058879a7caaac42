#include "app/views/Workspace.h"

#include "app/views/Lifecycle.h"
#include "app/views/Palette.h"
#include "editor/Editor.h"
#include "render/views/SurfaceView.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace velmo {

namespace {

QString sizeLabel(double width, double height) {
    return QStringLiteral("%1 × %2").arg(std::lround(width)).arg(std::lround(height));
}

QColor orange() {
    return QColor(255, 159, 10);
}

} // namespace

Workspace::Workspace(Editor& editor, RendererContext& gpu, QWidget* parent)
    : QMainWindow(parent), editor_(editor) {
    setWindowTitle(QStringLiteral("Velmo"));
    setObjectName(QStringLiteral("editor"));
    resize(1360, 820);

    auto* header = new QToolBar(this);
    header->setMovable(false);
    header->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, header);
    auto* spacer = new QWidget(header);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    header->addWidget(spacer);

    displayMenu_ = new QToolButton(header);
    displayMenu_->setPopupMode(QToolButton::InstantPopup);
    displayMenu_->setIcon(QIcon::fromTheme(QStringLiteral("video-display")));
    displayMenu_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    displayMenu_->setMenu(new QMenu(displayMenu_));
    header->addWidget(displayMenu_);

    output_ = new QToolButton(header);
    output_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    output_->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; color: black; border-radius: 8px; padding: 6px 13px; }"
                       "QToolButton:disabled { background: rgba(255,255,255,0.08); color: gray; }")
            .arg(toQColor(Color::accent).name()));
    connect(output_, &QToolButton::clicked, this, [this] {
        if (editor_.projecting())
            editor_.stopOutput();
        else
            editor_.project();
    });
    header->addWidget(output_);

    blackout_ = new QToolButton(header);
    blackout_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    blackout_->setFixedSize(106, 32);
    blackout_->setToolTip(QStringLiteral("Hide or show the projection without disconnecting (Space)"));
    connect(blackout_, &QToolButton::clicked, this, [this] { editor_.setBlackout(!editor_.blackout()); });
    header->addWidget(blackout_);

    auto* centre = new QWidget(this);
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    stage_ = new QWidget(centre);
    stage_->setAutoFillBackground(true);
    QPalette stagePalette = stage_->palette();
    stagePalette.setColor(QPalette::Window, toQColor(Color::stage));
    stage_->setPalette(stagePalette);
    stage_->installEventFilter(this);
    preview_ = new SurfaceView(editor, gpu, false, stage_);
    column->addWidget(stage_, 1);

    auto* line = new QWidget(centre);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(14, 6, 14, 8);
    hint_ = new QLabel(line);
    QPalette hintPalette = hint_->palette();
    hintPalette.setColor(QPalette::WindowText, orange());
    hint_->setPalette(hintPalette);
    status_ = new QLabel(line);
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(hint_, 1);
    row->addWidget(status_);
    column->addWidget(line);
    setCentralWidget(centre);

    // The controls follow the output state; the hint line and status follow every edit and the
    // frame rate, which change far more often.
    for (auto changed : {&Editor::screensChanged, &Editor::targetChanged, &Editor::projectingChanged,
                         &Editor::blackoutChanged})
        connect(&editor_, changed, this, &Workspace::refreshControls);
    for (auto changed :
         {&Editor::projectingChanged, &Editor::blackoutChanged, &Editor::messageChanged, &Editor::fpsChanged})
        connect(&editor_, changed, this, &Workspace::refreshStatus);
    connect(&editor_, &Editor::mapChanged, this, [this] {
        layoutStage();
        refreshStatus();
    });
    refreshControls();
    refreshStatus();
}

void Workspace::refreshControls() {
    const Display* screen = editor_.screen();
    const bool projecting = editor_.projecting();

    displayMenu_->setText(screen ? QString::fromStdString(screen->name) : QStringLiteral("Preview only"));
    displayMenu_->setEnabled(!projecting);
    QMenu* menu = displayMenu_->menu();
    menu->clear();
    if (editor_.screens().empty())
        menu->addAction(QStringLiteral("Extend your desktop in Displays settings."))->setEnabled(false);
    for (const Display& display : editor_.screens()) {
        const PixelSize backing = display.backing();
        QAction* item = menu->addAction(QString::fromStdString(display.name) + QStringLiteral("   ") +
                                        sizeLabel(backing.width, backing.height));
        const std::uint32_t id = display.id;
        connect(item, &QAction::triggered, this, [this, id] { editor_.setTarget(id); });
    }

    output_->setEnabled(screen != nullptr);
    output_->setText(projecting ? QStringLiteral("Stop output") : QStringLiteral("Connect"));
    output_->setIcon(QIcon::fromTheme(projecting ? QStringLiteral("media-playback-stop")
                                                 : QStringLiteral("video-display")));
    output_->setToolTip(projecting ? QStringLiteral("Return the display to the desktop")
                                   : QStringLiteral("Project the current canvas immediately"));

    const bool hidden = projecting && editor_.blackout();
    blackout_->setEnabled(projecting);
    blackout_->setText(hidden ? QStringLiteral("Show") : QStringLiteral("Hide"));
    blackout_->setIcon(
        QIcon::fromTheme(hidden ? QStringLiteral("view-visible") : QStringLiteral("view-hidden")));
    blackout_->setStyleSheet(
        hidden ? QStringLiteral("QToolButton { background: rgba(255,159,10,0.22); border-radius: 8px; }")
               : QStringLiteral("QToolButton { background: rgba(255,255,255,0.075); border-radius: 8px; }"));
}

void Workspace::refreshStatus() {
    const bool projecting = editor_.projecting();
    hint_->setText(QString::fromStdString(editor_.message()));
    QString state =
        !projecting ? QStringLiteral("Preview only")
                    : (editor_.blackout() ? QStringLiteral("Output hidden") : QStringLiteral("Projecting"));
    QString text =
        state + QStringLiteral("   ") + sizeLabel(editor_.map().size.width, editor_.map().size.height);
    if (projecting) text += QStringLiteral("  ·  %1 fps").arg(editor_.fps());
    status_->setText(text);
}

void Workspace::layoutStage() {
    // The preview keeps the canvas's proportions, centred on the stage.
    const QRect area = stage_->rect().adjusted(16, 16, -16, -16);
    const double aspect = editor_.map().size.width / std::max(1.0, editor_.map().size.height);
    int width = area.width(), height = int(std::lround(width / aspect));
    if (height > area.height()) {
        height = area.height();
        width = int(std::lround(height * aspect));
    }
    preview_->setGeometry(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2,
                          std::max(width, 1), std::max(height, 1));
}

bool Workspace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == stage_ && event->type() == QEvent::Resize) layoutStage();
    return QMainWindow::eventFilter(watched, event);
}

void Workspace::closeEvent(QCloseEvent* event) {
    // Asked before anything closes: a kept document keeps the window and the running output.
    if (!shouldTerminate(editor_, this)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace velmo
