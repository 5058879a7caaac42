#include "media/MediaLibrary.h"

namespace velmo {

MediaLibrary::MediaLibrary(QObject* parent) : QObject(parent) {}

MediaLibrary::~MediaLibrary() = default;

void MediaLibrary::sync(std::span<const Face> faces) {
    (void)faces;
}

} // namespace velmo
