/*
 * Turns a layer's list of polygons into a cached two-channel texture. mask looks for a texture
 * with the same entries and size, and on a miss has draw rasterise one, using maskSize for the
 * dimensions. Frame numbers passed in by the caller date each cached mask, and both mask and prune
 * use them to discard old ones. The polygon points are read by the shader from the caller's
 * buffer, while the CPU copy of the entries supplies the headers, so the two must hold the same
 * data.
 */
#include "render/ClipMasks.h"

#include "render/ComputeSupport.h"

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

// A surface whose size changes keeps its older masks only this many frames.
constexpr std::uint64_t resizedLifetime = 2;
constexpr int largest = 2048;

// For the cover triangle, vertices 0, 1 and 2 become (0,0), (2,0) and (0,2) in the unit square, so
// a single triangle contains the whole square and the excess is clipped.
constexpr ShaderFile sources[] = {
    {"clip.vert", R"(// A polygon of the clip in the unit square (fill), or the whole mask (cover).
layout(std430, binding = 0) readonly buffer Points { vec2 points[]; };
layout(location = 0) uniform int first;
layout(location = 1) uniform int cover;
void main() {
    vec2 p = cover != 0 ? vec2(gl_VertexID & 1, gl_VertexID >> 1) * 2.0 : points[first + gl_VertexID];
    gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.0, 1.0);
}
)"},
    {"clip.frag", R"(layout(location = 2) uniform float value;
layout(location = 0) out vec4 color;
void main() { color = vec4(value); }
)"},
};

} // namespace

ClipMasks::ClipMasks() {
    program_ = renderProgram("clip.vert", "clip.frag", "Velmo · clip mask", sources);
    GLuint array = 0;
    glCreateVertexArrays(1, &array);
    vertexArray_.reset(array);
    if (!array) throw RendererError("the GPU could not make the clip mask vertex array");
    GLint samples = 1;
    // OpenGL lists sample counts in descending order, so asking for one value returns the highest.
    // It is capped at 8, and stays at 1 if nothing is written.
    glGetInternalformativ(GL_RENDERBUFFER, GL_RG8, GL_SAMPLES, 1, &samples);
    samples_ = std::clamp(samples, 1, 8);
}

std::array<int, 2> ClipMasks::maskSize(const std::array<Float4, 3>& warp, std::array<int, 2> target) {
    const auto corner = [&](float x, float y) {
        const float X = warp[0].x * x + warp[1].x * y + warp[2].x;
        const float Y = warp[0].y * x + warp[1].y * y + warp[2].y;
        const float Z = warp[0].z * x + warp[1].z * y + warp[2].z;
        const float z = std::abs(Z) > 1e-6f ? Z : 1e-6f;
        return std::array<float, 2>{X / z * float(target[0]), Y / z * float(target[1])};
    };
    const auto c0 = corner(0, 0), c1 = corner(1, 0), c2 = corner(1, 1), c3 = corner(0, 1);
    const auto length = [](std::array<float, 2> a, std::array<float, 2> b) {
        return std::hypot(a[0] - b[0], a[1] - b[1]);
    };
    // Rounded up to 16 pixels, so a surface being dragged does not remake its mask every frame.
    const auto side = [](float pixels) {
        // Infinite or NaN lengths must be caught before the conversion to int, which is undefined
        // for them.
        if (!std::isfinite(pixels)) return 16;
        // A side of 300.5 pixels is 18.8 steps of 16, rounded up to 19, which gives 304. Of two
        // opposite edges the longer is used, so a surface in perspective keeps enough detail at
        // its near end.
        const int n = int(std::ceil(std::clamp(pixels, 1.0f, float(largest)) / 16.0f)) * 16;
        return std::clamp(n, 16, largest);
    };
    return {side(std::max(length(c0, c1), length(c3, c2))), side(std::max(length(c0, c3), length(c1, c2)))};
}

GLuint ClipMasks::mask(const Layer& layer, GLuint cuts, std::array<int, 2> target, std::uint64_t frame) {
    // mode.z says how many entries are in use. Limiting it to the size of the array keeps the
    // comparisons and the copy below within bounds.
    const auto entries = std::size_t(std::clamp(layer.u.mode.z, 0.0f, float(layer.cuts.size())));
    if (entries == 0) return 0;
    const std::array<int, 2> size = maskSize(layer.u.warp, target);
    std::vector<Mask>& masks = masks_[layer.id];
    const auto sameClip = [&](const Mask& m) {
        return m.entries.size() == entries &&
               std::equal(m.entries.begin(), m.entries.end(), layer.cuts.begin());
    };
    auto found = std::find_if(masks.begin(), masks.end(),
                              [&](const Mask& m) { return m.size == size && sameClip(m); });
    if (found == masks.end()) {
        // Masks of an older clip go at once; those of other sizes only when unused for a while.
        std::erase_if(masks, [&](const Mask& m) { return !sameClip(m) || m.used + resizedLifetime < frame; });
        // Cached only if drawing succeeds, so a failure returns 0 and is tried again on the next
        // call. The search result is looked up anew after the insertion, since erasing and
        // push_back invalidate iterators. The cache keeps ownership of the texture whose name is
        // returned.
        Mask made;
        made.entries.assign(layer.cuts.begin(), layer.cuts.begin() + std::ptrdiff_t(entries));
        made.size = size;
        if (!draw(made, cuts)) return 0;
        masks.push_back(std::move(made));
        found = masks.end() - 1;
    }
    found->used = frame;
    return found->texture.get();
}

bool ClipMasks::draw(Mask& mask, GLuint cuts) {
    const auto [width, height] = mask.size;
    mask.texture = gl::texture(GL_RG8, width, height, 1, "Velmo · clip mask");
    if (!mask.texture) return false;
    glTextureParameteri(mask.texture.get(), GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(mask.texture.get(), GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const FramebufferName resolved = gl::framebuffer(mask.texture.get(), "Velmo · clip mask");

    GLuint color = 0, stencil = 0, multisampled = 0;
    glCreateRenderbuffers(1, &color);
    glCreateRenderbuffers(1, &stencil);
    glNamedRenderbufferStorageMultisample(color, samples_, GL_RG8, width, height);
    glNamedRenderbufferStorageMultisample(stencil, samples_, GL_STENCIL_INDEX8, width, height);
    glCreateFramebuffers(1, &multisampled);
    const FramebufferName keepMultisampled(multisampled);
    glNamedFramebufferRenderbuffer(multisampled, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glNamedFramebufferRenderbuffer(multisampled, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
    // The renderbuffers are plain names with no owner, so both this exit and the normal one must
    // delete them; the framebuffers free themselves.
    if (!resolved || glCheckNamedFramebufferStatus(multisampled, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteRenderbuffers(1, &color);
        glDeleteRenderbuffers(1, &stencil);
        return false;
    }

    // Without a silhouette the whole square is visible until the cut-outs take their parts away.
    const bool silhouette = mask.entries[0].x < 0;
    gl::beginPass(multisampled, width, height, {silhouette ? 0.0f : 1.0f, 1, 0, 0});
    glDisable(GL_BLEND);
    glClearStencil(0);
    // The stencil mask also limits glClear, so it must be fully open before the clear.
    glStencilMask(0xff);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glUseProgram(program_.get());
    glBindVertexArray(vertexArray_.get());
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, cuts);

    // Each polygon flips the stencil where it covers (even-odd), then its inside is painted and the
    // stencil cleared again by one cover triangle.
    const auto fill = [&](int first, int count, float value, bool red, bool green) {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilFunc(GL_ALWAYS, 0, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
        glUniform1i(0, first);
        glUniform1i(1, 0);
        glDrawArrays(GL_TRIANGLE_FAN, 0, count);
        glColorMask(red, green, GL_FALSE, GL_FALSE);
        glStencilFunc(GL_NOTEQUAL, 0, 0xff);
        glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
        glUniform1i(1, 1);
        glUniform1f(2, value);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    };
    const int total = int(mask.entries.size());
    for (int k = 0; k < total;) {
        const float header = mask.entries[std::size_t(k)].x;
        // A block is a header followed by its points. Headers of -4 and 5 start at 0 and 5, and
        // the walk ends at 11. The count is limited to the entries left, and adding one for the
        // header moves the walk on even when it is 0.
        const int n = std::min(int(std::abs(header) + 0.5f), total - k - 1);
        if (n >= 3) {
            // A silhouette adds red alone; a cut-out clears both channels. Polygons paint in list
            // order, so a silhouette listed after a cut-out would make that part visible in red
            // again.
            if (header < 0)
                fill(k + 1, n, 1, true, false);
            else
                fill(k + 1, n, 0, true, true);
        }
        k += n + 1;
    }
    glDisable(GL_STENCIL_TEST);
    // The colour mask also applies to clears, so leaving it narrowed would spoil later passes.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitNamedFramebuffer(multisampled, resolved.get(), 0, 0, width, height, 0, 0, width, height,
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &stencil);
    return true;
}

void ClipMasks::prune(std::uint64_t frame) {
    for (auto it = masks_.begin(); it != masks_.end();) {
        // A mask last used at frame 100 survives frame 700 and goes at 701. Adding to the older
        // number avoids unsigned wraparound during the first 600 frames. Layers left without masks
        // lose their map entry too.
        std::erase_if(it->second, [&](const Mask& m) { return m.used + unusedLifetime < frame; });
        it = it->second.empty() ? masks_.erase(it) : std::next(it);
    }
}

} // namespace velmo
