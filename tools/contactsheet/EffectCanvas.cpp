/*
 * Draws one effect into an offscreen texture with the surface shaders and returns its RGBA pixels.
 * Construction loads the shader sources and creates the shared GL objects, so a context must
 * already be current. render() then has prepare() build the program on first use, fills the
 * uniforms through block(), draws four vertices and reads the texture back. If a program cannot be
 * built, the message is kept in error_ and the pixel vector is empty.
 */
#include "EffectCanvas.h"

#include "document/Effect.h"
#include "document/FeatureDesign.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmo::preview {

namespace {

// Indexed directly by effect number, so the order must match the values of Effect.
constexpr const char* names[effectCount] = {
    "trace",  "ripple",     "prism",  "vault",    "relief",  "mercury",  "caustics", "aurora",
    "swarm",  "silk",       "mandala", "strata",  "overgrowth", "neural", "bloom",   "fracture",
    "erosion", "frost",     "embers", "abyss",    "blueMarble", "features",
};

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

void setQuadLoop(Uniforms& b, float aspect) {
    // The surface's own quad loop, edge lengths relative to its height.
    const float l[4] = {aspect, 1, aspect, 1};
    // For an aspect of 1.25 the loop is 4.5 long: the starts are 0, 0.278, 0.5 and 0.778, the
    // spans 0.278 and 0.222 in turn.
    const float s = l[0] + l[1] + l[2] + l[3];
    b.starts[0] = 0;
    b.starts[1] = l[0] / s;
    b.starts[2] = (l[0] + l[1]) / s;
    b.starts[3] = 1 - l[3] / s;
    for (int k = 0; k < 4; ++k) b.spans[std::size_t(k)] = l[k] / s;
}

} // namespace

const char* effectName(int effect) { return effect >= 0 && effect < effectCount ? names[effect] : "?"; }

Uniforms block(const Surface& s) {
    Uniforms b;
    // Together with the next two lines this sets the identity, so the surface is not warped.
    b.warp[0].x = 1;
    b.warp[1].y = 1;
    b.warp[2].z = 1;
    const Rgb tint = velmo::tint(Effect(s.effect));
    b.tintAspect = {tint.r, tint.g, tint.b, 0};
    b.tintAspect[3] = s.aspect;
    b.params[0] = s.time;
    b.params[1] = s.intensity;
    b.params[2] = s.sound.level;
    b.params[3] = s.sound.bass;
    b.mode[0] = 1;
    b.mode[2] = float(s.cutEntries);
    b.mode[3] = s.detail;
    setQuadLoop(b, s.aspect);
    // Has to follow setQuadLoop, whose starts it replaces for effects with an origin. The style
    // below replaces the first span in the same way.
    if (hasOrigin(Effect(s.effect)))
        for (int k = 0; k < 4; ++k) b.starts[std::size_t(k)] = s.origin[std::size_t(k)];
    if (s.effect == 21) b.spans[0] = float(s.style);
    b.bands[0] = s.sound.mid;
    b.bands[1] = s.sound.high;
    b.bands[2] = s.sound.onset;
    // A steady tone as the waveform and histories that decay from the present moment.
    const float loud = std::max({s.sound.level, s.sound.bass, s.sound.mid, s.sound.high});
    for (int k = 0; k < 16; ++k) {
        b.wave[std::size_t(k)] = loud * 0.8f * std::sin(float(k) * 0.9f + s.time * 7.0f);
        // Falls from 1 at entry 0 to 0.78 at entry 1 and about 0.02 at entry 15.
        const float fade = std::exp(-float(k) * 0.25f);
        b.echo[std::size_t(k)] = s.sound.onset * fade;
        b.low[std::size_t(k)] = s.sound.bass * fade;
        b.middle[std::size_t(k)] = s.sound.mid * fade;
        b.upper[std::size_t(k)] = s.sound.high * fade;
    }
    b.mapping[0] = float(s.mapping);
    b.mapping[1] = s.halfArc;
    return b;
}

EffectCanvas::EffectCanvas(const std::string& shaderRoot) {
    namespace fs = std::filesystem;
    std::error_code failure;
    // Errors go into the code and end the loop instead of throwing. A missing folder leaves the
    // list empty, and the failure surfaces later in prepare().
    for (fs::recursive_directory_iterator it(shaderRoot, failure), end; !failure && it != end; it.increment(failure)) {
        if (!it->is_regular_file()) continue;
        std::string text;
        if (!readFile(it->path().string(), text)) continue;
        // Relative paths with forward slashes on every platform, to match names such as
        // "surface.vert".
        paths_.push_back(fs::relative(it->path(), shaderRoot).generic_string());
        texts_.push_back(std::move(text));
    }
    // A separate pass, because the entries view strings in these two vectors, and growing the
    // vectors further would move them.
    for (std::size_t i = 0; i < paths_.size(); ++i) files_.push_back({paths_[i], texts_[i]});
    GLuint name = 0;
    glCreateVertexArrays(1, &name);
    vertexArray_.reset(name);
    glCreateBuffers(1, &name);
    uniforms_.reset(name);
    // The flag is what permits render() to update the buffer with glNamedBufferSubData.
    glNamedBufferStorage(name, sizeof(Uniforms), nullptr, GL_DYNAMIC_STORAGE_BIT);
}

bool EffectCanvas::prepare(int effect) {
    // Only successful programs are stored, so a failed effect is compiled again on the next call.
    if (programs_.count(effect)) return true;
    try {
        const ShaderName vertex = compileShader(GL_VERTEX_SHADER, "surface.vert", {}, files_);
        const ShaderName fragment = compileShader(GL_FRAGMENT_SHADER, "surface.frag",
                                                  "#define PIPELINE " + std::to_string(effect) + "\n", files_);
        programs_[effect] = linkProgram(vertex.get(), fragment.get(), effectName(effect));
    } catch (const RendererError& failure) {
        error_ = std::string(effectName(effect)) + ": " + failure.what();
        return false;
    }
    return true;
}

std::vector<unsigned char> EffectCanvas::render(const Surface& surface, int width, int height) {
    if (!prepare(surface.effect)) return {};
    Surface s = surface;
    // Effect 21 without cuts shows the sample design, packed into the cut array. cutEntries stays
    // 0, so the shader is told of no cut entries although the array holds data.
    if (s.effect == 21 && s.cuts.empty()) {
        s.cutEntries = 0;
        FeatureDesign::sample().pack(s.cuts, s.aspect);
    }
    // GL rejects a buffer of size zero, so an empty list gets one unused entry.
    if (s.cuts.empty()) s.cuts.push_back({0, 0});
    // Built only now, since the block copies the cutEntries that may have changed above.
    const Uniforms b = block(s);
    glNamedBufferSubData(uniforms_.get(), 0, sizeof b, &b);
    GLuint cutBuffer = 0;
    glCreateBuffers(1, &cutBuffer);
    const BufferName cutOwner(cutBuffer);
    glNamedBufferStorage(cutBuffer, GLsizeiptr(s.cuts.size() * sizeof(s.cuts[0])), s.cuts.data(), 0);

    GLuint texture = 0, framebuffer = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, width, height);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
    // Flips the vertical axis so that the first row read back is the top of the picture.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    // Blending for colours already multiplied by their alpha, over the opaque black of the clear.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // A core profile refuses to draw without a bound vertex array, even one with no attributes set
    // up.
    glBindVertexArray(vertexArray_.get());
    glUseProgram(programs_[s.effect].get());
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, uniforms_.get());
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, cutBuffer);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glFinish();
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(pixels.size()), pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_BLEND);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    return pixels;
}

} // namespace velmo::preview
