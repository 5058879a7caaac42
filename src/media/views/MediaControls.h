#pragma once
// The inspector panel of a media surface: the file's name, the chooser, the playback row of a
// loaded source (pause, restart, speed), fill or fit, mirror, and removing the media.

#include "media/MediaLibrary.h"
#include "media/MediaPanels.h"
#include "support/Uuid.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace velmo {

class Editor;

// The playback row of a looping source.
class MediaTransport : public QWidget {
    Q_OBJECT
public:
    MediaTransport(Editor& editor, Uuid face, QWidget* parent = nullptr);
    void show(const MediaPanels::Transport& transport, std::shared_ptr<MediaSource> source);

private:
    Editor& editor_;
    Uuid face_;
    std::shared_ptr<MediaSource> source_;
    bool paused_ = false;
    QLabel* status_;
    QWidget* controls_;
    QPushButton* pause_;
    QPushButton* restart_;
    QSlider* speed_;
    QLabel* speedText_;
};

class MediaControls : public QWidget {
    Q_OBJECT
public:
    // Asks for a file to show; the chosen path, or an empty one when the user cancels. Replaced
    // in tests.
    using Chooser = std::function<std::string(QWidget* parent)>;

    MediaControls(Editor& editor, MediaLibrary& library, Uuid face, QWidget* parent = nullptr);
    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

    // The system's file dialog over the movie and image extensions, in both cases.
    static std::string chooseFile(QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void choose();
    void follow(const std::shared_ptr<MediaSource>& source);

    Editor& editor_;
    MediaLibrary& library_;
    Uuid face_;
    Chooser chooser_ = &MediaControls::chooseFile;
    std::weak_ptr<MediaSource> followed_;
    QMetaObject::Connection sourceChanged_;
    QString fileName_;
    QLabel* name_;
    QPushButton* choose_;
    MediaTransport* transport_;
    QLabel* hidden_;
    QButtonGroup* framing_;
    QCheckBox* mirror_;
    QPushButton* remove_;
};

} // namespace velmo
