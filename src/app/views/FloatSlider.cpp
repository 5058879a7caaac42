#include "app/views/FloatSlider.h"

#include "editor/Editor.h"

#include <QSignalBlocker>

namespace velmo {

FloatSlider::FloatSlider(Editor& editor, inspector::SliderScale scale, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), scale_(scale) {
    setRange(0, scale_.positions());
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
    connect(this, &QSlider::valueChanged, this,
            [this](int position) { emit edited(scale_.value(position)); });
}

void FloatSlider::setDocumentValue(double value) {
    const int position = scale_.position(value);
    if (position == QSlider::value()) return;
    const QSignalBlocker quiet(this);
    setValue(position);
}

} // namespace velmo
