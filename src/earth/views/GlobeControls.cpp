/*
 * Builds the column of controls for one surface and keeps it in step with the editor and the earth
 * feed. The constructor creates the widgets once; after that refresh computes a new panel and only
 * changes texts, check marks, visibility and the slider. It runs on the editor's map and grid
 * signals and on the feed's notices. Edits go the other way, through the editor's update with the
 * surface's id. No pointer to the surface is kept: it is looked up by id each time.
 */
#include "earth/views/GlobeControls.h"

#include "document/Face.h"
#include "earth/EarthFeed.h"
#include "editor/Editor.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace velmo {

namespace {

// The colour comes from a palette role, so these secondary texts follow the theme.
QLabel* caption(QWidget* parent, qreal scale = 0.9) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet("color: rgba(255, 255, 255, 24);");
    return line;
}

} // namespace

GlobeControls::GlobeControls(Editor& editor, EarthFeed& feed, Uuid face, QWidget* parent)
    : QWidget(parent), editor_(editor), feed_(feed), face_(face) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Places a finished row and hands it back for storing. The order of these calls and of the
    // addWidget calls is the order on screen.
    const auto addRow = [&](Row r) {
        auto* line = new QHBoxLayout;
        line->addWidget(r.toggle);
        line->addStretch(1);
        line->addWidget(r.status);
        column->addLayout(line);
        return r;
    };
    clouds_ = addRow(row("Satellite clouds", EarthLayer::weather));
    report_ = caption(this);
    column->addWidget(report_);
    opacityLine_ = new QWidget(this);
    auto* opacityRow = new QHBoxLayout(opacityLine_);
    opacityRow->setContentsMargins(0, 0, 0, 0);
    opacityRow->addWidget(new QLabel("Cloud opacity", opacityLine_));
    opacityRow->addStretch(1);
    opacityText_ = new QLabel(opacityLine_);
    opacityText_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    opacityText_->setForegroundRole(QPalette::PlaceholderText);
    opacityRow->addWidget(opacityText_);
    column->addWidget(opacityLine_);
    opacity_ = new QSlider(Qt::Horizontal, this);
    opacity_->setRange(0, 100);
    opacity_->setAccessibleName("Cloud opacity");
    column->addWidget(opacity_);
    cloudsDivider_ = divider(this);
    column->addWidget(cloudsDivider_);
    storms_ = addRow(row("Storms", EarthLayer::storms));
    lightning_ = caption(this);
    column->addWidget(lightning_);
    fires_ = addRow(row("Fires", EarthLayer::fires));
    attribution_ = caption(this, 0.8);
    attribution_->setText(GlobePanel::attribution);
    column->addWidget(attribution_);
    column->addWidget(divider(this));

    // A whole drag is one undo step; a step already open is kept.
    connect(opacity_, &QSlider::sliderPressed, this, [this] { editor_.begin(); });
    connect(opacity_, &QSlider::sliderReleased, this, [this] { editor_.end(); });
    // Keyboard and wheel changes arrive here without a press or release, so they run outside the
    // begin and end pair.
    connect(opacity_, &QSlider::valueChanged, this, [this](int steps) {
        const float value = float(steps) / 100;
        const Face* f = editor_.face(face_);
        // Steps are 0.01 apart, so a real move passes the tolerance, while a value that differs
        // only by float rounding makes no edit.
        if (f && std::abs(f->cloudOpacity.value_or(Face::defaultCloudOpacity) - value) > 1e-4f)
            editor_.update(face_, [value](Face& face) { face.cloudOpacity = value; });
    });
    connect(&editor_, &Editor::mapChanged, this, &GlobeControls::refresh);
    connect(&editor_, &Editor::gridChanged, this, &GlobeControls::refresh);
    // The handle is held in watch_ and so is let go with the widget.
    watch_ = feed_.observe([this] { refresh(); });
    refresh();
}

GlobeControls::Row GlobeControls::row(const char* title, EarthLayer layer) {
    Row r{new QCheckBox(title, this), caption(this)};
    // Uses clicked rather than toggled because setChecked in showRow emits only the latter; a
    // refresh therefore never writes to the document.
    connect(r.toggle, &QCheckBox::clicked, this, [this, layer](bool on) {
        editor_.update(face_, [layer, on](Face& f) { GlobePanel::setLayer(f, layer, on); });
    });
    return r;
}

void GlobeControls::showRow(Row& row, const GlobePanel::Row& state) {
    row.toggle->setChecked(state.on);
    row.status->setVisible(state.status.has_value());
    row.status->setText(QString::fromStdString(state.status.value_or("")));
}

void GlobeControls::refresh() {
    const Face* face = editor_.face(face_);
    // Once the surface is gone the controls keep their last state.
    if (!face) return;
    const auto p =
        GlobePanel::panel(*face, editor_.grid() != GridMode::off, feed_.status(), feed_.cloudReport());
    showRow(clouds_, p.clouds);
    showRow(storms_, p.storms);
    showRow(fires_, p.fires);
    report_->setVisible(p.cloudReport.has_value());
    report_->setText(QString::fromStdString(p.cloudReport.value_or("")));
    for (QWidget* w : {opacityLine_, static_cast<QWidget*>(opacity_), static_cast<QWidget*>(cloudsDivider_),
                       static_cast<QWidget*>(attribution_)})
        w->setVisible(p.cloudsShown);
    opacityText_->setText(QString::fromStdString(p.opacityText));
    // While the handle is held down its position leads, and setting it from the document would
    // pull against the drag.
    if (!opacity_->isSliderDown()) {
        // Without the blocker a refresh could edit the document: a stored 0.333 sets the slider to
        // 33, which would be written back as 0.33.
        const QSignalBlocker quiet(opacity_);
        opacity_->setValue(int(std::lround(p.opacity * 100)));
    }
    lightning_->setVisible(p.lightning.has_value());
    lightning_->setText(QString::fromStdString(p.lightning.value_or("")));
}

} // namespace velmo
