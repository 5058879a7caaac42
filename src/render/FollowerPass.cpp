// The follower background's GPU side: the chain model is stepped on the CPU, its segments are
// rasterised as short quads into four half-float targets whose 16 channels keep, by minimum
// blending, each pixel's distance to each ribbon, and an image pass shades the ribbons from those
// distances and a palette.

#include "render/ComputeSupport.h"
#include "render/ProjectBackgrounds.h"

namespace velmo {

namespace {

constexpr std::string_view segmentName = "pbFollowerSegment";
constexpr std::string_view distanceName = "pbFollowerDistance";
// Channels not near any ribbon hold this distance (the shaders' FAR).
constexpr float far = 10000;
constexpr int segmentBinding = 1, paletteBinding = 1;
constexpr int steppedAtMost = 4, preroll = 360;

} // namespace

bool ProjectBackgrounds::Follower::make(int width, int height) {
    static constexpr GLenum attachments[4] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1,
                                              GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT3};
    GLuint made = 0;
    glCreateFramebuffers(1, &made);
    framebuffer.reset(made);
    if (!made) return false;
    for (int k = 0; k < 4; ++k) {
        distances[std::size_t(k)] = gl::texture(GL_RGBA16F, width, height, 1, "Velmo · follower distances");
        if (!distances[std::size_t(k)]) return false;
        glNamedFramebufferTexture(made, attachments[k], distances[std::size_t(k)].get(), 0);
    }
    glNamedFramebufferDrawBuffers(made, 4, attachments);
    if (glCheckNamedFramebufferStatus(made, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    gl::label(GL_FRAMEBUFFER, made, "Velmo · follower distances");
    GLuint buffers[2] = {};
    glCreateBuffers(2, buffers);
    segments.reset(buffers[0]);
    palette.reset(buffers[1]);
    if (!segments || !palette) return false;
    glNamedBufferStorage(buffers[1], sizeof(std::array<Float4, Ribbons::paletteSize>), nullptr,
                         GL_DYNAMIC_STORAGE_BIT);
    gl::label(GL_BUFFER, buffers[0], "Velmo · follower segments");
    gl::label(GL_BUFFER, buffers[1], "Velmo · follower palette");
    return true;
}

bool ProjectBackgrounds::follower(State& state, GLuint image, Uniforms u) {
    const int width = state.extent.width, height = state.extent.height;
    const float s = float(height) / 1080.0f;
    const float time = u.clock.x;
    Follower& f = state.follower;

    std::vector<float> steps;
    if (!f.ribbons) {
        f.ribbons = Ribbons::make(width, height);
        state.clock.seconds = time;
        steps = lead(preroll, time);
        if (!f.make(width, height)) f.framebuffer.reset();
    } else {
        steps = due(state.clock, time, steppedAtMost);
    }
    if (!f.framebuffer) return false;

    const float wander = u.clock.z * 2.0f * (1.0f + 1.2f * u.sound.x);
    for (const float t : steps)
        f.ribbons->step(t, wander);
    state.clock.frame += int(steps.size());
    const float swell = Ribbons::swell(u.grade.w);
    if (!steps.empty() || f.segmentCount == 0) {
        const std::vector<Float4> list = f.ribbons->segments(s, swell);
        // A fresh store each time, so the GPU may still read the last one.
        glNamedBufferData(f.segments.get(), GLsizeiptr(list.size() * sizeof(Float4)), list.data(),
                          GL_STREAM_DRAW);
        f.segmentCount = int(list.size() / 2);
    }
    const auto palette = f.ribbons->palette(s, swell);
    glNamedBufferSubData(f.palette.get(), 0, sizeof palette, palette.data());

    const GLuint distance = program(segmentName, distanceName, Format::rgba16f);
    if (!distance) return false;
    if (!steps.empty()) u.clock.x = steps.back();
    u.clock.y = float(state.clock.frame);

    // The distances: every channel starts far, each segment's quad keeps the nearer.
    gl::beginPass(f.framebuffer.get(), width, height, {far, far, far, far});
    glEnable(GL_BLEND);
    glBlendEquation(GL_MIN);
    glUseProgram(distance);
    uniforms_.bind(u);
    glBindBufferRange(GL_SHADER_STORAGE_BUFFER, segmentBinding, f.segments.get(), 0,
                      GLsizeiptr(f.segmentCount) * 2 * GLsizeiptr(sizeof(Float4)));
    glBindVertexArray(vertexArray_.get());
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, f.segmentCount);
    glBlendEquation(GL_FUNC_ADD);
    glDisable(GL_BLEND);

    // The picture, from the distances and the palette.
    u.extra0 = {float(Ribbons::count), 0, 0, 0};
    glBindBufferBase(GL_UNIFORM_BUFFER, paletteBinding, f.palette.get());
    GLuint textures[4];
    for (std::size_t k = 0; k < 4; ++k)
        textures[k] = f.distances[k].get();
    glBindTextures(0, 4, textures);
    drawTriangle(state.output, image, u);
    glBindTextures(0, 4, nullptr);
    return true;
}

} // namespace velmo
