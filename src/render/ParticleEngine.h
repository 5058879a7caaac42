#pragma once
// The particle populations of the particle surfaces, one per surface, advanced and drawn into a
// light texture that the surface's draw maps onto it. Not built yet: no surface has particles to
// show, so every encode answers "no texture" and the engine holds no state.

#include "audio/MusicFrame.h"
#include "document/Materials.h"
#include "support/Uuid.h"

#include <array>
#include <epoxy/gl.h>
#include <span>

namespace velmo {

class ParticleEngine {
public:
    // Prepares the engine's GPU programs; throws RendererError when one cannot be made.
    ParticleEngine() = default;

    // Advances and draws one surface's particles (its clock `time`, the layer's shaped `sound`,
    // the collision field or 0) and returns its light texture, or 0 when there is none.
    // `persistent` keeps the population between frames; otherwise a throw-away one is used.
    GLuint encode(const Uuid& id, const ParticleSettings& settings, float aspect, std::array<float, 3> tint,
                  float time, const MusicFrame& sound, GLuint obstacles, bool persistent);

    // Keeps only the populations of these surfaces.
    void retain(std::span<const Uuid> ids);
};

} // namespace velmo
