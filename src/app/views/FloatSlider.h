#pragma once
// A slider over a closed range of floats, on QSlider's integer positions scaled to the row's step.
// A drag is one undo step of the editor: opened at the press, every value in between through
// `edited`, closed at the release. A value set from the document moves the knob and emits nothing.

#include "app/InspectorRules.h"

#include <QSlider>
#include <string>

class QLabel;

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

// A panel's slider row: the title and the value text over the slider, in one box.
struct SliderRow {
    QWidget* box = nullptr;
    QLabel* title = nullptr;
    QLabel* value = nullptr;
    FloatSlider* slider = nullptr;

    // Hides the row, or shows it at the value with its text.
    void show(bool on, double v, const std::string& text);
};

// The slider is named `name` and takes the title as its accessible name. `spacing` lies between the
// title line and the slider; the value text is in the fixed-width font when `fixedValue`.
SliderRow sliderRow(Editor& editor, const QString& title, inspector::SliderScale scale, const QString& name,
                    QWidget* parent, int spacing = 6, bool fixedValue = false);

} // namespace velmo
