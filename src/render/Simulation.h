#pragma once
// The particle-and-heat simulations behind swarm, frost and embers, one per surface, whose light
// and heat textures those effects draw from. Not built yet: every encode answers "no picture" and
// nothing is kept between frames.

#include "audio/MusicFrame.h"
#include "document/Effect.h"
#include "render/Uniforms.h"
#include "support/Uuid.h"

#include <epoxy/gl.h>
#include <optional>
#include <span>

namespace velmo {

class Simulation {
public:
    // The two textures a simulated effect reads: fragment textures 9 and 10.
    struct Textures {
        GLuint light = 0;
        GLuint heat = 0;
    };

    // Prepares the simulation programs; throws RendererError when one cannot be made.
    Simulation() = default;

    // Advances one surface's simulation to its clock `time`, seeded from `root` (the layer's
    // `starts`) and the emitter segments, and returns its textures, or none.
    std::optional<Textures> encode(const Uuid& id, Effect effect, float aspect, float detail, float time,
                                   Float4 root, std::span<const Float4> emitter, const MusicFrame& sound,
                                   bool persistent);

    // Keeps only the states of these surfaces.
    void retain(std::span<const Uuid> ids);
};

} // namespace velmo
