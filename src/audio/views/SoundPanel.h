#pragma once
// The sound panel of the main window: the sound input toggle and source, what the analyser hears
// (waveform and four meters), the map's sensitivity, and how the selected surface follows the
// sound. It keeps no state of its own: every refresh reads the editor and the audio input through
// SoundPanelModel. Sound settings are not saved; the sensitivity and the surface rows are document
// edits with undo, a slider drag being one step.

#include "audio/MusicFrame.h"
#include "audio/SoundPanelModel.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPainter;
class QSlider;

namespace velmo {

class AudioInput;
class Editor;

// The waveform picture: the frame's 16 points joined by one accent line on a dark rounded box.
void paintWaveform(QPainter& painter, const QRectF& box, const MusicFrame& frame);
// A level meter's bar: a faint capsule across the width, the accent capsule over its filled share.
void paintMeterBar(QPainter& painter, const QRectF& box, float value);

class SoundPanel : public QWidget {
    Q_OBJECT
public:
    SoundPanel(Editor& e, AudioInput& audio, QWidget* parent = nullptr);

    const SoundPanelModel& model() const { return model_; }

private:
    void refresh();
    void setSensitivity(int step);
    void setResponse(int step);
    // A slider drag holds one undo step from press to release.
    void connectDrag(QSlider* slider);

    Editor& e_;
    AudioInput& audio_;
    SoundPanelModel model_;
    QCheckBox* toggle_;
    QComboBox* source_;
    QLabel* error_;
    QWidget* wave_;
    QWidget* meterRow_;
    std::array<QWidget*, SoundPanelModel::meterLabels.size()> meters_{};
    QWidget* sensitivityRow_;
    QSlider* sensitivity_;
    QCheckBox* reacts_;
    QComboBox* drive_;
    QWidget* motionRow_;
    QSlider* motion_;
    QLabel* motionValue_;
    QLabel* caption_;
};

} // namespace velmo
