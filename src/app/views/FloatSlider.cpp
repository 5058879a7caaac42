/*
 * Joins an integer QSlider to a fractional document value through a scale. The user's movement
 * goes out as the edited signal with the scaled value, and document values come in through
 * setDocumentValue without being echoed. A press and its release bracket the drag as one editor
 * step. A row adds a title and a value label above the slider.
 */
#include "app/views/FloatSlider.h"

#include "app/views/Palette.h"
#include "editor/Editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace velmo {

FloatSlider::FloatSlider(Editor& editor, inspector::SliderScale scale, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), scale_(scale) {
    setRange(0, scale_.positions());
    // Kept at 1 or more for short scales: 50 positions give steps of 1 and 5, while 360 give 3 and
    // 36.
    setSingleStep(std::max(1, scale_.positions() / 100));
    setPageStep(std::max(1, scale_.positions() / 10));
    // Only the step the press opened is closed at the release: one already open stays its owner's.
    connect(this, &QSlider::sliderPressed, this, [this, &editor] {
        opened_ = !editor.stepOpen();
        if (opened_) editor.begin();
    });
    connect(this, &QSlider::sliderReleased, this, [this, &editor] {
        if (opened_) editor.end();
        opened_ = false;
    });
    // Keyboard and wheel changes arrive here too, with no press or release around them.
    connect(this, &QSlider::valueChanged, this,
            [this](int position) { emit edited(scale_.value(position)); });
}

void FloatSlider::setDocumentValue(double value) {
    const int position = scale_.position(value);
    if (position == QSlider::value()) return;
    // Without the blocker, setValue would raise valueChanged and so edited, as if the user had
    // moved the slider.
    const QSignalBlocker quiet(this);
    setValue(position);
}

void SliderRow::show(bool on, double v, const std::string& text) {
    box->setVisible(on);
    // A hidden row keeps its old position and text until it is shown again.
    if (!on) return;
    slider->setDocumentValue(v);
    value->setText(QString::fromStdString(text));
}

SliderRow sliderRow(Editor& editor, const QString& title, inspector::SliderScale scale, const QString& name,
                    QWidget* parent, int spacing, bool fixedValue) {
    SliderRow row;
    // The parent owns the box, and the box owns the title and the slider, so the row must not be
    // used after the box is gone.
    row.box = new QWidget(parent);
    auto* v = new QVBoxLayout(row.box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(spacing);
    auto* h = new QHBoxLayout;
    row.title = new QLabel(title, row.box);
    row.value = valueLabel(row.box, fixedValue);
    h->addWidget(row.title);
    h->addStretch();
    h->addWidget(row.value);
    v->addLayout(h);
    row.slider = new FloatSlider(editor, scale, row.box);
    row.slider->setObjectName(name);
    row.slider->setAccessibleName(title);
    v->addWidget(row.slider);
    return row;
}

} // namespace velmo
