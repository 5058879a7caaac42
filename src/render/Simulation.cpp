/*
 * Steps particles in compute shaders, then draws them additively into a half-float light texture
 * that is returned, with the heat texture, as bare GL names still owned by the surface's state.
 * Each call to encode picks or makes that state, refreshes its segment buffer, plans the frame
 * from the stored clock, runs the heat solver where the effect has one, then the particle pass and
 * the draw. Later passes read what earlier ones wrote, so the order of binds, dispatches and
 * barriers matters. The clock moves only on frames that step.
 */
#include "render/Simulation.h"

#include "render/ComputeSupport.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace velmo {

namespace {

// Dispatch counts are derived from these, so they must agree with the local group sizes in the
// shaders: 8,192 particles take 64 groups of 128.
constexpr GLint gridX = 16, gridY = 8, particleGroup = 128;

} // namespace

std::unique_ptr<Simulation::State> Simulation::State::make(Effect effect, float aspect) {
    auto state = std::make_unique<State>();
    state->effect = effect;
    state->aspect = aspect;
    state->count = simulationCount(effect);
    const std::string name = "Velmo · " + std::string(velmo::name(effect));
    // Each particle takes 32 bytes, about 4.7 million bytes for swarm. No contents are uploaded
    // here: `seconds` starts empty, so the first frame is a reset.
    state->particles = gl::storage(std::size_t(state->count) * 32, name + " particles");
    state->lightSize = simulationSize(aspect, lightSide);
    const auto [width, height] = state->lightSize;
    state->light = gl::texture(GL_RGBA16F, width, height, gl::mipLevels(width, height), name + " light");
    if (!state->particles || !state->light) return nullptr;
    state->target = gl::framebuffer(state->light.get(), name + " light");
    if (!state->target) return nullptr;
    // Without heat the grid names stay empty, which is why encode must check hasHeat before
    // touching them.
    if (hasHeat(effect)) {
        state->gridSize = simulationSize(aspect, gridSide);
        const auto [gw, gh] = state->gridSize;
        for (auto* textures : {&state->heat, &state->pressure})
            for (auto& texture : *textures) {
                texture = gl::texture(GL_RGBA16F, gw, gh, 1, name + " grid");
                if (!texture) return nullptr;
            }
        state->source = gl::texture(GL_RGBA16F, gw, gh, 1, name + " source");
        if (!state->source) return nullptr;
    }
    return state;
}

Simulation::Simulation() {
    thermal_ = computeProgram("simulation/advectHeat.comp", "Velmo · advectHeat");
    integrate_ = computeProgram("simulation/advanceParticles.comp", "Velmo · advanceParticles");
    relax_ = computeProgram("simulation/relaxPressure.comp", "Velmo · relaxPressure");
    project_ = computeProgram("simulation/subtractPressure.comp", "Velmo · subtractPressure");
    sourceMap_ = computeProgram("simulation/sourceMap.comp", "Velmo · sourceMap");
    draw_ = renderProgram("simulation/expandedParticle.vert", "simulation/radiance.frag", "Velmo · radiance");

    // A core-profile draw needs a bound vertex array even though no attributes are set up on this
    // one.
    vertexArray_ = gl::vertexArray("Velmo · simulation");
    if (!vertexArray_) throw RendererError("the GPU could not make the simulation vertex array");
}

const Simulation::State* Simulation::state(const Uuid& id) const {
    return states_.find(id);
}

void Simulation::retain(std::span<const Uuid> ids) {
    states_.retain(ids);
}

// Expects the segment buffer at storage binding 2 already. On return the finished heat is in
// heat[0] and the newest pressure in pressure[0], which is where the next step and the next frame
// look for them.
void Simulation::solve(State& s, const SimulationFrame& frame, const SimulationUniforms& block) {
    const GLuint gx = gl::groups(s.gridSize[0], gridX), gy = gl::groups(s.gridSize[1], gridY);
    // The source map is written only on a reset and reused afterwards. A changed emitter list
    // forces a reset, so the map cannot lag behind the segments.
    if (frame.reset) {
        uniforms_.bind(block);
        glUseProgram(sourceMap_.get());
        glBindImageTexture(3, s.source.get(), 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA16F);
        glDispatchCompute(gx, gy, 1);
        // Both bits are needed because later passes sample these textures through texture units
        // and also write grids through image units.
        glMemoryBarrier(GL_TEXTURE_FETCH_BARRIER_BIT | GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
    }
    for (int k = 0; k < frame.solverSteps; ++k) {
        uniforms_.bind(solverStep(block, frame, k));
        glUseProgram(thermal_.get());
        glBindTextureUnit(0, s.heat[0].get());
        glBindTextureUnit(3, s.source.get());
        glBindImageTexture(1, s.heat[1].get(), 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA16F);
        glDispatchCompute(gx, gy, 1);
        glMemoryBarrier(GL_TEXTURE_FETCH_BARRIER_BIT | GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);

        glUseProgram(relax_.get());
        glBindTextureUnit(2, s.heat[1].get());
        for (int iteration = 0; iteration < relaxIterations; ++iteration) {
            // The flag changes between iterations of one program, so it is a plain uniform and the
            // step's block need not be bound again.
            glProgramUniform1ui(relax_.get(), 0, relaxFlag(frame.reset, k, iteration));
            glBindTextureUnit(0, s.pressure[0].get());
            glBindImageTexture(1, s.pressure[1].get(), 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA16F);
            glDispatchCompute(gx, gy, 1);
            glMemoryBarrier(GL_TEXTURE_FETCH_BARRIER_BIT | GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
            // Swapping exchanges the texture names, not their texels. The newest pressure is then
            // always in slot 0, ready to be read by the next iteration.
            std::swap(s.pressure[0], s.pressure[1]);
        }

        glUseProgram(project_.get());
        glBindTextureUnit(0, s.pressure[0].get());
        glBindTextureUnit(2, s.heat[1].get());
        // Advection wrote heat[1] and this pass writes the corrected field back to heat[0], so the
        // heat pair needs no swap.
        glBindImageTexture(1, s.heat[0].get(), 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA16F);
        glDispatchCompute(gx, gy, 1);
        glMemoryBarrier(GL_TEXTURE_FETCH_BARRIER_BIT | GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
    }
}

std::optional<Simulation::Textures> Simulation::encode(const Uuid& id, Effect effect, float aspect,
                                                       float detail, float time, Float4 root,
                                                       std::span<const Float4> emitter,
                                                       const MusicFrame& sound, bool persistent) {
    // These checks come before the lookup: a NaN aspect equals nothing, itself included, so no
    // kept state could ever match it.
    if (!simulates(effect) || !std::isfinite(aspect) || aspect <= 0 || !std::isfinite(time))
        return std::nullopt;
    // The aspect must match exactly because the light and grid sizes were derived from it, and the
    // effect because it fixed the particle count.
    State* state = states_.choose(
        id, persistent, [&](const State& s) { return s.effect == effect && s.aspect == aspect; },
        [&] { return State::make(effect, aspect); });
    if (!state) return std::nullopt;
    // A throw-away simulation always starts afresh.
    if (!persistent) state->seconds.reset();

    // A new emitter list gets a new segment buffer, and a changed one restarts the simulation.
    const bool changed = state->segments && !std::ranges::equal(state->contour, emitter);
    // A first build does not count as changed, but `seconds` is still empty then, so the frame
    // resets anyway. If the new buffer cannot be made, the old buffer and contour stay in step and
    // the next call tries again.
    if (!state->segments || changed) {
        std::vector<Float4> edges(emitter.begin(), emitter.end());
        const auto data = segmentData(edges);
        BufferName segments = gl::storage(data.size() * sizeof(Float4), "Velmo · simulation segments");
        if (!segments) return std::nullopt;
        glNamedBufferSubData(segments.get(), 0, GLsizeiptr(data.size() * sizeof(Float4)), data.data());
        state->segments = std::move(segments);
        state->contour = std::move(edges);
    }
    const SimulationFrame frame = simulationFrame(state->seconds, time, changed, hasHeat(effect));
    const SimulationUniforms block =
        simulationUniforms(effect, aspect, detail, sound, frame, root, emitter.size());

    // A display faster than 60 Hz gives frames with no whole step. The stored clock then stays
    // put, so the elapsed time adds up until a step is due, while the light is still redrawn
    // below.
    if (frame.steps >= 1) {
        const gl::DebugGroup group("Velmo · " + std::string(name(effect)));
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 2, state->segments.get());
        if (hasHeat(effect)) solve(*state, frame, block);
        // The solver leaves the block of its last step bound, whose reset lane is 0 even on a
        // reset frame, so the particles need the frame's own block back.
        uniforms_.bind(block);
        glUseProgram(integrate_.get());
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, state->particles.get());
        // An effect without heat reads its own light texture here, as the previous draw left it.
        glBindTextureUnit(0, hasHeat(effect) ? state->heat[0].get() : state->light.get());
        if (hasHeat(effect)) glBindTextureUnit(3, state->source.get());
        glDispatchCompute(gl::groups(state->count, particleGroup), 1, 1);
        // The vertex stage reads the particles as a storage buffer, not as attributes, hence this
        // barrier bit.
        glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT);
        state->seconds = frame.clock;
    } else {
        uniforms_.bind(block);
    }

    gl::beginPass(state->target.get(), state->lightSize[0], state->lightSize[1], {0, 0, 0, 0});
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Colours simply add up, so overlapping particles brighten each other whatever their order,
    // and the half-float target can hold sums above 1.
    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE);
    glUseProgram(draw_.get());
    glBindVertexArray(vertexArray_.get());
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, state->particles.get());
    // Each particle is one instance of a four-vertex strip.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, state->count);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The draw fills only the top level, so the smaller ones must be rebuilt after it.
    glGenerateTextureMipmap(state->light.get());
    return Textures{state->light.get(), hasHeat(effect) ? state->heat[0].get() : state->light.get()};
}

} // namespace velmo
