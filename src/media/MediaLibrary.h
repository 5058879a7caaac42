#pragma once
// The players of the surfaces that show a movie or an image sequence, keyed by surface. Owned by
// the editor, reconciled with the document on every rebuild; the frame driver asks each source
// for its picture once a frame.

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
    // Over the host clock (seconds), or over `clock`.
    explicit MediaLibrary(QObject* parent = nullptr);
    explicit MediaLibrary(MediaSource::Clock clock, QObject* parent = nullptr);
    ~MediaLibrary() override;

    // One source per visible surface that shows media and names a file.
    const std::map<Uuid, std::shared_ptr<MediaSource>>& sources() const { return sources_; }

    // Brings the sources in line with the surfaces: a source for every visible media surface with
    // a path, loaded afresh when its path changes, dropped (and stopped) when the surface is gone,
    // hidden or no longer media; each plays at its surface's rate (0 when paused). Never fails.
    void sync(std::span<const Face> faces);
    // Stops and drops the surface's source, so that the next sync loads its file afresh.
    void remove(const Uuid& id);

signals:
    // A source was added or removed.
    void changed();

private:
    MediaSource::Clock clock_;
    std::map<Uuid, std::shared_ptr<MediaSource>> sources_;
};

} // namespace velmo
