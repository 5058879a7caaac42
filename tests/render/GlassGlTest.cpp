// The liquid glass on the headless GL driver: its programs build with either way of layering
// the probes, a probe lookup toward a direction sees what was drawn there, the picture moves
// and has structure, and the glass shows, bent, what lies behind it.

#include "BackgroundsFixture.h"
#include "render/BackgroundGlass.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace velmo {
namespace {

using PB = ProjectBackgrounds;
using Layering = BackgroundGlass::Layering;

class GlassGl : public test::BackgroundsTest {
protected:
    static std::vector<Layering> layerings() {
        std::vector<Layering> all{Layering::geometry};
        if (BackgroundGlass::layering() == Layering::vertex) all.push_back(Layering::vertex);
        return all;
    }
    std::vector<float> glass(float time, float detail, const MusicFrame& sound = {}) {
        return luma(BackgroundPreset::liquidGlass, time, detail, sound);
    }
};

TEST_F(GlassGl, ProgramsBuildWithEitherLayering) {
    for (const Layering layering : layerings()) {
        BackgroundGlass glass(layering);
        std::string failure;
        EXPECT_NE(glass.probeProgram(&failure), 0u) << failure;
        EXPECT_NE(glass.surfaceProgram(&failure), 0u) << failure;
    }
    for (const std::string_view fragment : {"pbGlassEncode", "pbGlassFXAA"}) {
        std::string failure;
        EXPECT_NE(backgrounds_->program("pbTriangle", fragment, PB::Format::rgba8, &failure), 0u) << failure;
    }
}

// A probe drawn with one small blob of glass: a lookup toward the blob sees it, lookups toward
// its mirror images across each axis see nothing, whichever way the faces were layered.
TEST_F(GlassGl, AProbeLookupTowardADirectionSeesWhatWasDrawnThere) {
    static constexpr ShaderFile files[] = {
        {"lookup.comp", "layout(local_size_x = 1) in;\n"
                        "layout(binding = 0) uniform samplerCube probe;\n"
                        "layout(std430, binding = 0) buffer Lookups { vec4 at[]; };\n"
                        "void main() { at[gl_GlobalInvocationID.x] = textureLod(probe, "
                        "at[gl_GlobalInvocationID.x].xyz, 0.0); }\n"},
    };
    const ProgramName lookup = computeProgram("lookup.comp", "Velmo · probe lookup", files);
    const std::array<float, 3> directions[] = {
        {1, 0, 0},  {-1, 0, 0},      {0, 1, 0},        {0, -1, 0},        {0, 0, 1},
        {0, 0, -1}, {1, 0.5f, 0.3f}, {-0.4f, 1, 0.5f}, {0.5f, -0.4f, -1}, {-1, -0.5f, 0.4f},
    };
    const Float4 centre{1, 2, 3, 1};
    auto targets = GlassTargets::make(16, 16);
    ASSERT_TRUE(targets);
    for (const Layering layering : layerings()) {
        BackgroundGlass glass(layering);
        for (const auto& d : directions) {
            SCOPED_TRACE(::testing::Message() << (layering == Layering::vertex ? "vertex" : "geometry")
                                              << " layering, toward " << d[0] << " " << d[1] << " " << d[2]);
            const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            GlassRingUniforms blob;
            blob.shape = {0.3f, 0.3f, 0.6f, 0};
            blob.place = {centre.x + 7 * d[0] / length, centre.y + 7 * d[1] / length,
                          centre.z + 7 * d[2] / length, 0};
            blob.grid = {float(BackgroundGlass::probeColumns), float(BackgroundGlass::probeRows), 1, 0};
            blob.eye = centre;
            ASSERT_TRUE(glass.drawProbe(*targets, 0, std::span(&blob, 1)));

            // The direction itself, then its mirror across each axis it leans along.
            std::vector<Float4> at{{d[0], d[1], d[2], 0}};
            for (int axis = 0; axis < 3; ++axis)
                if (d[std::size_t(axis)] != 0) {
                    Float4 mirrored{d[0], d[1], d[2], 0};
                    mirrored[std::size_t(axis)] = -mirrored[std::size_t(axis)];
                    at.push_back(mirrored);
                }
            GLuint name = 0;
            glCreateBuffers(1, &name);
            const BufferName buffer(name);
            glNamedBufferStorage(name, GLsizeiptr(at.size() * sizeof(Float4)), at.data(),
                                 GL_DYNAMIC_STORAGE_BIT);
            glUseProgram(lookup.get());
            glBindTextureUnit(0, targets->probes[0].get());
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, name);
            glDispatchCompute(GLuint(at.size()), 1, 1);
            glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
            std::vector<Float4> seen(at.size());
            glGetNamedBufferSubData(name, 0, GLsizeiptr(seen.size() * sizeof(Float4)), seen.data());
            EXPECT_GT(seen[0].w, 0.99f) << "the blob is not where it was drawn";
            for (std::size_t i = 1; i < seen.size(); ++i)
                EXPECT_LT(seen[i].w, 0.01f) << "the blob shows mirrored, lookup " << i;
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlassGl, ThePictureMovesAndAnswersItsControls) {
    MusicFrame loud;
    loud.level = 0.9f;
    loud.bass = 1;
    loud.onset = 1;
    const auto a = glass(4, 0.5f), b = glass(6.5f, 0.5f);
    const auto still = glass(4, 0), liquid = glass(4, 1), heard = glass(4, 0.5f, loud);
    if (HasFailure()) return;
    for (const auto* picture : {&a, &b, &still, &liquid})
        EXPECT_GT(spread(*picture), 0.05f);
    EXPECT_GT(difference(a, b), 0.02f) << "time";
    EXPECT_GT(difference(still, liquid), 0.02f) << "detail";
    EXPECT_GT(difference(a, heard), 0.01f) << "sound";
    // The picture wraps every 15 s without a seam.
    EXPECT_LT(difference(glass(4, 0.5f), glass(19, 0.5f)), 0.01f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Each probe filled by hand with one opaque face, and the frame drawn again within 1/15 s so the
// probes are kept: the glass turns the colour of the face behind it (away from the camera) far
// more than that of the face in front of it, which it can only mirror.
TEST_F(GlassGl, TheGlassShowsWhatLiesBehindIt) {
    constexpr int width = 240, height = 160;
    auto output = RenderTarget::make(width, height);
    auto targets = GlassTargets::make(width, height);
    ASSERT_TRUE(output && targets);
    BackgroundGlass glass;
    const auto e = PB::extent(int(BackgroundPreset::liquidGlass), 1.5f, 0, false, 1);
    PB::Uniforms frame = PB::uniforms(int(BackgroundPreset::liquidGlass), *e, 5, 0.5f, {});
    frame.size = {float(width), float(height), 1.0f / width, 1.0f / height};
    ASSERT_TRUE(glass.draw(*backgrounds_, *targets, *output, frame));
    ASSERT_EQ(targets->captured, 5.0f);

    // Mean green over red and blue across the picture, with every probe's face `face` green
    // (none for -1).
    const auto greenWith = [&](int face) {
        const std::array<float, 4> clear{0, 0, 0, 0}, green{0, 3, 0, 1};
        for (const TextureName& probe : targets->probes)
            for (int level = 0; level < GlassTargets::probeLevels; ++level) {
                const int size = GlassTargets::probeSize >> level;
                glClearTexImage(probe.get(), level, GL_RGBA, GL_FLOAT, clear.data());
                if (face >= 0)
                    glClearTexSubImage(probe.get(), level, 0, 0, face, size, size, 1, GL_RGBA, GL_FLOAT,
                                       green.data());
            }
        frame.clock.x = 5 + 1.0f / 30;
        EXPECT_TRUE(glass.draw(*backgrounds_, *targets, *output, frame));
        EXPECT_EQ(targets->captured, 5.0f) << "the probes were redrawn";
        const auto rgba = test::readTexture(output->texture(), width, height);
        double excess = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            excess += rgba[i + 1] - 0.5 * (rgba[i] + rgba[i + 2]);
        return excess / double(width * height);
    };
    const double behind = greenWith(5), front = greenWith(4), none = greenWith(-1);
    EXPECT_GT(behind - none, 10);
    EXPECT_GT(behind - none, 3 * std::max(front - none, 1.0));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
} // namespace velmo
