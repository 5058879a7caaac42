#pragma once
// Small GPU helpers the renderer's passes and sub-engines (targets, backgrounds, particles,
// collision fields, simulations) share: textures, framebuffers, buffers and vertex arrays that
// report failure instead of throwing, the start of a full-target pass, uniform rings, per-surface
// state caches, labelled debug groups and ceil-divided dispatch sizes.

#include "render/ShaderProgram.h"
#include "support/Uuid.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace velmo::gl {

// Levels of a full mipmap chain for a texture of this size.
int mipLevels(int width, int height);

// A 2D texture of `format` with `levels` levels, linear filtering (trilinear when mipmapped) and
// clamped edges; empty when the size is not positive or the GPU cannot make it.
TextureName texture(GLenum format, int width, int height, int levels, std::string_view label);
// A framebuffer drawing into level 0 of `texture`; empty when it is not complete.
FramebufferName framebuffer(GLuint texture, std::string_view label);
// A zero-filled buffer of `bytes` (at least 16) that only the GPU writes; empty on failure.
BufferName storage(std::size_t bytes, std::string_view label);
// A vertex array without attributes, for draws whose vertex shader makes its own vertices; empty
// on failure.
VertexArrayName vertexArray(std::string_view label);

// Starts a pass on `framebuffer` of width × height: the state every full-target draw of the
// renderer shares (row 0 at the top, no depth, stencil, scissor or culling), cleared to `clear`.
void beginPass(GLuint framebuffer, int width, int height, std::array<float, 4> clear);
// The same for a pass that writes every pixel: the old contents are dropped instead of cleared.
void beginPass(GLuint framebuffer, int width, int height);

// A ring of uniform buffer slots for blocks of type T: each bind fills the next slot and binds it
// at uniform binding 0, so a frame's blocks never wait for the GPU to finish with an earlier one.
template<typename T> class UniformRing {
public:
    UniformRing(int count, std::string_view name) : slots_(count) {
        GLint alignment = 256;
        glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
        alignment = std::max(alignment, 16);
        stride_ = (GLint(sizeof(T)) + alignment - 1) / alignment * alignment;
        GLuint made = 0;
        glCreateBuffers(1, &made);
        buffer_.reset(made);
        if (!made) throw RendererError("the GPU could not make the buffer \"" + std::string(name) + "\"");
        glNamedBufferStorage(made, GLsizeiptr(stride_) * count, nullptr, GL_DYNAMIC_STORAGE_BIT);
        label(GL_BUFFER, made, name);
    }
    void bind(const T& block) {
        const GLintptr offset = GLintptr(slot_) * stride_;
        slot_ = (slot_ + 1) % slots_;
        glNamedBufferSubData(buffer_.get(), offset, GLsizeiptr(sizeof block), &block);
        glBindBufferRange(GL_UNIFORM_BUFFER, 0, buffer_.get(), offset, GLsizeiptr(sizeof block));
    }

private:
    BufferName buffer_;
    GLint stride_ = 256;
    int slots_ = 1;
    int slot_ = 0;
};

// The per-surface states of a sub-engine: those kept between frames, and the throw-away ones of
// offscreen renders, which must outlive the frame that draws them (the newest few are kept).
template<typename State> class StateCache {
public:
    // The state of `id`: kept (or throw-away), reused while `fits` says so, else made by `make`
    // (none when that fails).
    template<typename Fits, typename Make>
    State* choose(const Uuid& id, bool persistent, Fits fits, Make make) {
        auto& states = persistent ? kept_ : scratch_;
        auto found = states.find(id);
        if (found == states.end() || !fits(*found->second)) {
            if (found != states.end()) states.erase(found);
            if (!persistent && scratch_.size() >= scratchStates) scratch_.erase(scratch_.begin());
            std::unique_ptr<State> made = make();
            if (!made) return nullptr;
            found = states.emplace(id, std::move(made)).first;
        }
        return found->second.get();
    }
    // The kept state of a surface, or none.
    const State* find(const Uuid& id) const {
        const auto found = kept_.find(id);
        return found == kept_.end() ? nullptr : found->second.get();
    }
    // Drops the kept (or throw-away) state of `id`.
    void erase(const Uuid& id, bool persistent) { (persistent ? kept_ : scratch_).erase(id); }
    // The number of kept states.
    std::size_t size() const { return kept_.size(); }
    // Keeps only the states of these surfaces, and no throw-away ones.
    void retain(std::span<const Uuid> ids) {
        std::erase_if(kept_, [&](const auto& entry) {
            return std::find(ids.begin(), ids.end(), entry.first) == ids.end();
        });
        scratch_.clear();
    }

private:
    static constexpr std::size_t scratchStates = 8;
    std::map<Uuid, std::unique_ptr<State>> kept_;
    std::map<Uuid, std::unique_ptr<State>> scratch_;
};

// Groups of `size` threads covering `count`.
inline GLuint groups(long count, long size) {
    return GLuint((count + size - 1) / size);
}

// Names the GPU work between construction and destruction for debuggers ("Velmo · rain").
class DebugGroup {
public:
    explicit DebugGroup(std::string_view label);
    ~DebugGroup();
    DebugGroup(const DebugGroup&) = delete;
    DebugGroup& operator=(const DebugGroup&) = delete;
};

} // namespace velmo::gl
