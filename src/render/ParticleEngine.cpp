#include "render/ParticleEngine.h"

namespace velmo {

GLuint ParticleEngine::encode(const Uuid&, const ParticleSettings&, float, std::array<float, 3>, float,
                              const MusicFrame&, GLuint, bool) {
    return 0;
}

void ParticleEngine::retain(std::span<const Uuid>) {}

} // namespace velmo
