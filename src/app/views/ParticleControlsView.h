#pragma once
// The particle controls' widget: the preset grid, the preset's name with the colour and restore
// buttons, "Bounce off layers above", "Emit from", the emitter pad and the nine slider rows, all
// over the controls' rules. Every edit goes through the editor by the surface's identifier; a
// slider or pad drag is one undo step. Built once for the surface, then updated in place.

#include "app/views/FloatSlider.h"
#include "support/Uuid.h"

#include <QWidget>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QToolButton;
class QWidget;

namespace velmo {

class Editor;
class EmitterPadView;

class ParticleControlsView : public QWidget {
    Q_OBJECT
public:
    ParticleControlsView(Editor& editor, const Uuid& face, QWidget* parent = nullptr);

private:
    void refresh();

    Editor& editor_;
    Uuid id_;
    QLabel* header_;
    QToolButton* colour_;
    QCheckBox* collisions_;
    QWidget* emitFrom_;
    QButtonGroup* source_;
    QWidget* originRow_;
    QLabel* originTitle_;
    QLabel* originText_;
    EmitterPadView* pad_;
    std::vector<SliderRow> rows_;
};

} // namespace velmo
