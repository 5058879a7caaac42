/*
 * Simulates particle populations in a compute shader and draws them into a light texture, whose
 * name goes back to the caller. For each call, encode picks or builds the surface's state,
 * advances its clock, derives emitter, trail and dispatch values through the particle rules, runs
 * the dispatches and then draws ribbons and sprites. The clock has to move first, because the
 * trail phase and the dispatches are worked out from its new values. Motes and trails stay in GPU
 * buffers between these stages; the settings reach the shaders through the uniform block.
 */
#include "render/ParticleEngine.h"

#include "render/ComputeSupport.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace velmo {

namespace {

constexpr GLint groupSize = 64;
constexpr int ribbonVertices = 22;
constexpr int spriteVertices = 4;

bool usableAspect(float aspect) {
    return std::isfinite(aspect) && aspect > 0;
}

} // namespace

// `kind` indexes particleKinds unchecked, so it must already lie in 0..7, as particleKind ensures.
// Buffers are sized for the full capacity, not the active count: rain's 7000 motes take 392,000
// bytes, and their trails 560,000. When any allocation fails, the partly built state is released
// by its owner and the caller gets null.
std::unique_ptr<ParticleEngine::State> ParticleEngine::State::make(int kind, float aspect) {
    auto state = std::make_unique<State>();
    state->kind = kind;
    state->aspect = aspect;
    state->count = particleKinds[std::size_t(kind)].capacity;
    const std::string name(velmo::name(ParticlePreset(kind)));
    state->motes = gl::storage(std::size_t(state->count) * sizeof(Mote), "Velmo · " + name + " motes");
    state->trail = gl::storage(std::size_t(state->count) * trailBytes, "Velmo · " + name + " trails");
    state->size = particleLightSize(aspect);
    const auto [width, height] = state->size;
    state->light =
        gl::texture(GL_RGBA16F, width, height, gl::mipLevels(width, height), "Velmo · " + name + " light");
    if (!state->motes || !state->trail || !state->light) return nullptr;
    state->target = gl::framebuffer(state->light.get(), "Velmo · " + name + " light");
    if (!state->target) return nullptr;
    return state;
}

ParticleEngine::ParticleEngine() {
    advance_ = computeProgram("particles/particleAdvance.comp", "Velmo · particleAdvance");
    ribbons_ = renderProgram("particles/particleRibbon.vert", "particles/particleRibbonLight.frag",
                             "Velmo · particle ribbons");
    glow_ = renderProgram("particles/particleSprite.vert", "particles/particleSpriteLight.frag",
                          "Velmo · particle sprites");
    // The stand-in distance field: one texel, far from any wall.
    open_ = gl::texture(GL_R32F, 1, 1, 1, "Velmo · no walls");
    if (!open_) throw RendererError("the GPU could not make the particles' open field");
    const float far = 8;
    glTextureSubImage2D(open_.get(), 0, 0, 0, 1, 1, GL_RED, GL_FLOAT, &far);

    vertexArray_ = gl::vertexArray("Velmo · particles");
    if (!vertexArray_) throw RendererError("the GPU could not make the particle vertex array");
}

const ParticleEngine::State* ParticleEngine::state(const Uuid& id) const {
    return states_.find(id);
}

void ParticleEngine::retain(std::span<const Uuid> ids) {
    states_.retain(ids);
}

GLuint ParticleEngine::encode(const Uuid& id, const ParticleSettings& settings, float aspect,
                              std::array<float, 3> tint, float time, const MusicFrame& sound,
                              GLuint obstacles, bool persistent) {
    // A NaN time would pass every comparison in advanceClock and end up in the step arithmetic,
    // and the aspect decides the texture size, so both are checked before any state is touched.
    if (!usableAspect(aspect) || !std::isfinite(time)) return 0;
    const int kind = particleKind(settings.preset);
    const ParticleKind& table = particleKinds[std::size_t(kind)];
    // A population fits only its own kind and aspect: the kind fixes the buffer capacity, the
    // aspect the size of the light texture. The aspect is compared exactly, so even a tiny change
    // calls for a new population.
    State* state = states_.choose(
        id, persistent, [&](const State& s) { return s.kind == kind && s.aspect == aspect; },
        [&] { return State::make(kind, aspect); });
    if (!state) return 0;
    // A throw-away population always starts afresh.
    if (!persistent) state->clock = {};

    // This call sets clock.seconds on every path, which is what makes the dereferences further
    // down valid.
    const ClockAdvance advance = advanceClock(state->clock, time, table.warmUp);
    const CleanEmitter emitter = cleanEmitter(settings, sound, tint);
    const TrailPlan trail = trailPlan(table, emitter.trails, state->clock.steps);
    const int active = activeCount(kind, emitter.rate);
    // Collisions need both the setting and a field; otherwise the shader is told there are no
    // walls.
    const bool walls = settings.collisions && obstacles != 0;
    const bool point = settings.pointSource == true && supportsEdge(ParticlePreset(kind));
    const bool hears = emitter.bass > 0 || emitter.mid > 0 || emitter.high > 0 || emitter.onset > 0;
    const auto dispatches = particleDispatches(advance, *state->clock.seconds, persistent, hears);
    const int lightHeight = state->size[1];

    // A history written with another trail length means nothing now: empty the rings.
    const std::array<int, 2> shape{trail.points, std::max(1, int(trail.step + 0.5f))};
    // A new state's shape is {0, 0}, which never matches because both entries here are at least 1,
    // so its buffer is cleared before first use. The stride is compared in whole steps: 8.77
    // counts as 9, and slight changes of trail length keep the history.
    if (state->trailShape != shape) {
        const GLuint empty = 0xffffffffu;
        glClearNamedBufferData(state->trail.get(), GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, &empty);
        state->trailShape = shape;
    }
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, state->motes.get());
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 2, state->trail.get());
    if (!dispatches.empty()) {
        const gl::DebugGroup group("Velmo · " + std::string(name(ParticlePreset(kind))));
        glUseProgram(advance_.get());
        // With collisions off, the open field still fills the texture unit, so the program has a
        // valid texture bound either way.
        glBindTextureUnit(0, walls ? obstacles : open_.get());
        for (std::size_t k = 0; k < dispatches.size(); ++k) {
            uniforms_.bind(particleUniforms(kind, aspect, lightHeight, emitter, trail, point, active, walls,
                                            dispatches[k]));
            // The dispatch covers the whole capacity; the number of live motes travels in the
            // uniform block.
            glDispatchCompute(gl::groups(state->count, groupSize), 1, 1);
            // Each dispatch continues from the motes the previous one wrote, so those writes must
            // be visible before the next one starts.
            glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT);
        }
    }
    // The draw reads the block of the frame's last dispatch, or of a frame without steps.
    if (dispatches.empty()) {
        // Zero steps and no reset: nothing moves, but changed size, tint or trail settings still
        // reach the draw.
        const ParticleDispatch still{0, *state->clock.seconds, state->clock.steps, false, true};
        uniforms_.bind(
            particleUniforms(kind, aspect, lightHeight, emitter, trail, point, active, walls, still));
    }

    gl::beginPass(state->target.get(), state->size[0], state->size[1], {0, 0, 0, 0});
    glBindVertexArray(vertexArray_.get());
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Ribbons and glows add like a screen; confetti cards lie over each other.
    glBlendFuncSeparate(GL_ONE_MINUS_DST_COLOR, GL_ONE, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
    // The step is 0 when a kind without a base trail, such as snow, has trails at 0; there is then
    // no ribbon to draw.
    if (trail.step > 0.001f) {
        glUseProgram(ribbons_.get());
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, ribbonVertices, state->count);
    }
    // This blend expects colour already multiplied by alpha. It is set after the ribbons, so
    // confetti's ribbons still use the screen blend.
    if (ParticlePreset(kind) == ParticlePreset::confetti)
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(glow_.get());
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, spriteVertices, state->count);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Surfaces much smaller than the light texture (thumbnails, the preview) read its mipmaps.
    glGenerateTextureMipmap(state->light.get());
    return state->light.get();
}

} // namespace velmo
