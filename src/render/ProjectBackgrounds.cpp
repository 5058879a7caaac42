#include "render/ProjectBackgrounds.h"

namespace velmo {

GLuint ProjectBackgrounds::encode(const Uuid&, int, float, float, float, const MusicFrame&, bool) {
    return 0;
}

void ProjectBackgrounds::retain(std::span<const Uuid>) {}

} // namespace velmo
