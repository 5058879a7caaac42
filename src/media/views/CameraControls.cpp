/*
 * Builds the camera panel, its framing dialog and the button that stops a running camera. Clicks
 * act on the camera, or on the face through the editor; refreshView(), run on the camera's changed
 * and the editor's mapChanged signals, sets the panel's controls from what MediaPanels::camera()
 * returns. refresh() first enumerates the devices, on each showing and on the find button. The
 * camera and the editor are held by reference and must outlive these widgets.
 */
#include "media/views/CameraControls.h"

#include "document/Face.h"
#include "editor/Editor.h"
#include "media/MediaPanels.h"
#include "media/views/PanelStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QSlider>
#include <QVBoxLayout>

namespace velmo {

FramingButton::FramingButton(ScanCamera& camera, QWidget* parent)
    : QPushButton(panel::icon("viewfinder"), "Camera framing", parent), camera_(camera) {
    setToolTip(MediaPanels::framingHelp);
    connect(this, &QPushButton::clicked, this, &FramingButton::openDialog);
}

// Reads the controls once, as the dialog opens, and gives each a slider whose moves go straight to
// the camera, so closing has nothing to confirm or take back. The range comes before the value,
// which a slider clamps to the range it has, and both come before the connection, so building the
// dialog sends nothing.
void FramingButton::openDialog() {
    QDialog dialog(this);
    dialog.setWindowTitle("Camera framing");
    auto* form = new QFormLayout(&dialog);
    for (const CameraControl& control : camera_.framingControls()) {
        auto* slider = new QSlider(Qt::Horizontal, &dialog);
        slider->setRange(control.minimum, control.maximum);
        slider->setSingleStep(control.step);
        slider->setValue(control.value);
        // The id is copied because slider moves arrive during exec(), when the loop variable is
        // gone.
        connect(slider, &QSlider::valueChanged, &dialog,
                [this, id = control.id](int value) { camera_.setFramingControl(id, value); });
        form->addRow(QString::fromStdString(control.name), slider);
    }
    dialog.exec();
}

VideoStatus::VideoStatus(ScanCamera& camera, QWidget* parent) : QToolButton(parent), camera_(camera) {
    setText("Stop camera");
    setIcon(panel::icon("video"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setStyleSheet("color: palette(highlight);");
    connect(this, &QToolButton::clicked, this, [this] { camera_.cancelCapture(); });
    connect(&camera_, &ScanCamera::changed, this, &VideoStatus::refresh);
    // The signal reports only later changes, so the state at construction is read here.
    refresh();
}

void VideoStatus::refresh() {
    setVisible(camera_.running());
}

CameraControls::CameraControls(Editor& editor, ScanCamera& camera, Uuid face, QWidget* parent)
    : QWidget(parent), editor_(editor), camera_(camera), face_(face) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    auto* pickerRow = new QHBoxLayout;
    picker_ = new QComboBox(this);
    picker_->setAccessibleName("Camera");
    find_ = new QToolButton(this);
    find_->setIcon(panel::icon("arrow.clockwise"));
    find_->setToolTip("Find cameras");
    pickerRow->addWidget(picker_, 1);
    pickerRow->addWidget(find_);
    column->addLayout(pickerRow);
    start_ = new QPushButton(this);
    panel::accent(start_, 7);
    column->addWidget(start_);
    framingButton_ = new FramingButton(camera_, this);
    column->addWidget(framingButton_);
    error_ = panel::message(this);
    column->addWidget(error_);
    framingChoice_ = panel::fillOrFit(this, column);
    mirror_ = new QCheckBox("Mirror", this);
    column->addWidget(mirror_);
    column->addWidget(panel::note(MediaPanels::cameraNote, this));
    column->addStretch(1);

    // activated comes only from the user's choice, so refreshView() can refill the picker and move
    // its index without changing id_ here.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        id_ = picker_->itemData(index).toString().toStdString();
        refreshView();
    });
    connect(find_, &QToolButton::clicked, this, &CameraControls::refresh);
    connect(start_, &QPushButton::clicked, this, &CameraControls::startOrStop);
    connect(framingChoice_, &QButtonGroup::idClicked, this,
            [this](int id) { editor_.update(face_, [fit = id == 1](Face& f) { f.fitVideo = fit; }); });
    connect(mirror_, &QCheckBox::clicked, this,
            [this](bool on) { editor_.update(face_, [on](Face& f) { f.mirror = on; }); });
    connect(&camera_, &ScanCamera::changed, this, &CameraControls::refreshView);
    connect(&editor_, &Editor::mapChanged, this, &CameraControls::refreshView);
    refreshView();
}

void CameraControls::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

// The device list is set before the id is worked out, because refreshed() is given that list.
void CameraControls::refresh() {
    camera_.installDeviceObserversIfNeeded();
    camera_.setDevices(camera_.enumerateDevices());
    id_ = MediaPanels::refreshed(camera_.desiredDeviceID(), camera_.devices());
    refreshView();
}

void CameraControls::startOrStop() {
    if (camera_.running()) return camera_.cancelCapture();
    camera_.start(id_);
    editor_.setGrid(GridMode::off);
    editor_.rebuild();
}

void CameraControls::refreshView() {
    const Face* face = editor_.face(face_);
    if (!face) return;
    std::vector<std::string> ids;
    for (const auto& d : camera_.devices())
        ids.push_back(d.id);
    // id_ is reconsidered only when the ids differ from the last ones seen: going from {a, b} to
    // {b} calls followed(), while a signal about anything else leaves the user's choice alone.
    if (ids != listed_) {
        listed_ = ids;
        id_ = MediaPanels::followed(id_, camera_.devices());
    }
    // A panel built while the camera runs asks too, since wasRunning_ starts false; a stop clears
    // framing_ without asking.
    if (camera_.running() != wasRunning_) { // asked of the device once a start or stop
        wasRunning_ = camera_.running();
        framing_ = wasRunning_ && !camera_.framingControls().empty();
    }
    const auto p =
        MediaPanels::camera(camera_.devices(), camera_.running(), camera_.error(), framing_, *face, id_);

    if (p.rows != rows_) { // rebuilt only when the list changes, never under an open list
        rows_ = p.rows;
        picker_->clear();
        for (const auto& row : p.rows)
            picker_->addItem(QString::fromStdString(row.name), QString::fromStdString(row.id));
    }
    // findData() gives −1 for an id not in the list, raised to 0 to show the first row. This stays
    // outside the rebuild because id_ can change while the rows do not.
    picker_->setCurrentIndex(std::max(0, picker_->findData(QString::fromStdString(id_))));
    picker_->setEnabled(p.pickerEnabled);
    start_->setText(QString::fromStdString(p.startLabel));
    start_->setIcon(panel::icon(p.startRunning ? "video.slash" : "video"));
    start_->setEnabled(p.startEnabled);
    framingButton_->setVisible(p.framingShown);
    error_->setVisible(p.error.has_value());
    error_->setText(QString::fromStdString(p.error.value_or("")));
    // Ids 0 and 1 are those fillOrFit() gives Fill and Fit. setChecked() emits no clicked signal,
    // so showing the face's values does not edit it again.
    framingChoice_->button(p.fit ? 1 : 0)->setChecked(true);
    mirror_->setChecked(p.mirror);
}

} // namespace velmo
