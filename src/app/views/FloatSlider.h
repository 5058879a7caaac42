#pragma once
// A slider over a closed range of floats, on QSlider's integer positions scaled to the row's step.
// A drag is one undo step of the editor: opened at the press, every value in between through
// `edited`, closed at the release. A value set from the document moves the knob and emits nothing.

#include "app/InspectorRules.h"

#include <QSlider>

namespace velmo {

class Editor;

class FloatSlider : public QSlider {
    Q_OBJECT
public:
    FloatSlider(Editor& editor, inspector::SliderScale scale, QWidget* parent = nullptr);

    double value() const { return scale_.value(QSlider::value()); }
    // Shows a value read from the document.
    void setDocumentValue(double value);

signals:
    // A value the user chose.
    void edited(double value);

private:
    inspector::SliderScale scale_;
    bool opened_ = false;
};

} // namespace velmo
