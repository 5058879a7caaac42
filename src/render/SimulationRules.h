#pragma once
// The arithmetic of the particle-and-heat simulations behind swarm, frost and embers, apart from
// the GPU: their particle counts and grid sizes, the clock with its fixed 1/60 s steps, resets
// and step counts, the uniform block, and the plan of the heat solver's passes.

#include "audio/MusicFrame.h"
#include "document/Effect.h"
#include "render/Uniforms.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmo {

inline constexpr float simulationStep = 1.0f / 60;
inline constexpr int simulationMaxSteps = 6;
inline constexpr int resetSolverSteps = 16;
inline constexpr int relaxIterations = 8;
inline constexpr int lightSide = 1920; // the light texture's longer side
inline constexpr int gridSide = 576;   // the heat grid's longer side

// Whether an effect draws from a simulation.
bool simulates(Effect effect);
// Its particles: 147,456 for swarm, 73,728 for frost, 8,192 for embers, else 0.
int simulationCount(Effect effect);
// Only embers has heat, pressure and source grids.
bool hasHeat(Effect effect);
// A texture of longer side `side` for this aspect, neither side under 32.
std::array<int, 2> simulationSize(float aspect, int side);

// What one frame of the clock does.
struct SimulationFrame {
    bool reset = false;
    int steps = 0;       // particle steps (the steps lane); 1 on a reset
    int solverSteps = 0; // heat solver steps: 16 on a reset of embers, else the steps
    float clock = 0;     // the clock after the frame
    bool operator==(const SimulationFrame&) const = default;
};

// The frame at layer time `time` for a clock at `seconds` (absent before the first frame):
// a first frame, a pause over 0.5 s, a jump back or a changed emitter list restarts; otherwise
// whole steps, at most 6, the clock jumping to the time after a stall over 0.1 s.
SimulationFrame simulationFrame(std::optional<float> seconds, float time, bool emitterChanged, bool heat);

// The uniform block of the simulation programs (std140, 64 bytes).
struct alignas(16) SimulationUniforms {
    Float4 clock; // clock (s), step length, aspect, detail
    Float4 sound; // bass, mid, high, onset
    Float4 state; // effect value, reset (1 or 0), steps this frame, particle count
    Float4 root;  // root x, y, z, emitter count (negated unless root w > 0)
};
static_assert(sizeof(SimulationUniforms) == 64);

SimulationUniforms simulationUniforms(Effect effect, float aspect, float detail, const MusicFrame& sound,
                                      const SimulationFrame& frame, Float4 root, std::size_t emitters);

// The block of heat solver step k: its clock lane counts back from the frame's clock, and only
// the first step of a reset frame starts from nothing.
SimulationUniforms solverStep(SimulationUniforms frame, const SimulationFrame& plan, int k);
// The flag of relaxation `iteration` of solver step `step`: 2 for the first of a reset frame
// (start the pressure from nothing), 1 for the first of any other step (fresh divergence), else 0.
std::uint32_t relaxFlag(bool reset, int step, int iteration);

// The segment buffer's contents: one vector per emitter edge, or one zero vector for none.
std::vector<Float4> segmentData(const std::vector<Float4>& emitter);

} // namespace velmo
