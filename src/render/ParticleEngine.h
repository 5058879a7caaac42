#pragma once
// The particle populations of the particle surfaces, one per surface, advanced on the GPU in fixed
// 1/120 s steps and drawn into an RGBA16F light texture that the surface's draw maps onto it.
// The frame arithmetic lives in ParticleRules.h; the shaders in shaders/particles/.

#include "audio/MusicFrame.h"
#include "document/Materials.h"
#include "render/ComputeSupport.h"
#include "render/ParticleRules.h"
#include "render/ShaderProgram.h"
#include "support/Uuid.h"

#include <array>
#include <epoxy/gl.h>
#include <map>
#include <memory>
#include <span>

namespace velmo {

class ParticleEngine {
public:
    // One surface's population: its buffers, light texture and clock.
    struct State {
        int kind = 0;
        float aspect = 1;
        int count = 0; // capacity
        BufferName motes;
        BufferName trail;
        TextureName light;
        FramebufferName target;
        std::array<int, 2> size{};
        ParticleClock clock;
        // The trail's points and stride its history rings were written with.
        std::array<int, 2> trailShape{};

        // Nothing when the GPU cannot make the buffers or the texture.
        static std::unique_ptr<State> make(int kind, float aspect);
    };

    // Prepares the engine's GPU programs; throws RendererError when one cannot be made.
    ParticleEngine();

    // Advances and draws one surface's particles (its clock `time`, the layer's shaped `sound`,
    // the collision field or 0) and returns its light texture, or 0 when there is none.
    // `persistent` keeps the population between frames; otherwise a throw-away one is used.
    GLuint encode(const Uuid& id, const ParticleSettings& settings, float aspect, std::array<float, 3> tint,
                  float time, const MusicFrame& sound, GLuint obstacles, bool persistent);

    // Keeps only the populations of these surfaces.
    void retain(std::span<const Uuid> ids);

    // The kept population of a surface, or none.
    const State* state(const Uuid& id) const;

private:
    gl::StateCache<State> states_;
    ProgramName advance_;
    ProgramName ribbons_;
    ProgramName glow_; // also draws the cards, with another blend
    TextureName open_;
    gl::UniformRing<ParticleUniforms> uniforms_{4, "Velmo · particle uniforms"};
    VertexArrayName vertexArray_;
};

} // namespace velmo
