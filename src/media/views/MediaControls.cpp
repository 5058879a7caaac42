/*
 * Shows and edits the media of one face. Edits go to the face through the editor; refresh(), run
 * on the changed signals of the editor's map, the library and the current source, gets the values
 * to show from MediaPanels::media() and passes the playback part on to MediaTransport::show().
 * Restart acts on the source directly instead. The face is looked up by id at each use and no
 * pointer to it is kept, since it can disappear while the panel is open.
 */
#include "media/views/MediaControls.h"

#include "document/Face.h"
#include "editor/Editor.h"
#include "media/views/PanelStyle.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace velmo {
namespace {

int sliderSteps(float speed) {
    return int(std::lround(speed / MediaPanels::speedStep));
}

} // namespace

MediaTransport::MediaTransport(Editor& editor, Uuid face, QWidget* parent)
    : QWidget(parent), editor_(editor), face_(face) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    status_ = panel::message(this);
    column->addWidget(status_);
    controls_ = new QWidget(this);
    auto* rows = new QVBoxLayout(controls_);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    pause_ = new QPushButton(controls_);
    restart_ = new QPushButton(panel::icon("restart"), "Restart", controls_);
    for (auto* b : {pause_, restart_})
        b->setStyleSheet("color: palette(highlight);");
    buttons->addWidget(pause_);
    buttons->addStretch(1);
    buttons->addWidget(restart_);
    rows->addLayout(buttons);
    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(new QLabel("Speed", controls_));
    speed_ = new QSlider(Qt::Horizontal, controls_);
    // QSlider holds integers, so it counts steps of speedStep. The range is set before
    // valueChanged is connected, since fitting the value into it could otherwise write a rate to
    // the face.
    speed_->setRange(sliderSteps(MediaPanels::minimumSpeed), sliderSteps(MediaPanels::maximumSpeed));
    speedText_ = new QLabel(controls_);
    speedText_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    speedRow->addWidget(speed_, 1);
    speedRow->addWidget(speedText_);
    rows->addLayout(speedRow);
    column->addWidget(controls_);

    // The new value is fixed from paused_, the state last shown, so the click does what the
    // button's label said.
    connect(pause_, &QPushButton::clicked, this,
            [this] { editor_.update(face_, [paused = !paused_](Face& f) { f.mediaPaused = paused; }); });
    connect(restart_, &QPushButton::clicked, this, [this] {
        if (source_) source_->restart();
    });
    // A whole drag is one undo step.
    connect(speed_, &QSlider::sliderPressed, this, [this] { editor_.begin(); });
    connect(speed_, &QSlider::sliderReleased, this, [this] { editor_.end(); });
    // A rate within 1e-4 of the face's (1 when unset) is skipped, so that rounding makes no
    // needless edit. Keyboard steps come without sliderPressed, so they are updates outside
    // begin() and end().
    connect(speed_, &QSlider::valueChanged, this, [this](int steps) {
        const float rate = float(steps) * MediaPanels::speedStep;
        const Face* f = editor_.face(face_);
        if (f && std::abs(f->mediaRate.value_or(1) - rate) > 1e-4f)
            editor_.update(face_, [rate](Face& face) { face.mediaRate = rate; });
    });
}

// Sharing ownership of the source keeps it alive for Restart until the next call replaces it. For
// a kind other than loop the row is hidden and the function returns early, leaving pause and speed
// as they last were.
void MediaTransport::show(const MediaPanels::Transport& t, std::shared_ptr<MediaSource> source) {
    using T = MediaPanels::Transport;
    source_ = std::move(source);
    setVisible(t.kind != T::none);
    status_->setVisible(t.kind == T::loading || t.kind == T::failed);
    status_->setText(QString::fromStdString(t.text));
    status_->setStyleSheet(t.kind == T::failed ? "color: #ff9500;" : "color: palette(placeholder-text);");
    controls_->setVisible(t.kind == T::loop);
    if (t.kind != T::loop) return;
    paused_ = t.paused;
    pause_->setText(QString::fromStdString(t.pauseLabel));
    pause_->setIcon(panel::icon(t.paused ? "play" : "pause"));
    // A slider under the user's hand is not moved. Otherwise its signals are blocked, because the
    // rounded position would be written back to the face: with a step of 0.05, say, a rate of 1.02
    // sits at step 20 and would turn into 1.0.
    if (!speed_->isSliderDown()) {
        const QSignalBlocker quiet(speed_);
        speed_->setValue(sliderSteps(t.speed));
    }
    speedText_->setText(QString::fromStdString(t.speedText));
}

MediaControls::MediaControls(Editor& editor, MediaLibrary& library, Uuid face, QWidget* parent)
    : QWidget(parent), editor_(editor), library_(library), face_(face) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    name_ = new QLabel(this);
    QFont headline = name_->font();
    headline.setBold(true);
    name_->setFont(headline);
    column->addWidget(name_);
    choose_ = new QPushButton(panel::icon("photo"), QString(), this);
    panel::accent(choose_, 8);
    column->addWidget(choose_);
    transport_ = new MediaTransport(editor_, face_, this);
    column->addWidget(transport_);
    hidden_ = panel::note(MediaPanels::hiddenText, this);
    column->addWidget(hidden_);
    framing_ = panel::fillOrFit(this, column);
    mirror_ = new QCheckBox("Mirror", this);
    column->addWidget(mirror_);
    column->addWidget(panel::note(MediaPanels::mediaNote, this));
    remove_ = new QPushButton("Remove media", this);
    remove_->setFlat(true);
    remove_->setStyleSheet("color: palette(highlight);");
    column->addWidget(remove_);
    column->addStretch(1);

    connect(choose_, &QPushButton::clicked, this, &MediaControls::choose);
    // Neither idClicked nor clicked is emitted by setChecked(), so refresh() can set these buttons
    // without editing the face.
    connect(framing_, &QButtonGroup::idClicked, this,
            [this](int id) { editor_.update(face_, [fit = id == 1](Face& f) { f.mediaFit = fit; }); });
    connect(mirror_, &QCheckBox::clicked, this,
            [this](bool on) { editor_.update(face_, [on](Face& f) { f.mediaMirror = on; }); });
    connect(remove_, &QPushButton::clicked, this, [this] {
        editor_.update(face_, [](Face& f) {
            f.mediaPath.reset();
            f.media = false;
        });
    });
    connect(&library_, &MediaLibrary::changed, this, &MediaControls::refresh);
    connect(&editor_, &Editor::mapChanged, this, &MediaControls::refresh);
    refresh();
}

std::string MediaControls::chooseFile(QWidget* parent) {
    QStringList patterns;
    for (const auto& p : MediaPanels::chooserPatterns())
        patterns << QString::fromStdString(p);
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter("Movies and images (" + patterns.join(' ') + ")");
    dialog.setLabelText(QFileDialog::Accept, "Use media");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

void MediaControls::choose() {
    const std::string path = chooser_(this);
    if (path.empty()) return; // cancelled: nothing changes
    // Looked up only after the chooser returns: a modal dialog runs the event loop, in which the
    // face can be removed.
    const Face* face = editor_.face(face_);
    if (!face) return;
    const std::optional<std::string> previous = face->mediaPath;
    editor_.update(face_, [&](Face& f) {
        f.mediaPath = path;
        f.mediaPaused = false;
    });
    if (previous == path) { // the same file again: load it afresh, even after a failure
        library_.remove(face_);
        library_.sync(editor_.map().faces);
    }
    editor_.setGrid(GridMode::off);
    editor_.rebuild();
}

// Keeps one connection, to the source now shown, and returns early for the same source, as
// refresh() calls this every time. The weak pointer compares without keeping a source alive; an
// expired one locks to null and so counts as none.
void MediaControls::follow(const std::shared_ptr<MediaSource>& source) {
    if (followed_.lock() == source) return;
    disconnect(sourceChanged_);
    followed_ = source;
    if (source) sourceChanged_ = connect(source.get(), &MediaSource::changed, this, &MediaControls::refresh);
}

void MediaControls::refresh() {
    const Face* face = editor_.face(face_);
    if (!face) return;
    const auto found = library_.sources().find(face_);
    const std::shared_ptr<MediaSource> source = found == library_.sources().end() ? nullptr : found->second;
    follow(source);
    const auto p = MediaPanels::media(*face, source.get());
    fileName_ = QString::fromStdString(p.fileName.value_or(""));
    name_->setVisible(p.fileName.has_value());
    name_->setToolTip(QString::fromStdString(face->mediaPath.value_or("")));
    // Elided from the full name in fileName_, not from the label's shortened text. The floor of 40
    // pixels leaves room for part of the name while the label is very narrow; resizeEvent() fits
    // it to the actual width.
    name_->setText(name_->fontMetrics().elidedText(fileName_, Qt::ElideMiddle, std::max(40, name_->width())));
    choose_->setText(QString::fromStdString(p.chooseLabel));
    transport_->show(p.transport, source);
    hidden_->setVisible(p.hiddenNote);
    framing_->button(p.fit ? 1 : 0)->setChecked(true);
    mirror_->setChecked(p.mirror);
    remove_->setVisible(p.removeShown);
}

void MediaControls::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    name_->setText(name_->fontMetrics().elidedText(fileName_, Qt::ElideMiddle, name_->width()));
}

} // namespace velmo
