// The particle engine and the collision field on the headless GL driver: the mote record and the
// uniform block as the driver lays them out, motes read back after real dispatches (emitted from
// the origin, aimed along the direction, moving as their preset's model says, bounced off a
// surface in front), deterministic pre-rolls, and the states and fields the engines keep.

#include "RendererFixture.h"
#include "harness/RendererTestHook.h"
#include "harness/Shapes.h"
#include "render/ParticleRules.h"
#include "render/ShaderFiles.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <vector>

namespace velmo {
namespace {

constexpr float pi = std::numbers::pi_v<float>;

std::vector<Mote> readMotes(const ParticleEngine::State& state) {
    std::vector<Mote> motes(std::size_t(state.count));
    glFinish();
    glGetNamedBufferSubData(state.motes.get(), 0, GLsizeiptr(motes.size() * sizeof(Mote)), motes.data());
    return motes;
}

// The motes that are drawn: born, with a size.
std::vector<Mote> shown(const std::vector<Mote>& motes) {
    std::vector<Mote> result;
    for (const Mote& m : motes)
        if (m.age >= 0 && m.size > 0) result.push_back(m);
    return result;
}

ParticleSettings calm(ParticlePreset preset) {
    ParticleSettings s(preset);
    s.turbulence = 0;
    s.collisions = false;
    return s;
}

class ParticlesGl : public test::RendererTest {
protected:
    ParticleEngine& engine() { return RendererTestHook::particleEngine(*renderer_); }
    // Encodes one surface's particles live at `time` and reads its motes back.
    std::vector<Mote> run(const Uuid& id, const ParticleSettings& s, float time, float aspect = 1.5f,
                          const MusicFrame& sound = {}) {
        EXPECT_NE(engine().encode(id, s, aspect, {1, 1, 1}, time, sound, 0, true), 0u);
        const auto* state = engine().state(id);
        if (!state) return {};
        return readMotes(*state);
    }
};

TEST_F(ParticlesGl, TheDriverLaysOutTheMoteAndTheBlockAsTheStructsDo) {
    std::vector<ShaderFile> files(embeddedShaders().begin(), embeddedShaders().end());
    const ShaderFile probe{"probe.comp", R"(#include "particles/particles.glsl"
layout(local_size_x = 1) in;
void main() { motes[0].x = P.clock.x + float(P.counts.x + P.flags.x) + float(trails[0]); }
)"};
    files.push_back(probe);
    const ProgramName program = computeProgram("probe.comp", "probe", files);

    const GLuint block = glGetProgramResourceIndex(program.get(), GL_UNIFORM_BLOCK, "Particles");
    ASSERT_NE(block, GL_INVALID_INDEX);
    const GLenum sizeProperty = GL_BUFFER_DATA_SIZE;
    GLint size = 0;
    glGetProgramResourceiv(program.get(), GL_UNIFORM_BLOCK, block, 1, &sizeProperty, 1, nullptr, &size);
    EXPECT_EQ(size, GLint(sizeof(ParticleUniforms)));
    const std::pair<const char*, std::size_t> lanes[] = {
        {"Particles.clock", offsetof(ParticleUniforms, clock)},
        {"Particles.emitter", offsetof(ParticleUniforms, emitter)},
        {"Particles.motion", offsetof(ParticleUniforms, motion)},
        {"Particles.look", offsetof(ParticleUniforms, look)},
        {"Particles.sound", offsetof(ParticleUniforms, sound)},
        {"Particles.tint", offsetof(ParticleUniforms, tint)},
        {"Particles.counts", offsetof(ParticleUniforms, counts)},
        {"Particles.flags", offsetof(ParticleUniforms, flags)},
    };
    const GLenum offsetProperty = GL_OFFSET;
    for (const auto& [name, offset] : lanes) {
        const GLuint index = glGetProgramResourceIndex(program.get(), GL_UNIFORM, name);
        ASSERT_NE(index, GL_INVALID_INDEX) << name;
        GLint at = -1;
        glGetProgramResourceiv(program.get(), GL_UNIFORM, index, 1, &offsetProperty, 1, nullptr, &at);
        EXPECT_EQ(at, GLint(offset)) << name;
    }

    for (std::size_t k = 0; k < moteFields.size(); ++k) {
        const std::string name = "motes[0]." + std::string(moteFields[k]);
        const GLuint index = glGetProgramResourceIndex(program.get(), GL_BUFFER_VARIABLE, name.c_str());
        ASSERT_NE(index, GL_INVALID_INDEX) << name;
        const GLenum properties[] = {GL_OFFSET, GL_TOP_LEVEL_ARRAY_STRIDE};
        GLint values[2] = {-1, -1};
        glGetProgramResourceiv(program.get(), GL_BUFFER_VARIABLE, index, 2, properties, 2, nullptr, values);
        EXPECT_EQ(values[0], GLint(k * sizeof(float))) << name;
        EXPECT_EQ(values[1], GLint(sizeof(Mote))) << name;
    }
}

TEST_F(ParticlesGl, MotesLeaveTheOriginAlongTheDirection) {
    ParticleSettings s = calm(ParticlePreset::fountain);
    s.origin = {0.3f, 0.8f};
    s.direction = 300; // up and to the right on the y-down surface
    s.spread = 0;
    s.gravity = 0;
    const float aspect = 1.5f;
    const auto motes = shown(run(Uuid::make(), s, 5, aspect));
    ASSERT_GT(motes.size(), 1000u);
    const float dx = std::cos(300 * pi / 180), dy = std::sin(300 * pi / 180);
    const float ox = 0.3f * aspect, oy = 0.8f;
    int checked = 0;
    for (const Mote& m : motes) {
        const float rx = m.x - ox, ry = m.y - oy;
        EXPECT_NEAR(rx * dy - ry * dx, 0, 1e-3f) << m.x << ", " << m.y; // on the ray
        EXPECT_GE(rx * dx + ry * dy, -1e-4f);                           // ahead of the origin
        EXPECT_NEAR(m.vx * dy - m.vy * dx, 0, 1e-3f);                   // moving along it
        ++checked;
    }
    EXPECT_EQ(checked, int(motes.size()));
}

// What each preset's model does with its defaults: where its motes go and how they move.
TEST_F(ParticlesGl, EachPresetMovesAsItsModelSays) {
    const float aspect = 1.5f;
    struct Summary {
        float vx = 0, vy = 0, speed = 0, turning = 0, farthest = 0;
        int count = 0;
    };
    auto summarise = [&](ParticlePreset preset, bool young) {
        const ParticleSettings s = calm(preset);
        const auto motes = shown(run(Uuid::make(), s, 6, aspect));
        const float ox = s.origin.x * aspect, oy = s.origin.y;
        Summary sum;
        for (const Mote& m : motes) {
            if (young && m.age > 0.15f) continue;
            sum.vx += m.vx;
            sum.vy += m.vy;
            sum.speed += std::hypot(m.vx, m.vy);
            sum.turning += (m.x - ox) * m.vy - (m.y - oy) * m.vx;
            sum.farthest = std::max(sum.farthest, std::hypot(m.x - ox, m.y - oy));
            ++sum.count;
        }
        const float n = float(std::max(sum.count, 1));
        sum.vx /= n;
        sum.vy /= n;
        sum.speed /= n;
        sum.turning /= n;
        return sum;
    };
    const Summary rain = summarise(ParticlePreset::rain, false);
    EXPECT_GT(rain.vy, 1.5f); // falls fast
    const Summary snow = summarise(ParticlePreset::snow, false);
    EXPECT_GT(snow.vy, 0.1f);
    EXPECT_LT(snow.speed, rain.speed / 3); // drifts down slowly
    const Summary fountain = summarise(ParticlePreset::fountain, true);
    EXPECT_LT(fountain.vy, -1); // launched straight up
    const Summary sparks = summarise(ParticlePreset::sparks, true);
    EXPECT_GT(sparks.vx, 0.2f); // up and to the right (324°)
    EXPECT_LT(sparks.vy, -0.1f);
    const Summary vortex = summarise(ParticlePreset::vortex, false);
    EXPECT_GT(std::abs(vortex.turning), 0.05f); // turns about its centre
    const Summary fireflies = summarise(ParticlePreset::fireflies, false);
    EXPECT_LT(fireflies.farthest, 0.75f); // hover about the origin
    EXPECT_LT(fireflies.speed, 0.2f);
    const Summary confetti = summarise(ParticlePreset::confetti, true);
    EXPECT_LT(confetti.vy, -0.5f); // thrown up
    const Summary meteors = summarise(ParticlePreset::meteors, false);
    EXPECT_GT(meteors.vx, 0);
    EXPECT_GT(meteors.vy, 0); // down and to the right (32°)
    for (const Summary* s : {&rain, &snow, &fountain, &sparks, &vortex, &fireflies, &confetti, &meteors})
        EXPECT_GT(s->count, 0);
}

TEST_F(ParticlesGl, APreRollIsTheSameFromTheSameClockAndLeavesTheLivePopulationAlone) {
    const ParticleSettings s(ParticlePreset::sparks);
    const Uuid a = Uuid::make(), b = Uuid::make();
    const auto first = run(a, s, 3.25f), second = run(b, s, 3.25f);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Mote)), 0);
    const auto later = run(b, s, 3.25f + 1.0f / 60);
    EXPECT_NE(std::memcmp(first.data(), later.data(), first.size() * sizeof(Mote)), 0);

    // A thumbnail (not persistent) pre-rolls a population of its own.
    const ParticleEngine::State* live = engine().state(a);
    const auto clock = live->clock;
    EXPECT_NE(engine().encode(a, s, 1.5f, {1, 1, 1}, 40, {}, 0, false), 0u);
    EXPECT_EQ(engine().state(a), live);
    EXPECT_EQ(live->clock.seconds, clock.seconds);
    EXPECT_EQ(live->clock.steps, clock.steps);
}

TEST_F(ParticlesGl, StatesFollowTheirKindAndAspectAndUnusableInputsGiveNoTexture) {
    const Uuid id = Uuid::make();
    ParticleSettings s(ParticlePreset::rain);
    for (const float aspect : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(engine().encode(id, s, aspect, {1, 1, 1}, 1, {}, 0, true), 0u) << aspect;
    EXPECT_EQ(engine().encode(id, s, 1, {1, 1, 1}, std::numeric_limits<float>::infinity(), {}, 0, true), 0u);
    EXPECT_EQ(engine().state(id), nullptr);

    const GLuint rain = engine().encode(id, s, 1.5f, {1, 1, 1}, 1, {}, 0, true);
    ASSERT_NE(rain, 0u);
    const auto* state = engine().state(id);
    EXPECT_EQ(state->count, 7000);
    EXPECT_EQ(state->size, (std::array<int, 2>{1920, 1280}));
    s.rate = 0.2f; // only the rate: the same population and clock
    EXPECT_EQ(engine().encode(id, s, 1.5f, {1, 1, 1}, 1 + 1.0f / 60, {}, 0, true), rain);
    EXPECT_EQ(engine().state(id), state);
    EXPECT_EQ(state->clock.steps, 482u); // a pre-roll of 4 s, then two steps

    s.preset = ParticlePreset::snow;
    engine().encode(id, s, 1.5f, {1, 1, 1}, 1.05f, {}, 0, true);
    EXPECT_EQ(engine().state(id)->count, 6000);
    engine().encode(id, s, 2.0f, {1, 1, 1}, 1.07f, {}, 0, true);
    EXPECT_EQ(engine().state(id)->size, (std::array<int, 2>{1920, 960}));

    const Uuid other = Uuid::make();
    engine().encode(other, s, 1, {1, 1, 1}, 1, {}, 0, true);
    engine().retain(std::span(&other, 1));
    EXPECT_EQ(engine().state(id), nullptr);
    EXPECT_NE(engine().state(other), nullptr);
}

TEST_F(ParticlesGl, LightLandsOnTheTextureWhereTheMotesAreInTheTint) {
    ParticleSettings s(ParticlePreset::fireflies);
    s.collisions = false;
    s.origin = {0.25f, 0.5f};
    const GLuint light = engine().encode(Uuid::make(), s, 1, {1, 1, 0}, 5, {}, 0, false);
    ASSERT_NE(light, 0u);
    // The top mip level of a 1920 × 1920 texture is 1 × 1; level 8 is 7 × 7.
    std::vector<float> texels(7 * 7 * 4);
    glFinish();
    glGetTextureImage(light, 8, GL_RGBA, GL_FLOAT, GLsizei(texels.size() * sizeof(float)), texels.data());
    auto at = [&](int x, int y) { return texels[std::size_t((y * 7 + x) * 4)]; };
    EXPECT_GT(at(1, 3) + at(2, 3), 10 * (at(5, 3) + at(6, 3)) + 1e-4f); // around the origin, not far right
    float red = 0, blue = 0;
    for (std::size_t k = 0; k < texels.size(); k += 4) {
        red += texels[k];
        blue += texels[k + 2];
    }
    EXPECT_LT(blue, 0.05f * red); // a yellow tint gives yellow light
}

// A fountain straight up into a surface in front of it: every mote stays out of the obstacle.
TEST_F(ParticlesGl, MotesBounceOffASurfaceInFrontAndNeverStayInsideIt) {
    constexpr int width = 192, height = 108;
    const Size canvas{double(width), double(height)};
    Face jet = Face::make("Jet", Effect::trace, {}, 16.0f / 9);
    jet.selectLibrary(MaterialLibrary::particles);
    jet.particles = ParticleSettings(ParticlePreset::fountain);
    jet.particles->origin = {0.5f, 0.9f};
    jet.particles->spread = 10;
    jet.particles->turbulence = 0;
    jet.particles->velocity = 1.4f;
    const Layer below(jet, Layer::unit, canvas, false, std::nullopt);
    // A bar across the middle of the picture, in front of the fountain.
    const std::vector<Vec2> bar{{0.3, 0.35}, {0.7, 0.35}, {0.7, 0.5}, {0.3, 0.5}};
    const Layer above(Face::make("Bar", Effect::trace, {}, 4), bar, canvas, false, std::nullopt);
    const std::array<Layer, 2> layers{below, above};
    auto target = RenderTarget::make(width, height);
    ASSERT_TRUE(target);
    for (int frame = 0; frame < 4; ++frame)
        ASSERT_TRUE(renderer_->render({&*target}, layers, 3 + float(frame) / 60, {}, true, false));
    const auto* state = engine().state(below.id);
    ASSERT_NE(state, nullptr);
    const float aspect = 16.0f / 9;
    int inside = 0, touched = 0, above_bar = 0;
    for (const Mote& m : shown(readMotes(*state))) {
        const float x = m.x / aspect, y = m.y;
        // One field pixel (1/576) of slack at the border.
        if (x > 0.3f + 0.003f && x < 0.7f - 0.003f && y > 0.35f + 0.003f && y < 0.5f - 0.003f) ++inside;
        if (m.flags > 0.5f) ++touched;
        if (x > 0.35f && x < 0.65f && y < 0.33f) ++above_bar;
    }
    EXPECT_EQ(inside, 0);
    EXPECT_GT(touched, 100);
    EXPECT_EQ(above_bar, 0); // nothing got through

    // Without collisions the same jet passes through the bar.
    Layer through = below;
    through.particles->collisions = false;
    const std::array<Layer, 2> open{through, above};
    ASSERT_TRUE(renderer_->render({&*target}, open, 9, {}, true, false));
    int passed = 0;
    for (const Mote& m : shown(readMotes(*engine().state(below.id))))
        if (m.x / aspect > 0.35f && m.x / aspect < 0.65f && m.y < 0.33f) ++passed;
    EXPECT_GT(passed, 100);
}

TEST_F(ParticlesGl, CollisionFieldsAreSignedDistancesAndCachedByTheirKey) {
    CollisionField& fields = RendererTestHook::collisions(*renderer_);
    Face face = Face::make("Holed", Effect::trace, {}, 1);
    face.selectLibrary(MaterialLibrary::particles);
    const Layer plain(face, Layer::unit, Size{100, 100}, false, std::nullopt);
    const std::array<Layer, 1> alone{plain};
    EXPECT_EQ(renderer_->obstacles(alone, 0), 0u); // no outline, no cut-outs, nothing in front

    face.cuts = {test::ring(32, {0.5, 0.5}, 0.2)};
    const Layer holed(face, Layer::unit, Size{100, 100}, false, std::nullopt);
    const std::array<Layer, 1> one{holed};
    const GLuint field = renderer_->obstacles(one, 0);
    ASSERT_NE(field, 0u);
    EXPECT_EQ(renderer_->obstacles(one, 0), field); // the same key: the cached field
    std::vector<float> d(576 * 576);
    glFinish();
    glGetTextureImage(field, 0, GL_RED, GL_FLOAT, GLsizei(d.size() * sizeof(float)), d.data());
    auto at = [&](double x, double y) { return d[std::size_t(int(y * 576) * 576 + int(x * 576))]; };
    EXPECT_NEAR(at(0.5, 0.5), -0.2f, 0.01f); // the cut-out's middle: inside the wall
    EXPECT_NEAR(at(0.9, 0.5), 0.2f, 0.01f);
    EXPECT_NEAR(at(0.5, 0.05), 0.25f, 0.01f);
    EXPECT_NEAR(at(0.72, 0.5), 0.02f, 0.005f);

    fields.retain({});
    EXPECT_NE(renderer_->obstacles(one, 0), 0u); // made again after pruning
}

} // namespace
} // namespace velmo
