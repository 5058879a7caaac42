#pragma once
// The particle-and-heat simulations behind swarm, frost and embers, one per surface, whose light
// and heat textures those effects draw from. Each advances in fixed 1/60 s steps on the GPU; embers
// also runs a small fluid solver (heat advected, pressure relaxed, its gradient removed) that its
// sparks ride on. The frame arithmetic lives in SimulationRules.h; the shaders in
// shaders/simulation/.

#include "audio/MusicFrame.h"
#include "document/Effect.h"
#include "render/ComputeSupport.h"
#include "render/ShaderProgram.h"
#include "render/SimulationRules.h"
#include "render/Uniforms.h"
#include "support/Uuid.h"

#include <array>
#include <epoxy/gl.h>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace velmo {

class Simulation {
public:
    // The two textures a simulated effect reads: fragment textures 9 and 10.
    struct Textures {
        GLuint light = 0;
        GLuint heat = 0;
    };

    // One surface's simulation.
    struct State {
        Effect effect = Effect::swarm;
        BufferName particles;
        TextureName light;
        FramebufferName target;
        std::array<int, 2> lightSize{};
        int count = 0;
        std::array<TextureName, 2> heat;
        std::array<TextureName, 2> pressure;
        std::vector<Float4> contour; // the emitter list the segment buffer was made from
        BufferName segments;
        TextureName source;
        std::array<int, 2> gridSize{};
        float aspect = 1;
        std::optional<float> seconds;

        // Nothing when the GPU cannot make its buffers and textures.
        static std::unique_ptr<State> make(Effect effect, float aspect);
    };

    // Prepares the simulation programs; throws RendererError when one cannot be made.
    Simulation();

    // Advances one surface's simulation to its clock `time`, seeded from `root` (the layer's
    // `starts`) and the emitter segments, and returns its textures, or none.
    std::optional<Textures> encode(const Uuid& id, Effect effect, float aspect, float detail, float time,
                                   Float4 root, std::span<const Float4> emitter, const MusicFrame& sound,
                                   bool persistent);

    // Keeps only the states of these surfaces.
    void retain(std::span<const Uuid> ids);

    // The kept simulation of a surface, or none.
    const State* state(const Uuid& id) const;

private:
    void solve(State& state, const SimulationFrame& frame, const SimulationUniforms& block);

    gl::StateCache<State> states_;
    ProgramName thermal_;   // advectHeat
    ProgramName integrate_; // advanceParticles
    ProgramName relax_;     // relaxPressure
    ProgramName project_;   // subtractPressure
    ProgramName sourceMap_;
    ProgramName draw_; // expandedParticle + radiance
    // A reset frame of embers binds 18 blocks.
    gl::UniformRing<SimulationUniforms> uniforms_{32, "Velmo · simulation uniforms"};
    VertexArrayName vertexArray_;
};

} // namespace velmo
