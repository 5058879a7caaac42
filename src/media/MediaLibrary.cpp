/*
 * Keeps one MediaSource per visible face that has media, keyed by the face's id. sync first stops
 * and erases sources whose face is gone or names another path, then creates the missing ones and
 * sets the rates; changed is emitted at most once, after the map is settled.
 */
#include "media/MediaLibrary.h"

#include "document/Face.h"
#include "support/HostClock.h"

namespace velmo {

MediaLibrary::MediaLibrary(QObject* parent) : MediaLibrary(hostSeconds, parent) {}

MediaLibrary::MediaLibrary(MediaSource::Clock clock, QObject* parent)
    : QObject(parent), clock_(std::move(clock)) {}

MediaLibrary::~MediaLibrary() {
    // Stopped explicitly because shared pointers held elsewhere could keep a source alive.
    for (auto& [id, source] : sources_)
        source->stop();
}

void MediaLibrary::sync(std::span<const Face> faces) {
    std::map<Uuid, const Face*> shown;
    for (const Face& f : faces)
        if (f.visible && f.media.value_or(false) && f.mediaPath) shown.emplace(f.id, &f);
    bool altered = false;
    for (auto it = sources_.begin(); it != sources_.end();) {
        const auto face = shown.find(it->first);
        if (face == shown.end() || *face->second->mediaPath != it->second->path()) {
            it->second->stop();
            it = sources_.erase(it);
            altered = true;
        } else {
            ++it;
        }
    }
    for (const Face& f : faces) {
        if (!shown.contains(f.id)) continue;
        auto& source = sources_[f.id];
        if (!source) {
            source = std::make_shared<MediaSource>(*f.mediaPath, clock_);
            altered = true;
        }
        // Rate 0 stands for paused. A new rate alone does not emit changed.
        source->setRate(f.mediaPaused.value_or(false) ? 0.0f : f.mediaRate.value_or(1.0f));
    }
    if (altered) emit changed();
}

void MediaLibrary::remove(const Uuid& id) {
    const auto found = sources_.find(id);
    if (found == sources_.end()) return;
    found->second->stop();
    sources_.erase(found);
    emit changed();
}

} // namespace velmo
