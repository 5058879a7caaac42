#pragma once
// The live camera's controls: the inspector panel of a camera surface (picker, start and stop,
// framing, fill or fit, mirror), the toolbar button that stops a running camera, and the button
// that opens the camera's framing settings.

#include "media/MediaPanels.h"
#include "media/ScanCamera.h"
#include "support/Uuid.h"

#include <QPushButton>
#include <QToolButton>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;

namespace velmo {

class Editor;

// "Camera framing": opens a small dialog over the running camera's zoom, pan, tilt and focus.
// The panel shows it only while the camera runs and offers any of them.
class FramingButton : public QPushButton {
    Q_OBJECT
public:
    explicit FramingButton(ScanCamera& camera, QWidget* parent = nullptr);

private:
    void openDialog();
    ScanCamera& camera_;
};

// "Stop camera", shown while the camera runs.
class VideoStatus : public QToolButton {
    Q_OBJECT
public:
    explicit VideoStatus(ScanCamera& camera, QWidget* parent = nullptr);

private:
    void refresh();
    ScanCamera& camera_;
};

class CameraControls : public QWidget {
    Q_OBJECT
public:
    CameraControls(Editor& editor, ScanCamera& camera, Uuid face, QWidget* parent = nullptr);

    // Lists the cameras afresh and picks the feed's camera, else the first.
    void refresh();
    // The camera the picker shows.
    const std::string& chosen() const { return id_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshView();
    void startOrStop();

    Editor& editor_;
    ScanCamera& camera_;
    Uuid face_;
    std::string id_;
    std::vector<std::string> listed_;
    std::vector<MediaPanels::Row> rows_;
    bool framing_ = false; // the running camera offers framing settings
    bool wasRunning_ = false;
    QComboBox* picker_;
    QToolButton* find_;
    QPushButton* start_;
    FramingButton* framingButton_;
    QLabel* error_;
    QButtonGroup* framingChoice_;
    QCheckBox* mirror_;
};

} // namespace velmo
