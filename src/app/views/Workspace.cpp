/*
 * Builds the main window once and then keeps its widgets in step with the editor. The header, the
 * surface column and the centre are made first, because the refresh methods write to widgets those
 * builders create. A click calls the editor and changes no widget itself; the editor's signals
 * then run the refresh methods that depend on what changed. Each refresh reads the editor's whole
 * current state, so the order and number of signals do not matter. Refreshes can come many times a
 * second during a drag, so style sheets and icons are set again just when they differ.
 */
#include "app/views/Workspace.h"

#include "app/Commands.h"
#include "app/WorkspaceRules.h"
#include "app/views/Lifecycle.h"
#include "app/views/Palette.h"
#include "app/views/Stage.h"
#include "app/views/SurfaceList.h"
#include "audio/views/SoundPanel.h"
#include "editor/Editor.h"
#include "media/views/CameraControls.h"
#include "render/views/SurfaceView.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace velmo {
namespace {

// Takes the colour parts of the palette's orange and replaces its alpha, so one colour serves for
// text at 1 and for a button's background at 0.22.
QColor orange(double alpha = 1) {
    return toQColor({Color::orange.r, Color::orange.g, Color::orange.b, alpha});
}
QColor secondary() {
    return QColor::fromRgbF(0.92f, 0.92f, 0.92f, 0.55f);
}
QString qt(const std::string& text) {
    return QString::fromStdString(text);
}
// Red, green and blue are written from 0 to 255 and alpha as a fraction, so the secondary colour
// comes out as roughly rgba(235,235,235,0.55).
QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// A plain button: only its label, never taking the keyboard focus from the stage.
QToolButton* button(QWidget* parent, const QString& text = {}, const QString& tip = {}) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    // Buttons that show just an icon override this after the call.
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(16, 16));
    return b;
}

// A label button's colours: `colour` for text, `background` behind it.
void paint(QToolButton* b, const QColor& colour, const QColor& background = Qt::transparent, int radius = 7,
           bool medium = false) {
    // Each arg call fills the lowest marker still open, so the calls must keep the order of the
    // numbers: both colours at once, then the radius, the weight and the hover colour. A
    // transparent background has nothing to lighten, so its hover is a faint white; others hover
    // in a lighter shade of themselves.
    const QString sheet =
        QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: %3px;"
                       " padding: 4px 8px; %4 }"
                       "QToolButton:hover { background: %5; }"
                       "QToolButton:disabled { color: rgba(235,235,235,0.3); }"
                       "QToolButton::menu-indicator { image: none; width: 0; }")
            .arg(css(colour), css(background))
            .arg(radius)
            .arg(medium ? QStringLiteral("font-weight: 500;") : QString())
            .arg(css(background.alpha() ? background.lighter(120) : QColor::fromRgbF(1, 1, 1, 0.06f)));
    // Refreshes run on every edit of a drag; a new style sheet re-polishes the button, so only a
    // real change sets one.
    if (b->styleSheet() != sheet) b->setStyleSheet(sheet);
}

// Sets an icon only when it differs, for the same reason.
void setIcon(QToolButton* b, const QIcon& icon) {
    // The key belongs to the icon's shared data, not to its picture. Copies of one icon have equal
    // keys, while two icons built separately differ even when they look the same and are set
    // again.
    if (b->icon().cacheKey() != icon.cacheKey()) b->setIcon(icon);
}

// A pixel size of 0 keeps the label's default size. The colour goes into the palette and not into
// a style sheet, so that refreshTools and refreshFooter can recolour a label without styling it
// again.
QLabel* text(QWidget* parent, const QString& words, const QColor& colour, int pixels = 0, bool bold = false) {
    auto* label = new QLabel(words, parent);
    QFont font = label->font();
    if (pixels) font.setPixelSize(pixels);
    if (bold) font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The header moves the window when pressed where no control is.
class Header : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Buttons accept their own presses, so what arrives here fell on the bare header or on a
        // child that ignored it, such as a plain label. The window handle is null until the native
        // window exists. The window system carries out the move itself.
        if (event->button() == Qt::LeftButton && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
        QWidget::mousePressEvent(event);
    }
};

} // namespace

Workspace::Workspace(Editor& editor, RendererContext& gpu, QWidget* parent)
    : QMainWindow(parent), editor_(editor) {
    setWindowTitle(QStringLiteral("Velmo"));
    setObjectName(QStringLiteral("editor"));
    setMinimumSize(1090, 668);
    resize(1360, 820);

    auto* content = new QWidget(this);
    content->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(divider(content, false));
    auto* columns = new QHBoxLayout;
    columns->setSpacing(0);
    columns->addWidget(makeSurfaceColumn());
    columns->addWidget(divider(content, true));
    // The centre has the one stretch factor in this row, so a wider window gives its extra width
    // to the stage.
    columns->addWidget(makeCentre(gpu), 1);
    columns->addWidget(divider(content, true));
    auto* inspector = new QWidget(content);
    // This column and the surface column are fixed at 268 and 206, together 474. At the minimum
    // width of 1090 the centre is left with 616, less the two dividers.
    inspector->setFixedWidth(268);
    inspectorColumn_ = new QVBoxLayout(inspector);
    inspectorColumn_->setContentsMargins(0, 0, 0, 0);
    QLabel* placeholder = text(inspector, QStringLiteral("Select a surface to edit its look."), secondary());
    placeholder->setAlignment(Qt::AlignCenter);
    // The placeholder is held like a real inspector, so the first call of setInspector removes it
    // in the same way.
    inspector_ = placeholder;
    inspectorColumn_->addWidget(inspector_);
    columns->addWidget(inspector);
    column->addLayout(columns, 1);
    setCentralWidget(content);

    // Everything follows the editor in place; the frame rate changes often and touches the footer
    // only.
    for (auto changed : {&Editor::screensChanged, &Editor::targetChanged, &Editor::projectingChanged})
        connect(&editor_, changed, this, &Workspace::refreshDisplays);
    for (auto changed : {&Editor::screensChanged, &Editor::targetChanged, &Editor::projectingChanged,
                         &Editor::blackoutChanged})
        connect(&editor_, changed, this, &Workspace::refreshOutput);
    for (auto changed : {&Editor::mapChanged, &Editor::savedChanged, &Editor::urlChanged})
        connect(&editor_, changed, this, &Workspace::refreshDocument);
    for (auto changed :
         {&Editor::mapChanged, &Editor::selectedChanged, &Editor::activeChanged, &Editor::controlChanged,
          &Editor::edgeChanged, &Editor::toolChanged, &Editor::draftChanged, &Editor::snappingChanged,
          &Editor::playingChanged, &Editor::gridChanged, &Editor::blackoutChanged, &Editor::projectingChanged,
          &Editor::messageChanged, &Editor::layersChanged, &Editor::historyChanged})
        connect(&editor_, changed, this, &Workspace::refreshTools);
    for (auto changed :
         {&Editor::mapChanged, &Editor::projectingChanged, &Editor::blackoutChanged, &Editor::fpsChanged})
        connect(&editor_, changed, this, &Workspace::refreshFooter);
    // Signals report changes only, so the first state has to be filled in by hand. The widgets
    // still have empty or default contents up to here.
    refreshDisplays();
    refreshOutput();
    refreshDocument();
    refreshTools();
    refreshFooter();
}

SurfaceView& Workspace::preview() {
    // Usable once the constructor has run, since makeCentre creates the stage. The stage is the
    // view's parent and owns it.
    return stage_->preview();
}

QWidget* Workspace::makeHeader() {
    auto* header = new Header(this);
    header->setFixedHeight(62);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(18, 0, 18, 0);
    row->setSpacing(14);

    const QPixmap mark(QStringLiteral(":/velmo/velmo-dark.svg"));
    auto* wordmark = new QLabel(header);
    wordmark->setAccessibleName(QStringLiteral("Velmo"));
    // The pixmap is null when the image cannot be loaded, and the name in bold text then takes its
    // place.
    if (mark.isNull()) {
        wordmark->setText(QStringLiteral("Velmo"));
        QFont font = wordmark->font();
        font.setPixelSize(20);
        font.setBold(true);
        wordmark->setFont(font);
    } else {
        // Scaled in device pixels and then marked with the ratio, so the logo stays sharp on dense
        // screens: at a ratio of 2 it is fitted into 202 by 52 pixels and still takes up at most
        // 101 by 26 in the layout.
        const qreal ratio = devicePixelRatioF();
        QPixmap scaled = mark.scaled(QSize(101, 26) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        wordmark->setPixmap(scaled);
    }
    row->addWidget(wordmark);
    row->addWidget(divider(header, true, 20));

    document_ = button(header);
    document_->setPopupMode(QToolButton::InstantPopup);
    document_->setLayoutDirection(Qt::RightToLeft); // the chevron after the title
    document_->setIcon(tintedIcon("go-down", secondary()));
    document_->setIconSize(QSize(12, 12));
    paint(document_, palette().color(QPalette::WindowText), Qt::transparent, 7, true);
    auto* documents = new QMenu(document_);
    // The window is the receiver of these connections, so they end with it and the captured
    // pointer cannot outlive it.
    documents->addAction(QStringLiteral("New Map"), this, [this] { newMap(editor_); });
    documents->addAction(QStringLiteral("Open…"), this, [this] { editor_.open(); });
    documents->addAction(QStringLiteral("Open Light Study"), this, [this] { openLightStudy(editor_); });
    documents->addAction(QStringLiteral("Open Particle Playground"), this,
                         [this] { openParticlePlayground(editor_); });
    documents->addSeparator();
    documents->addAction(QStringLiteral("Save"), this, [this] { editor_.save(false); });
    documents->addAction(QStringLiteral("Save As…"), this, [this] { editor_.save(true); });
    document_->setMenu(documents);
    row->addWidget(document_);
    row->addStretch(1);

    auto* camera = new VideoStatus(editor_.feed(), header);
    camera->setFocusPolicy(Qt::NoFocus);
    row->addWidget(camera);

    scan_ = button(header, QStringLiteral("Scan"), QStringLiteral("Find surfaces with a phone or camera"));
    scan_->setIcon(tintedIcon("document-scan", palette().color(QPalette::WindowText)));
    scan_->setFixedHeight(32);
    paint(scan_, palette().color(QPalette::WindowText), QColor::fromRgbF(1, 1, 1, 0.075f), 8, true);
    // Stays disabled until setScanSheet supplies something to open.
    scan_->setEnabled(false);
    connect(scan_, &QToolButton::clicked, this, [this] {
        if (scanSheet_) scanSheet_(this);
    });
    row->addWidget(scan_);
    row->addWidget(divider(header, true, 20));

    displayMenu_ = button(header);
    displayMenu_->setPopupMode(QToolButton::InstantPopup);
    displayMenu_->setIcon(tintedIcon("video-display", palette().color(QPalette::WindowText)));
    paint(displayMenu_, palette().color(QPalette::WindowText));
    // The menu starts empty and stays the same object; refreshDisplays clears and fills it
    // whenever the screens, the target or the output change.
    displayMenu_->setMenu(new QMenu(displayMenu_));
    row->addWidget(displayMenu_);

    output_ = button(header);
    output_->setFixedHeight(32);
    const QColor accent = toQColor(Color::accent);
    // This button has its own style with a solid background and black text, so refreshOutput tints
    // its icon black and does not pass it through paint.
    output_->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; color: black; border: none; border-radius: 8px;"
                       " padding: 0 13px; font-weight: 500; }"
                       "QToolButton:hover { background: %2; }"
                       "QToolButton:disabled { background: rgba(255,255,255,0.08);"
                       " color: rgba(235,235,235,0.35); }")
            .arg(accent.name(), accent.lighter(110).name()));
    connect(output_, &QToolButton::clicked, this, [this] {
        // The state is read at the time of the click, so one button both starts and stops the
        // output. Its label follows through projectingChanged.
        if (editor_.projecting())
            editor_.stopOutput();
        else
            editor_.project();
    });
    row->addWidget(output_);

    blackout_ = button(header, QStringLiteral("Hide"));
    // A fixed size, so the header does not shift when refreshOutput puts in another text.
    blackout_->setFixedSize(106, 32);
    connect(blackout_, &QToolButton::clicked, this, [this] { editor_.setBlackout(!editor_.blackout()); });
    row->addWidget(blackout_);
    return header;
}

QWidget* Workspace::makeSurfaceColumn() {
    auto* side = new QWidget(this);
    side->setFixedWidth(206);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* title = new QWidget(side);
    title->setFixedHeight(54);
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(16, 0, 12, 0);
    QLabel* heading =
        text(title, QStringLiteral("Surfaces"), palette().color(QPalette::WindowText), 14, true);
    row->addWidget(heading);
    row->addStretch(1);
    auto* add = button(title, {}, QStringLiteral("Add a surface"));
    add->setIcon(tintedIcon("list-add", palette().color(QPalette::WindowText)));
    add->setToolButtonStyle(Qt::ToolButtonIconOnly);
    add->setPopupMode(QToolButton::InstantPopup);
    paint(add, palette().color(QPalette::WindowText), Qt::transparent, 6);
    auto* adds = new QMenu(add);
    // The first two entries pick a drawing tool and leave the shape to be drawn on the stage; the
    // rest call the editor's own methods for adding a surface.
    adds->addAction(QStringLiteral("Four corners"), this, [this] { editor_.setTool(Tool::draw); });
    adds->addAction(QStringLiteral("Freeform shape"), this, [this] { editor_.setTool(Tool::polygon); });
    adds->addAction(QStringLiteral("Full frame"), this, [this] { editor_.addFullFrame(); });
    adds->addSeparator();
    adds->addAction(QStringLiteral("Globe"), this, [this] { editor_.addCurved(ProjectionModel::sphere); });
    adds->addAction(QStringLiteral("Cylinder"), this,
                    [this] { editor_.addCurved(ProjectionModel::cylinder); });
    add->setMenu(adds);
    row->addWidget(add);
    column->addWidget(title);

    list_ = new SurfaceList(editor_, side);
    column->addWidget(list_, 1);
    // The hint is a child of the list but in no layout, so it lies over the empty rows and is
    // placed by hand: 18 pixels in from both sides of the 206 wide column leaves 170. refreshTools
    // shows it while the map has no surfaces.
    empty_ = text(list_, QStringLiteral("Draw four corners to add your first surface."), secondary());
    empty_->setWordWrap(true);
    empty_->setGeometry(18, 8, 206 - 36, 40);

    column->addWidget(divider(side, false));
    column->addWidget(new SoundPanel(editor_, editor_.audio(), side));
    column->addWidget(divider(side, false));

    auto* status = new QWidget(side);
    auto* lines = new QVBoxLayout(status);
    lines->setContentsMargins(17, 17, 17, 17);
    lines->setSpacing(9);
    auto* first = new QHBoxLayout;
    statusDot_ = new QLabel(status);
    statusDot_->setFixedSize(7, 7);
    status_ = text(status, {}, secondary());
    // Takes the font that text() prepared and changes just the weight, so the label keeps its
    // size.
    QFont medium = status_->font();
    medium.setWeight(QFont::Medium);
    status_->setFont(medium);
    first->addWidget(statusDot_);
    first->addWidget(status_, 1);
    lines->addLayout(first);
    canvas_ = text(status, {}, secondary(), 11);
    QFont digits = canvas_->font();
    digits.setStyleHint(QFont::Monospace);
    digits.setFamily(QStringLiteral("monospace"));
    canvas_->setFont(digits);
    lines->addWidget(canvas_);
    column->addWidget(status);
    return side;
}

QWidget* Workspace::makeCentre(RendererContext& gpu) {
    auto* centre = new QWidget(this);
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QColor primary = palette().color(QPalette::WindowText);

    auto* top = new QWidget(centre);
    top->setFixedHeight(54);
    auto* bar = new QHBoxLayout(top);
    bar->setContentsMargins(20, 0, 20, 0);
    bar->setSpacing(14);
    undo_ = button(top, {}, QStringLiteral("Undo"));
    undo_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    undo_->setIcon(tintedIcon("edit-undo", primary));
    paint(undo_, primary);
    // The flag gives the direction: false steps back and true steps forward again.
    connect(undo_, &QToolButton::clicked, this, [this] { editor_.undo(false); });
    redo_ = button(top, {}, QStringLiteral("Redo"));
    redo_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    redo_->setIcon(tintedIcon("edit-redo", primary));
    paint(redo_, primary);
    connect(redo_, &QToolButton::clicked, this, [this] { editor_.undo(true); });
    bar->addWidget(undo_);
    bar->addWidget(redo_);
    bar->addStretch(1);

    auto* modes = new QWidget(top);
    modes->setObjectName(QStringLiteral("modes"));
    // The name in the selector limits the style to this box. A sheet also reaches the widgets
    // inside, so a rule without the name would put the dark background behind the two buttons as
    // well.
    modes->setStyleSheet(QStringLiteral("#modes { background: rgba(0,0,0,0.42); border-radius: 9px; }"));
    auto* pair = new QHBoxLayout(modes);
    pair->setContentsMargins(3, 3, 3, 3);
    pair->setSpacing(2);
    map_ = button(modes, QStringLiteral("Map"));
    play_ = button(modes, QStringLiteral("Play"));
    for (QToolButton* mode : {map_, play_}) {
        mode->setFixedSize(83, 28);
        pair->addWidget(mode);
    }
    // Map and Play are two values of one state, false and true. refreshTools compares the same
    // values with the editor's playing state to decide which button is lit.
    connect(map_, &QToolButton::clicked, this, [this] { editor_.show(false); });
    connect(play_, &QToolButton::clicked, this, [this] { editor_.show(true); });
    bar->addWidget(modes);
    bar->addStretch(1);

    grid_ = button(top, QStringLiteral("Grid"));
    grid_->setPopupMode(QToolButton::InstantPopup);
    grid_->setMenu(new QMenu(grid_));
    // Filled each time it opens, so the check mark shows the mode in force at that moment and no
    // refresh has to maintain it. Clearing the menu deletes the entries of the last opening.
    connect(grid_->menu(), &QMenu::aboutToShow, this, [this] {
        QMenu* menu = grid_->menu();
        menu->clear();
        for (GridMode mode : allGridModes) {
            QAction* item =
                menu->addAction(qt(std::string(label(mode))), this, [this, mode] { editor_.showGrid(mode); });
            if (mode == editor_.grid())
                item->setIcon(tintedIcon("checkmark", palette().color(QPalette::WindowText)));
        }
    });
    bar->addWidget(grid_);
    column->addWidget(top);
    column->addWidget(divider(centre, false));

    stage_ = new Stage(editor_, gpu, centre);
    column->addWidget(stage_, 1);
    column->addWidget(divider(centre, false));

    auto* toolRow = new QWidget(centre);
    toolRow->setFixedHeight(48);
    auto* tools = new QHBoxLayout(toolRow);
    tools->setContentsMargins(19, 0, 19, 0);
    tools->setSpacing(12);
    // One button for each entry of the table, kept in the same order, because refreshTools finds
    // the button of entry i at tools_[i].
    for (const ToolButton& entry : toolButtons) {
        QToolButton* b = button(toolRow, QString::fromLatin1(entry.title));
        const Tool tool = entry.tool;
        connect(b, &QToolButton::clicked, this, [this, tool] {
            editor_.setTool(tool);
            // Choosing a tool also leaves play mode, since refreshTools marks no tool as current
            // while the editor is playing.
            editor_.setPlaying(false);
        });
        tools->addWidget(b);
        tools_.push_back(b);
    }
    tools->addWidget(divider(toolRow, true, 16));
    snap_ =
        button(toolRow, QStringLiteral("Snap"), QStringLiteral("Merge nearby corners. Hold Alt to bypass."));
    // Flips the editor's setting and leaves the colour to refreshTools, so the button also follows
    // a change made elsewhere.
    connect(snap_, &QToolButton::clicked, this, [this] { editor_.setSnapping(!editor_.snapping()); });
    tools->addWidget(snap_);
    tools->addStretch(1);
    // These three sit behind the stretch at the right end of the row. Which of them are visible,
    // whether Finish is enabled and what the last one is called all come from toolRowEnd at each
    // refresh; the text given here is just a start value.
    adjoining_ = button(toolRow, QStringLiteral("Add adjoining face"));
    paint(adjoining_, toQColor(Color::accent));
    connect(adjoining_, &QToolButton::clicked, this, [this] { editor_.join(); });
    finish_ = button(toolRow, QStringLiteral("Finish"));
    paint(finish_, primary, QColor::fromRgbF(1, 1, 1, 0.075f));
    connect(finish_, &QToolButton::clicked, this, [this] { editor_.finishPath(); });
    done_ = button(toolRow, QStringLiteral("Cancel"));
    paint(done_, primary, QColor::fromRgbF(1, 1, 1, 0.075f));
    // Going back to the select tool is how the current drawing tool is left, whatever label the
    // button shows.
    connect(done_, &QToolButton::clicked, this, [this] { editor_.setTool(Tool::select); });
    for (QToolButton* b : {adjoining_, finish_, done_})
        tools->addWidget(b);
    column->addWidget(toolRow);

    auto* line = new QWidget(centre);
    line->setFixedHeight(36);
    line->setObjectName(QStringLiteral("hintLine"));
    line->setStyleSheet(QStringLiteral("#hintLine { background: rgba(0,0,0,0.18); }"));
    auto* hintRow = new QHBoxLayout(line);
    hintRow->setContentsMargins(19, 0, 19, 0);
    hint_ = text(line, {}, secondary(), 12);
    hint_->setWordWrap(true);
    // With the stretch the label gets the full width of the line, so a long hint wraps as late as
    // possible.
    hintRow->addWidget(hint_, 1);
    column->addWidget(line);
    return centre;
}

// Replaces what the right column shows; null leaves it empty. The column takes over the new widget
// as its child. Pass a fresh widget each time, because the one on show is scheduled for deletion
// even if the same pointer comes in again.
void Workspace::setInspector(QWidget* inspector) {
    // Deletion waits for the event loop, so this can be called from a handler of the old inspector
    // itself.
    if (inspector_) inspector_->deleteLater();
    inspector_ = inspector;
    if (inspector_) inspectorColumn_->addWidget(inspector_);
}

// The window hands itself to the function as the parent for the sheet. An empty function switches
// the Scan button off again.
void Workspace::setScanSheet(std::function<void(QWidget*)> present) {
    scanSheet_ = std::move(present);
    scan_->setEnabled(bool(scanSheet_));
}

void Workspace::refreshDisplays() {
    const Display* screen = editor_.screen();
    // The triangle is part of the text because paint hides the button's own menu indicator.
    // Without a chosen screen the label says that there is only a preview.
    displayMenu_->setText((screen ? qt(screen->name) : QStringLiteral("Preview only")) +
                          QStringLiteral("  \u25BE"));
    // The target cannot be switched from here while output is running.
    displayMenu_->setEnabled(!editor_.projecting());
    QMenu* menu = displayMenu_->menu();
    menu->clear();
    // With no screens to offer, the menu holds one disabled line that says what to do, so it does
    // not open empty.
    if (editor_.screens().empty())
        menu->addAction(QStringLiteral("Extend your desktop in the display settings."))->setEnabled(false);
    for (const Display& display : editor_.screens()) {
        // The entry keeps the identifier and not the display, since the list of screens may have
        // changed by the time it is chosen.
        const std::uint32_t id = display.id;
        menu->addAction(qt(displayLabel(display)), this, [this, id] { editor_.setTarget(id); });
    }
}

void Workspace::refreshOutput() {
    // The text, icon, tooltip and enabled state are worked out together from the editor, so the
    // button cannot show parts of two states.
    const ButtonState output = outputButton(editor_);
    output_->setText(qt(output.text));
    setIcon(output_, tintedIcon(output.icon.c_str(), Qt::black));
    output_->setToolTip(qt(output.tooltip));
    output_->setEnabled(output.enabled);

    const ButtonState blackout = blackoutButton(editor_);
    blackout_->setText(qt(blackout.text));
    blackout_->setToolTip(qt(blackout.tooltip));
    blackout_->setEnabled(blackout.enabled);
    const QColor primary = palette().color(QPalette::WindowText);
    setIcon(blackout_, tintedIcon(blackout.icon.c_str(), blackout.enabled ? primary : secondary()));
    // The highlight uses a translucent orange in place of the usual faint white. Since paint
    // compares the sheets, the button is styled again just when the highlight or a colour changes.
    paint(blackout_, primary, blackout.highlighted ? orange(0.22) : QColor::fromRgbF(1, 1, 1, 0.075f), 8,
          true);
}

void Workspace::refreshDocument() {
    document_->setText(qt(documentLabel(editor_)));
}

void Workspace::refreshTools() {
    const QColor accent = toQColor(Color::accent), primary = palette().color(QPalette::WindowText);
    undo_->setEnabled(editor_.canUndo());
    redo_->setEnabled(editor_.canRedo());
    for (QToolButton* mode : {map_, play_}) {
        // False stands for Map and true for Play. While the editor is not playing, Map compares
        // equal and is lit; while it plays, Play is.
        const bool value = mode == play_;
        const bool on = value == editor_.playing();
        QColor back = accent;
        back.setAlphaF(0.13f);
        paint(mode, on ? accent : secondary(), on ? back : Qt::transparent, 7, true);
        setIcon(mode,
                tintedIcon(value ? "media-playback-start" : "zoom-fit-best", on ? accent : secondary()));
    }
    const bool gridOn = editor_.grid() != GridMode::off;
    paint(grid_, gridOn ? accent : primary);
    setIcon(grid_, tintedIcon("view-grid", gridOn ? accent : primary));

    for (std::size_t i = 0; i < toolButtons.size(); ++i) {
        const ToolButton& entry = toolButtons[i];
        // While playing, no tool is lit, though the editor still remembers one.
        const bool current = entry.tool == editor_.tool() && !editor_.playing();
        // Asked again at each refresh, because what a tool needs can change with the map or the
        // selection.
        tools_[i]->setEnabled(toolEnabled(editor_, entry.tool));
        paint(tools_[i], current ? accent : primary);
        setIcon(tools_[i], tintedIcon(entry.icon, current ? accent : primary));
    }
    const QColor snapColour = editor_.snapping() ? accent : secondary();
    paint(snap_, snapColour);
    setIcon(snap_, tintedIcon("snap-nodes-cusp", snapColour));

    // One call decides the whole right end of the row, so the three buttons agree with each other.
    const ToolRowEnd end = toolRowEnd(editor_);
    adjoining_->setVisible(end.adjoining);
    finish_->setVisible(end.finish);
    finish_->setEnabled(end.finishable);
    done_->setVisible(end.done);
    done_->setText(qt(end.doneText));

    hint_->setText(qt(hint(editor_)));
    // A message from the editor turns the hint line orange; without one it goes back to the quiet
    // colour. The palette is replaced just when the colour differs, since this runs for each edit
    // of a drag.
    const QColor hintColour = editor_.message().empty() ? secondary() : orange();
    if (hint_->palette().color(QPalette::WindowText) != hintColour) {
        QPalette palette = hint_->palette();
        palette.setColor(QPalette::WindowText, hintColour);
        hint_->setPalette(palette);
    }
    empty_->setVisible(editor_.map().faces.empty());
}

void Workspace::refreshFooter() {
    // Runs at each change of the frame rate, so it is kept to three small labels. The dot and the
    // state text share one tone, which the footer's rules choose.
    const Footer f = footer(editor_);
    const QColor tone = f.tone == Footer::Tone::accent   ? toQColor(Color::accent)
                        : f.tone == Footer::Tone::orange ? orange()
                                                         : secondary();
    const QString dot = QStringLiteral("background: %1; border-radius: 3px;").arg(css(tone));
    // Setting a style sheet makes Qt style the widget again, so a new frame rate with an unchanged
    // tone leaves the dot alone.
    if (statusDot_->styleSheet() != dot) statusDot_->setStyleSheet(dot);
    status_->setText(qt(f.state));
    QPalette palette = status_->palette();
    palette.setColor(QPalette::WindowText, tone);
    status_->setPalette(palette);
    canvas_->setText(qt(f.size));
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
