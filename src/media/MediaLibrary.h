#pragma once
// The players of the surfaces that show a movie or an image sequence, keyed by surface. Owned by
// the editor; the frame driver asks each source for its picture once a frame.

#include "media/MediaSource.h"
#include "support/Uuid.h"

#include <QObject>
#include <map>
#include <memory>
#include <span>

namespace velmo {

struct Face;

class MediaLibrary : public QObject {
    Q_OBJECT
public:
    explicit MediaLibrary(QObject* parent = nullptr);
    ~MediaLibrary() override;

    // One source per surface that names a media file.
    const std::map<Uuid, std::shared_ptr<MediaSource>>& sources() const { return sources_; }

    // Brings the sources in line with the document's surfaces. Playback is not built yet, so no
    // surface gets a source and every surface showing media stays empty. Never fails.
    void sync(std::span<const Face> faces);

signals:
    void changed();

private:
    std::map<Uuid, std::shared_ptr<MediaSource>> sources_;
};

} // namespace velmo
