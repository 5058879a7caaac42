/*
 * Renders glass rings in stages that feed one another: ring meshes go into layered cube maps, the
 * rings are then drawn sampling those cubes, and the resolved picture passes through an encode and
 * an anti-aliasing triangle to the output. BackgroundGlass::draw runs the sequence. GlassTargets
 * holds one surface's textures and the time of its last capture, while programs and index buffers
 * are built on first use and kept in BackgroundGlass. A ring's index also names its probe, so the
 * ring table and the cube maps must stay in the same order.
 */
#include "render/BackgroundGlass.h"

#include "document/Kinds.h"

#include <cmath>

namespace velmo {

namespace {

constexpr std::string_view surfaceVertexFile = "backgrounds/glass.vert";
constexpr std::string_view surfaceFragmentFile = "backgrounds/glassSurface.frag";
constexpr std::string_view probeVertexFile = "backgrounds/glassProbe.vert";
constexpr std::string_view probeGeometryFile = "backgrounds/glassProbe.geom";
constexpr std::string_view probeFragmentFile = "backgrounds/glassProbe.frag";
constexpr std::string_view triangle = "pbTriangle";
constexpr std::string_view encodeFragment = "pbGlassEncode";
// The last two are not compiled by this class: draw gets its full-target passes from the
// ProjectBackgrounds it is given. The first five are compiled in probeProgram and surfaceProgram.
constexpr std::array<std::string_view, 7> sources{
    surfaceVertexFile,
    surfaceFragmentFile,
    probeVertexFile,
    probeGeometryFile,
    probeFragmentFile,
    "backgrounds/glassEncode.frag",
    "backgrounds/glassFXAA.frag",
};

// At a steady 60 frames a second, three frames make 0.05 s, which is too soon, and four make
// 0.0667 s, so the probes are redrawn on every fourth frame.
constexpr float probeInterval = 1.0f / 15.0f;
// Frame times are sums of float steps: a capture 4/60 s back may measure a hair under 1/15 s.
constexpr float probeSlack = 1e-4f;
constexpr float loopSeconds = 15;

using PB = ProjectBackgrounds;

TextureName made(GLenum target, std::string_view label) {
    GLuint name = 0;
    // glCreateTextures fixes the target at creation, so the name can be given storage and
    // parameters without being bound first.
    glCreateTextures(target, 1, &name);
    if (name) gl::label(GL_TEXTURE, name, label);
    return TextureName(name);
}

bool complete(GLuint framebuffer) {
    return glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Both attachments use level 0. The name is owned before anything can fail, so returning empty for
// an incomplete framebuffer also deletes it.
FramebufferName framebufferOf(GLuint colour, GLuint depth, std::string_view label) {
    GLuint name = 0;
    glCreateFramebuffers(1, &name);
    FramebufferName framebuffer(name);
    if (!framebuffer) return {};
    glNamedFramebufferTexture(name, GL_COLOR_ATTACHMENT0, colour, 0);
    glNamedFramebufferTexture(name, GL_DEPTH_ATTACHMENT, depth, 0);
    if (!complete(name)) return {};
    gl::label(GL_FRAMEBUFFER, name, label);
    return framebuffer;
}

// The state the two 3D passes share: depth tested (less, written) in zero-to-one clip space,
// row 0 at the top, no blending, only the faces turned toward the eye drawn. The grids'
// triangles run clockwise seen from outside the ring; a cube face's projection is a mirror
// image (cube maps are left-handed), which turns them anticlockwise there.
void beginScene(GLuint framebuffer, int width, int height, std::array<float, 4> clear, bool mirrored) {
    gl::beginPass(framebuffer, width, height, clear);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(mirrored ? GL_CCW : GL_CW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The depth mask must be on before the clear below, because glClear leaves depth untouched
    // while depth writes are off. Clearing to 1, the far end, lets GL_LESS accept the first
    // surface at a pixel.
    glDepthMask(GL_TRUE);
    glClearDepthf(1);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
}

// Depth is needed only within a pass, since beginScene clears it again, so its contents are
// dropped rather than stored. Depth testing, culling and the winding then return to the OpenGL
// defaults for the flat passes that follow.
void endScene(GLuint framebuffer) {
    const GLenum depth = GL_DEPTH_ATTACHMENT;
    glInvalidateNamedFramebufferData(framebuffer, 1, &depth);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

} // namespace

const std::array<BackgroundGlass::Ring, 3> BackgroundGlass::rings{{
    {{-3.7f, 3.1f, 0.0f, -0.09f}, {4.0f, 4.05f, 0.4f, 0.105f}, 0.4f},
    {{-11.06f, 3.45f, 0.3f, -0.12f}, {3.08f, 2.66f, 0.43f, 0.12f}, 2.2f},
    {{3.93f, -3.5f, 0.5f, 0.06f}, {5.15f, 4.65f, 0.36f, 0.095f}, 4.1f},
}};

// A failure at any step returns null, and the half-filled object frees what it already holds. A
// new object has no capture time, so the first draw with it fills the probes.
std::unique_ptr<GlassTargets> GlassTargets::make(int width, int height) {
    if (width <= 0 || height <= 0 || !gl::fitsTexture(width, height)) return nullptr;
    auto t = std::make_unique<GlassTargets>();
    t->width = width;
    t->height = height;
    t->probeDepth = made(GL_TEXTURE_CUBE_MAP, "Velmo · glass probe depth");
    if (!t->probeDepth) return nullptr;
    glTextureStorage2D(t->probeDepth.get(), 1, GL_DEPTH_COMPONENT32F, probeSize, probeSize);
    for (std::size_t i = 0; i < t->probes.size(); ++i) {
        t->probes[i] = made(GL_TEXTURE_CUBE_MAP, "Velmo · glass probe");
        const GLuint probe = t->probes[i].get();
        if (!probe) return nullptr;
        // Nine levels are the full chain for 256 pixels: 256, 128, 64 and so on down to 1.
        // Changing probeSize means changing probeLevels with it.
        glTextureStorage2D(probe, probeLevels, GL_RGBA16F, probeSize, probeSize);
        glTextureParameteri(probe, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTextureParameteri(probe, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        for (const GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
            glTextureParameteri(probe, wrap, GL_CLAMP_TO_EDGE);
        // Attaching whole cube maps makes the framebuffer layered: one pass draws all six faces.
        t->probeFramebuffers[i] = framebufferOf(probe, t->probeDepth.get(), "Velmo · glass probe");
        if (!t->probeFramebuffers[i]) return nullptr;
    }
    t->colour = made(GL_TEXTURE_2D_MULTISAMPLE, "Velmo · glass scene");
    t->depth = made(GL_TEXTURE_2D_MULTISAMPLE, "Velmo · glass scene depth");
    if (!t->colour || !t->depth) return nullptr;
    // Colour and depth must agree in sample count and in fixed sample locations (the GL_TRUE), or
    // the scene framebuffer is incomplete.
    glTextureStorage2DMultisample(t->colour.get(), samples, GL_RGBA16F, width, height, GL_TRUE);
    glTextureStorage2DMultisample(t->depth.get(), samples, GL_DEPTH_COMPONENT32F, width, height, GL_TRUE);
    t->scene = framebufferOf(t->colour.get(), t->depth.get(), "Velmo · glass scene");
    t->resolved = gl::texture(GL_RGBA16F, width, height, 1, "Velmo · glass resolved");
    if (!t->scene || !t->resolved) return nullptr;
    t->resolvedFramebuffer = gl::framebuffer(t->resolved.get(), "Velmo · glass resolved");
    t->encoded = RenderTarget::make(width, height, false, "Velmo · glass encoded");
    if (!t->resolvedFramebuffer || !t->encoded) return nullptr;
    return t;
}

// With this extension a vertex shader may write gl_Layer itself; without it that is left to a
// geometry shader. The query needs a current context, and so does constructing a BackgroundGlass
// with the default argument.
BackgroundGlass::Layering BackgroundGlass::layering() {
    return epoxy_has_gl_extension("GL_ARB_shader_viewport_layer_array") ? Layering::vertex
                                                                        : Layering::geometry;
}

std::vector<std::uint16_t> BackgroundGlass::grid(int columns, int rows) {
    std::vector<std::uint16_t> indices;
    // Up to 65536 vertices the highest index is 65535, the last that fits 16 bits. The picture's
    // grid has 385 × 65 = 25025 vertices and the probes' 161 × 49 = 7889. A grid that is too large
    // or has no quads gives an empty list, which gridOf treats as failure.
    if (columns <= 0 || rows <= 0 || (columns + 1) * (rows + 1) > 65536) return indices;
    indices.reserve(std::size_t(columns) * std::size_t(rows) * 6);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // t is the quad's first corner and u the vertex one row further on. With two columns
            // the first quad has t = 0 and u = 3, giving triangles 0 3 1 and 3 4 1. Both wind the
            // same way, which the face culling in beginScene relies on.
            const int t = row * (columns + 1) + column, u = t + columns + 1;
            for (const int index : {t, u, t + 1, u, u + 1, t + 1})
                indices.push_back(std::uint16_t(index));
        }
    return indices;
}

// The absolute difference matters when the clock jumps back: going from 10 s to 2 s is a distance
// of 8 s and redraws at once, instead of keeping stale probes until time passes 10 s again.
bool BackgroundGlass::probesDue(std::optional<float> captured, float time) {
    return !captured || std::abs(time - *captured) >= probeInterval - probeSlack;
}

// A ring is left out of its own probe, because the probe's eye sits at that ring's place.
std::array<int, 2> BackgroundGlass::reflected(int probe) {
    return probe == 0 ? std::array{1, 2} : probe == 1 ? std::array{0, 2} : std::array{0, 1};
}

GlassRingUniforms BackgroundGlass::ringUniforms(int ring, const PB::Uniforms& frame,
                                                std::optional<int> probe) {
    const Ring& drawn = rings[std::size_t(ring)];
    const float time = frame.clock.x, detail = frame.clock.z;
    // Sound widens the wobble by up to 60% per unit of sound.x: a detail of 1 with sound.x at 0.5
    // gives 2 × 1.3 = 2.6.
    const float wobble = 2 * detail * (1 + 0.6f * frame.sound.x);
    const float aspect = frame.size.x / frame.size.y;
    GlassRingUniforms u;
    u.shape = drawn.shape;
    u.place = drawn.place;
    // Subtracting whole loops with floor keeps the time from 0 up to 15 for negative clocks too:
    // 32 s becomes 2 and -1 s becomes 14. Small values also keep float precision in the shader.
    u.motion = {time - loopSeconds * std::floor(time / loopSeconds), drawn.phase, wobble, wobble};
    if (probe) {
        const Float4& centre = rings[std::size_t(*probe)].place;
        u.grid = {float(probeColumns), float(probeRows), aspect, 0};
        u.eye = {centre.x, centre.y, centre.z, 1};
    } else {
        u.grid = {float(surfaceColumns), float(surfaceRows), aspect, 0};
        u.eye = {0, 0, 0, 1 + 0.5f * frame.sound.w};
    }
    return u;
}

std::span<const std::string_view> BackgroundGlass::files() {
    return sources;
}

BackgroundGlass::BackgroundGlass(Layering layering) : layering_(layering) {}

BackgroundGlass::~BackgroundGlass() = default;

// The cache is keyed by the column count alone, so grids in use must differ in it, as 384 and 160
// do. Pointers into a std::map survive later insertions, so draw can hold the picture's grid while
// drawProbe adds its own. A failure is not cached and is tried again on the next call.
const BackgroundGlass::Grid* BackgroundGlass::gridOf(int columns, int rows) {
    auto found = grids_.find(columns);
    if (found != grids_.end()) return &found->second;
    const std::vector<std::uint16_t> indices = grid(columns, rows);
    if (indices.empty()) return nullptr;
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    BufferName indexBuffer(buffer);
    VertexArrayName vertexArray = gl::vertexArray("Velmo · glass grid");
    if (!buffer || !vertexArray) return nullptr;
    // The flags of 0 make the storage immutable and closed to updates from the CPU; the indices
    // are written once, here.
    glNamedBufferStorage(buffer, GLsizeiptr(indices.size() * sizeof(std::uint16_t)), indices.data(), 0);
    gl::label(GL_BUFFER, buffer, "Velmo · glass grid");
    glVertexArrayElementBuffer(vertexArray.get(), buffer);
    Grid made{std::move(indexBuffer), std::move(vertexArray), GLsizei(indices.size())};
    return &grids_.emplace(columns, std::move(made)).first->second;
}

template<class Build> GLuint BackgroundGlass::built(Program& program, std::string* failure, Build&& build) {
    if (!program.tried) {
        // Set before building, so a program that throws is not compiled again on each frame; later
        // calls return 0 and the stored reason. On success the reason handed back is empty.
        program.tried = true;
        try {
            program.name = build();
        } catch (const RendererError& error) {
            program.failure = error.what();
        }
    }
    if (failure) *failure = program.failure;
    return program.name.get();
}

GLuint BackgroundGlass::probeProgram(std::string* failure) {
    // One vertex file serves both ways, and the text passed with it selects the variant. The
    // shader objects are needed only until the link and are released when the lambda returns.
    return built(probe_, failure, [&] {
        const ShaderName fragment = compileShader(GL_FRAGMENT_SHADER, probeFragmentFile);
        if (layering_ == Layering::vertex) {
            const ShaderName vertex =
                compileShader(GL_VERTEX_SHADER, probeVertexFile,
                              "#extension GL_ARB_shader_viewport_layer_array : require\n");
            return linkProgram({vertex.get(), fragment.get()}, "Velmo · pbGlassProbe");
        }
        const ShaderName vertex =
            compileShader(GL_VERTEX_SHADER, probeVertexFile, "#define LAYER_IN_GEOMETRY\n");
        const ShaderName geometry = compileShader(GL_GEOMETRY_SHADER, probeGeometryFile);
        return linkProgram({vertex.get(), geometry.get(), fragment.get()}, "Velmo · pbGlassProbe");
    });
}

GLuint BackgroundGlass::surfaceProgram(std::string* failure) {
    return built(surface_, failure, [&] {
        return renderProgram(surfaceVertexFile, surfaceFragmentFile, "Velmo · pbGlassSurfaceColour");
    });
}

bool BackgroundGlass::drawProbe(GlassTargets& targets, int probe, std::span<const GlassRingUniforms> drawn) {
    const GLuint program = probeProgram();
    const Grid* mesh = gridOf(probeColumns, probeRows);
    if (!program || !mesh || probe < 0 || probe >= int(targets.probes.size())) return false;
    const GLuint framebuffer = targets.probeFramebuffers[std::size_t(probe)].get();
    beginScene(framebuffer, GlassTargets::probeSize, GlassTargets::probeSize, {0, 0, 0, 0}, true);
    glUseProgram(program);
    glBindVertexArray(mesh->array.get());
    for (const GlassRingUniforms& ring : drawn) {
        ringBlocks_.bind(ring);
        // Six instances, one for each cube face, fill the whole layered framebuffer in one call.
        // The null pointer is an offset of zero into the grid's index buffer.
        glDrawElementsInstanced(GL_TRIANGLES, mesh->count, GL_UNSIGNED_SHORT, nullptr, 6);
    }
    endScene(framebuffer);
    // Rendering writes level 0 only. The eight smaller levels are rebuilt from it here, or
    // trilinear sampling would mix in old or undefined reflections.
    glGenerateTextureMipmap(targets.probes[std::size_t(probe)].get());
    return true;
}

bool BackgroundGlass::draw(ProjectBackgrounds& programs, GlassTargets& targets, const RenderTarget& output,
                           const PB::Uniforms& frame) {
    const GLuint surface = surfaceProgram();
    const GLuint encode = programs.program(triangle, encodeFragment, PB::Format::rgba8);
    const GLuint fxaa = programs.program(
        triangle, PB::specs[std::size_t(BackgroundPreset::liquidGlass)].fragment, PB::Format::rgba8);
    const Grid* mesh = gridOf(surfaceColumns, surfaceRows);
    // Everything is checked before the first pass, the probe program included even when no capture
    // is due, so a missing piece leaves the output untouched.
    if (!surface || !encode || !fxaa || !mesh || !probeProgram()) return false;
    const float time = frame.clock.x;

    if (probesDue(targets.captured, time)) {
        for (int i = 0; i < int(rings.size()); ++i) {
            const auto others = reflected(i);
            // The third argument places the eye at ring i, while the first two choose the rings it
            // sees; probe 1 draws rings 0 and 2.
            const std::array drawn{ringUniforms(others[0], frame, i), ringUniforms(others[1], frame, i)};
            if (!drawProbe(targets, i, drawn)) return false;
        }
        // Recorded only after all three probes succeed, so a capture that fails part way is
        // repeated on the next draw.
        targets.captured = time;
    }

    {
        const gl::DebugGroup group("Velmo · glass scene");
        beginScene(targets.scene.get(), targets.width, targets.height, {0, 0, 0, 1}, false);
        glUseProgram(surface);
        glBindVertexArray(mesh->array.get());
        for (int i = 0; i < int(rings.size()); ++i) {
            ringBlocks_.bind(ringUniforms(i, frame, std::nullopt));
            // Ring i samples probe i, the cube captured from its own place. With a refresh, a
            // frame binds nine ring blocks: two for each of three probes, then these three.
            glBindTextureUnit(0, targets.probes[std::size_t(i)].get());
            glDrawElements(GL_TRIANGLES, mesh->count, GL_UNSIGNED_SHORT, nullptr);
        }
        // Resolving a multisampled framebuffer requires source and destination rectangles of equal
        // size. It must come before the colour samples are discarded below.
        glBlitNamedFramebuffer(targets.scene.get(), targets.resolvedFramebuffer.get(), 0, 0, targets.width,
                               targets.height, 0, 0, targets.width, targets.height, GL_COLOR_BUFFER_BIT,
                               GL_NEAREST);
        // The multisampled picture is only needed until it is resolved.
        const GLenum colour = GL_COLOR_ATTACHMENT0;
        glInvalidateNamedFramebufferData(targets.scene.get(), 1, &colour);
        endScene(targets.scene.get());
    }

    // The passes chain through unit 0: the resolved scene is read into encoded, then encoded is
    // read into the output. The separate target is needed because a pass may not sample the
    // texture it is drawing into.
    glBindTextureUnit(0, targets.resolved.get());
    programs.drawTriangle(*targets.encoded, encode, frame);
    glBindTextureUnit(0, targets.encoded->texture());
    programs.drawTriangle(output, fxaa, frame);
    // Binding 0 this way clears all of the unit's texture targets, so the cube map binding goes as
    // well as the 2D one.
    glBindTextureUnit(0, 0);
    return true;
}

} // namespace velmo
