// The simulations on the headless GL driver: frost and embers grow from where they start, swarm
// flies, all three answer the sound, a reset gives the same picture from the same clock, and
// states follow their effect, aspect and emitter list.

#include "RendererFixture.h"
#include "harness/RendererTestHook.h"
#include "harness/Shapes.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace velmo {
namespace {

// Filled by a raw byte copy from the GL buffer, so its size and field order must match what the
// shaders write: two four-float vectors, 32 bytes a particle.
struct Particle {
    Float4 a, b;
};

std::vector<Particle> readParticles(const Simulation::State& state) {
    std::vector<Particle> result(std::size_t(state.count));
    // Waits until the GPU has finished the commands issued so far, so that the copy shows the
    // frame just encoded.
    glFinish();
    glGetNamedBufferSubData(state.particles.get(), 0, GLsizeiptr(result.size() * sizeof(Particle)),
                            result.data());
    return result;
}

// The mean light of a texture, from its mipmap level 4 (a box filter over odd sizes drops texels
// at the smaller levels).
float meanLight(GLuint texture, int width, int height) {
    // Level 4 halves each side four times, rounding down as GL does: 1920 x 1080 becomes 120 x 67.
    // The buffer must fit that size exactly for the mean to be right.
    const int w = std::max(width >> 4, 1), h = std::max(height >> 4, 1);
    std::vector<float> texels(std::size_t{4} * std::size_t(w * h));
    glFinish();
    glGetTextureImage(texture, 4, GL_RGBA, GL_FLOAT, GLsizei(texels.size() * sizeof(float)), texels.data());
    double sum = 0;
    // Steps over RGBA texels and leaves alpha out. The result is the mean of r + g + b, not of
    // their average, so white at 1 counts as 3.
    for (std::size_t k = 0; k < texels.size(); k += 4)
        sum += texels[k] + texels[k + 1] + texels[k + 2];
    return float(sum / double(w * h));
}

// A frost or embers surface growing from a round cut-out left of its middle.
Layer fromCutOut(Effect effect) {
    Face face = Face::make("Grows", effect, {}, 1.5f);
    face.cuts = {test::ring(24, {0.3, 0.5}, 0.06)};
    face.emissionOrigin = 0;
    return Layer(face, Layer::unit, Size{1500, 1000}, false, std::nullopt);
}

class SimulationGl : public test::RendererTest {
protected:
    Simulation& simulation() { return RendererTestHook::simulation(*renderer_); }
    // Feeds encode from the layer's own uniforms, so a test can change the aspect or emitter by
    // editing the layer. The result is empty when encode refuses the input.
    std::optional<Simulation::Textures> run(const Uuid& id, const Layer& layer, float time,
                                            const MusicFrame& sound = {}, bool persistent = true) {
        return simulation().encode(id, layer.effect, layer.u.tintAspect.w, layer.u.mode.w, time,
                                   layer.u.starts, layer.emitter, sound, persistent);
    }
};

TEST_F(SimulationGl, FrostCreepsOutFromItsOrigin) {
    const Layer layer = fromCutOut(Effect::frost);
    ASSERT_FALSE(layer.emitter.empty());
    ASSERT_GT(layer.u.starts.w, 0);
    // Each call makes a new id, hence a new state that starts with a reset at the given time. The
    // two calls compare separate pictures at 0.8 s and 9 s, not one state carried forward.
    auto reach = [&](float time) {
        const Uuid id = Uuid::make();
        EXPECT_TRUE(run(id, layer, time));
        float farthest = 0;
        int grown = 0;
        for (const Particle& p : readParticles(*simulation().state(id))) {
            // A particle with b.y at or below zero has not grown yet and would spoil the distance.
            if (p.b.y <= 0) continue;
            ++grown;
            // Positions are in units of the surface height, so x runs to the aspect. The cut-out's
            // centre at 0.3 of the width is 0.3 * 1.5 = 0.45, while its y stays 0.5.
            farthest = std::max(farthest, std::hypot(p.a.x - 0.3f * 1.5f, p.a.y - 0.5f));
        }
        return std::pair(grown, farthest);
    };
    const auto [early, near] = reach(0.8f);
    const auto [late, far] = reach(9);
    EXPECT_GT(early, 100);
    EXPECT_LT(near, 0.25f); // starts small, at the cut-out
    EXPECT_GT(late, 3 * early);
    EXPECT_GT(far, 2 * near); // and spreads
}

TEST_F(SimulationGl, EmbersBurnAtTheirOriginAndRise) {
    const Layer layer = fromCutOut(Effect::embers);
    const Uuid id = Uuid::make();
    const auto first = run(id, layer, 2);
    ASSERT_TRUE(first);
    const auto* state = simulation().state(id);
    // Embers keep heat in a texture apart from the light; swarm, which has none, returns the same
    // handle for both.
    ASSERT_NE(first->heat, first->light);
    // The sizes are copied, but state is a pointer that heatRows follows again after the later
    // frames, so the same state must live through the whole test.
    const auto [gw, gh] = state->gridSize;
    auto heatRows = [&] {
        std::vector<float> texels(std::size_t(gw) * std::size_t(gh) * 4);
        glFinish();
        glGetTextureImage(state->heat[0].get(), 0, GL_RGBA, GL_FLOAT, GLsizei(texels.size() * sizeof(float)),
                          texels.data());
        // Heat in the column above the cut-out, as a share of all heat, and heat far from it.
        float above = 0, total = 0, away = 0;
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) {
                // Four floats a texel, with the heat in the first.
                const float t = texels[(std::size_t(y) * std::size_t(gw) + std::size_t(x)) * 4];
                total += t;
                const float u = (float(x) + 0.5f) / float(gw), v = (float(y) + 0.5f) / float(gh);
                // Rows count downwards from the top, so a small v is high up. The cut-out's centre
                // is at u 0.3, v 0.5; this takes the column from 0.2 to 0.4 above it.
                if (std::abs(u - 0.3f) < 0.1f && v < 0.4f) above += t;
                if (u > 0.7f) away += t;
            }
        return std::array<float, 3>{above, total, away};
    };
    const auto start = heatRows();
    EXPECT_GT(start[1], 10);
    EXPECT_LT(start[2], 0.02f * start[1]); // nothing burns far from the cut-out
    // A tenth of a second is the longest gap simulated in full, because a frame takes at most six
    // steps. One jump of a whole second would restart the state instead.
    for (int frame = 1; frame <= 10; ++frame)
        ASSERT_TRUE(run(id, layer, 2 + float(frame) / 10)); // six steps a frame: a second
    const auto later = heatRows();
    // Compares shares of the total, since the amount of heat may change as well. The small addend
    // keeps the check meaningful if nothing was above the cut-out at the start.
    EXPECT_GT(later[0] / later[1], 1.5f * start[0] / start[1] + 1e-3f); // the flames have risen
}

TEST_F(SimulationGl, SwarmFlies) {
    Face face = Face::make("Swarm", Effect::swarm, {}, 1.5f);
    const Layer layer(face, Layer::unit, Size{1500, 1000}, false, std::nullopt);
    const Uuid id = Uuid::make();
    ASSERT_TRUE(run(id, layer, 3));
    const auto before = readParticles(*simulation().state(id));
    // Frames a sixtieth apart take one step each, so no time is skipped between the two readings.
    for (int frame = 1; frame <= 6; ++frame)
        ASSERT_TRUE(run(id, layer, 3 + float(frame) / 60));
    const auto after = readParticles(*simulation().state(id));
    double moved = 0;
    int flying = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Only particles with b.w above zero are in flight. Index i is taken as the same particle
        // in both readings.
        if (after[i].b.w <= 0) continue;
        ++flying;
        moved += std::hypot(after[i].a.x - before[i].a.x, after[i].a.y - before[i].a.y);
        // The surface spans 1.5 by 1 in these units; particles may stray 0.2 beyond each edge.
        ASSERT_TRUE(after[i].a.x > -0.2f && after[i].a.x < 1.7f && after[i].a.y > -0.2f &&
                    after[i].a.y < 1.2f);
    }
    EXPECT_GT(flying, 50000);
    EXPECT_GT(moved / flying, 0.002); // a tenth of a second of flight
}

TEST_F(SimulationGl, EveryEffectAnswersTheSoundAndRepeatsFromAReset) {
    const MusicFrame loud{0.8f, 1, 0.5f, 0.5f, 1, {}};
    for (const Effect effect : {Effect::swarm, Effect::frost, Effect::embers}) {
        const Layer layer = fromCutOut(effect);
        // Three ids give three independent states, all reset at clock 4. The first two must agree,
        // and the third differs only in its sound.
        const Uuid a = Uuid::make(), b = Uuid::make(), c = Uuid::make();
        const auto quiet = run(a, layer, 4);
        const auto again = run(b, layer, 4);
        const auto heard = run(c, layer, 4, loud);
        ASSERT_TRUE(quiet && again && heard);
        const auto& size = simulation().state(a)->lightSize;
        const auto p = readParticles(*simulation().state(a)), q = readParticles(*simulation().state(b));
        // Compares bytes, not values within a tolerance: any random choice must follow from the
        // inputs and never from the id or earlier runs.
        EXPECT_EQ(std::memcmp(p.data(), q.data(), p.size() * sizeof(Particle)), 0) << int(effect);
        const float silent = meanLight(quiet->light, size[0], size[1]);
        EXPECT_GT(silent, 0) << int(effect); // calm, never dead
        EXPECT_FLOAT_EQ(meanLight(again->light, size[0], size[1]), silent) << int(effect);
        EXPECT_GT(meanLight(heard->light, size[0], size[1]), 1.1f * silent) << int(effect);
    }
}

TEST_F(SimulationGl, StatesFollowEffectAspectAndEmitter) {
    const Uuid id = Uuid::make();
    Face face = Face::make("Swarm", Effect::swarm, {}, 1);
    const Layer swarm(face, Layer::unit, Size{100, 100}, false, std::nullopt);
    const auto image = run(id, swarm, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->heat, image->light);
    EXPECT_EQ(simulation().state(id)->count, 147456);
    // With aspect 1 both sides get the full long side.
    EXPECT_EQ(simulation().state(id)->lightSize, (std::array<int, 2>{1920, 1920}));
    // An empty emitter list still has its one-vector segment buffer.
    GLint64 bytes = 0;
    glGetNamedBufferParameteri64v(simulation().state(id)->segments.get(), GL_BUFFER_SIZE, &bytes);
    EXPECT_EQ(bytes, 16);

    Layer frost = fromCutOut(Effect::frost);
    // Matches the swarm's aspect, so only the effect and emitter differ from the frame before. The
    // gap of 0.1 s would not cause a restart by itself.
    frost.u.tintAspect.w = 1;
    ASSERT_TRUE(run(id, frost, 1.1f));
    const auto* state = simulation().state(id);
    EXPECT_EQ(state->count, 73728);
    EXPECT_EQ(state->seconds, 1.1f);
    ASSERT_TRUE(run(id, frost, 1.1f + 1.0f / 60));
    // The same address shows that the state was advanced in place, not replaced.
    EXPECT_EQ(simulation().state(id), state);
    EXPECT_NEAR(*state->seconds, 1.1f + 1.0f / 60, 1e-5f);
    // A changed emitter list restarts the same state.
    frost.emitter.pop_back();
    ASSERT_TRUE(run(id, frost, 1.1f + 2.0f / 60));
    EXPECT_EQ(simulation().state(id), state);
    // The gap is only a sixtieth, so the restart comes from the shorter list. A reset takes the
    // frame's time as its clock exactly, hence no tolerance.
    EXPECT_EQ(state->seconds, 1.1f + 2.0f / 60);
    EXPECT_EQ(state->contour, frost.emitter);

    // Trace has no particles to simulate, and an aspect of 0 gives no usable size; both are
    // refused with an empty result.
    EXPECT_FALSE(simulation().encode(id, Effect::trace, 1, 0.5f, 1, {}, {}, {}, true));
    EXPECT_FALSE(simulation().encode(id, Effect::swarm, 0, 0.5f, 1, {}, {}, {}, true));
    // An empty set of ids to keep drops every state, so the state pointer taken above must not be
    // followed after this.
    simulation().retain({});
    EXPECT_EQ(simulation().state(id), nullptr);
}

} // namespace
} // namespace velmo
