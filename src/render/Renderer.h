#pragma once
// The program's only owner of the GPU. It assumes a current OpenGL 4.5 core context, created once
// before any window and used on the main thread only; every GPU object it makes lives in that
// context. A frame turns the editor's layers into one picture: first every surface's offscreen
// content (particles, backgrounds, collision fields, mercury reflections, simulations), then all
// surfaces in list order into the caller's target, later ones in front, premultiplied over black.

#include "audio/MaterialMotion.h"
#include "audio/MusicDynamics.h"
#include "audio/MusicFrame.h"
#include "audio/MusicHistory.h"
#include "earth/EarthFeed.h"
#include "media/CameraFrame.h"
#include "media/PixelBuffer.h"
#include "render/CameraTexture.h"
#include "render/ClipMasks.h"
#include "render/CollisionField.h"
#include "render/ComputeSupport.h"
#include "render/Image.h"
#include "render/Layer.h"
#include "render/ParticleEngine.h"
#include "render/ProjectBackgrounds.h"
#include "render/RenderTarget.h"
#include "render/ShaderProgram.h"
#include "render/Simulation.h"
#include "render/SurfaceDraw.h"
#include "render/SurfacePipelines.h"
#include "support/Uuid.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace velmo {

struct Face;
class MediaSource;

// A thumbnail whose GPU work is under way. The caller asks `ready()` from its event loop, which
// never waits on the GPU, and reads the picture once it says yes. Everything here needs the
// renderer's context current, its destruction included.
class Thumbnail {
public:
    Thumbnail(RenderTarget target, GLsync fence) : target_(std::move(target)), fence_(fence) {}
    Thumbnail(Thumbnail&& other) noexcept
        : target_(std::move(other.target_)), fence_(std::exchange(other.fence_, nullptr)),
          lost_(other.lost_) {}
    Thumbnail& operator=(Thumbnail&&) = delete;
    ~Thumbnail();

    // Whether the GPU has finished the picture (or lost it); asks without waiting.
    bool ready();
    // The picture, once ready.
    std::optional<Image> image() const;

private:
    RenderTarget target_;
    GLsync fence_;
    bool lost_ = false;
};

// Where a frame goes: the target, cleared first to `clear` (premultiplied RGBA).
struct RenderPass {
    const RenderTarget* target = nullptr;
    std::array<float, 4> clear{0, 0, 0, 1};
};

class Renderer {
    // First of all members, so that nothing is made in a context that cannot run the renderer.
    struct RequireContext {
        RequireContext();
    } requireContext_;

public:
    // The current picture of one media source.
    struct MediaFrame {
        PixelBufferRef buffer;
        CameraTexture texture;
        Float4 orientation{1, 0, 0, 1};
    };

    static constexpr int effectCount = int(allEffects.size());
    static constexpr int reflectionWidth = 768;
    static constexpr int reflectionHeight = 432;

    // Creates every GPU object in a fixed order: the sub-engines, the 23 surface programs, the
    // bend mesh, the texture slots. Throws RendererError, saying why, when the context is not
    // OpenGL 4.5 core or a shader is missing or does not compile or link.
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws one frame of `layers` into the pass's target at frame time `time` (seconds) with the
    // frame's shaped sound. `live` keeps per-surface state between frames (particles,
    // backgrounds, simulations) and uses the per-effect responses and the recorded history;
    // otherwise throw-away state, the raw sound and an empty history. `thumbnail` marks an
    // offscreen render that must not disturb the frame loop. False when the pass has no target.
    bool render(const RenderPass& pass, std::span<const Layer> layers, float time, const MusicFrame& sound,
                bool live, bool thumbnail);

    // Drops the per-surface GPU state of surfaces that are gone, hidden, or no longer show the
    // content that state belongs to.
    void retainSimulations(std::span<const Face> faces);

    // An offscreen picture of one layer on its way: an effect at 1.3 s and 144 × 94 pixels when
    // `effect`, otherwise a preset at 2.6 s (the bolt background at 4.05 s) and 180 × 120. Its
    // GPU work is issued and fenced; nothing waits for it. None when the GPU cannot make it.
    std::optional<Thumbnail> thumbnail(const Layer& layer, bool effect);

    // The program the views show a finished picture with: one triangle over the view, the texture
    // at unit 0, row 0 at the top. Programs are shared with the views' contexts; vertex arrays are
    // not, so each view draws it with an empty vertex array of its own.
    GLuint presentProgram() const { return present_.get(); }
    // The frame time and the size in pixels of that picture.
    static float thumbnailTime(const Layer& layer, bool effect);
    static std::array<int, 2> thumbnailSize(bool effect);

    // Live inputs, handed in once a frame by the leading view (LiveInputs.cpp). The camera's
    // newest frame, or none once it stops: a picture is uploaded once per arrival time.
    void useCamera(const std::optional<CameraFrame>& frame);
    // The media library's sources at host time `time`: a picture is uploaded once per new buffer.
    void sampleMedia(const std::map<Uuid, std::shared_ptr<MediaSource>>& sources, double time);
    // Shapes the analysed sound with the map's gain, records it and advances every effect's
    // response; the result is the frame's `sound`.
    MusicFrame musicFrame(const MusicFrame& frame, float gain, double time);

    // The collision field of the particle layer at `index`, or 0.
    GLuint obstacles(std::span<const Layer> layers, std::size_t index);

    // Starts and stops the earth feed's live layers for the globe surfaces among `faces`.
    void syncEarth(std::span<const Face> faces);
    // The earth feed, whose statuses the globe controls show.
    EarthFeed& earth() { return earth_; }
    // Forgets the recorded sound, its dynamics and every effect's response, as at creation.
    void resetSound();

    // The projector's frame, which the preview shows while the output is live. Made (again) at
    // `width` × `height`; false when the GPU cannot make it, and then there is none.
    bool makeSharedFrame(int width, int height);
    void releaseSharedFrame();
    // The shared frame's size, when there is one.
    std::optional<std::array<int, 2>> sharedFrameSize() const;
    // Renders a live frame into the shared frame and notes `now` as the last output time; its
    // texture, or 0 when there is no shared frame or the render fails.
    GLuint renderSharedFrame(std::span<const Layer> layers, float time, const MusicFrame& sound, double now);
    // The shared frame's texture (0 when none) and the host time it was last rendered.
    GLuint sharedFrameTexture() const { return sharedFrame_ ? sharedFrame_->texture() : 0; }
    double lastOutput() const { return lastOutput_; }

private:
    friend struct RendererTestHook; // tests' access to the frame state (tests/harness)

    // Sub-engines and sound-shaping state, in creation order.
    Simulation simulation_;
    ParticleEngine particleEngine_;
    ProjectBackgrounds backgrounds_;
    CollisionField collisions_;
    MusicHistory history_;
    MusicDynamics dynamics_;
    std::array<MaterialMotion, effectCount> motions_{};
    std::array<MusicFrame, effectCount> responses_{};
    MusicHistory emptyHistory_;
    EarthFeed earth_;

    // Live inputs of the frame.
    std::map<Uuid, RenderTarget> reflectionTargets_; // keyed by the particle layer they show
    std::optional<double> frameTime_;
    std::optional<CameraTexture> cameraTexture_;
    std::map<Uuid, MediaFrame> mediaFrames_;
    std::optional<RenderTarget> sharedFrame_;
    double lastOutput_ = 0;

private:
    struct CutBuffer {
        BufferName buffer;
        std::vector<Vec2f> cuts;
        std::uint64_t used = 0;
    };

    // The fragment textures of one draw that the plan leaves empty get this 1 × 1 clear texture.
    void bindTextures(const DrawPlan& plan, const Layer& layer, GLuint layerTexture,
                      const std::optional<Simulation::Textures>& simulated, GLuint reflection);
    // Fragment texture 0 = `texture` (none for 0), every other slot empty.
    void bindContent(GLuint texture);
    // One surface draw with program `pipeline` specialised for its pass marker and clip: the
    // uniform block, the cut array, the clip mask (0: none) and the geometry.
    void draw(int pipeline, const Layer& layer, const Uniforms& u, GLuint mask);
    // A soft look drawn smaller than its surface into a target of its own, to be scaled up onto it,
    // or 0 when the layer's look is drawn at full size. Leaves the framebuffer changed.
    GLuint soften(const Layer& layer, const DrawPlan& plan, std::array<int, 2> target);
    // The clip masks of `layers` for a pass into `target`, made before the pass begins.
    std::vector<GLuint> clipMasks(std::span<const Layer* const> layers, const RenderTarget& target);
    void beginPass(const RenderTarget& target, std::array<float, 4> clear);
    // The layer's cut array in a storage buffer, which its draws and clip masks read; uploaded
    // when the cuts change.
    GLuint cutBuffer(const Layer& layer);
    // The bent mesh samples of a layer with bends, made when its bends change.
    GLuint meshBuffer(const Layer& layer);
    std::map<Uuid, GLuint> reflections(std::span<const Layer> layers, const std::map<Uuid, GLuint>& textures);

    SurfacePipelines pipelines_;
    ClipMasks clipMasks_;
    TextureName emptyTexture_;
    TextureName unclippedTexture_; // full coverage at the clip slot of draws without a mask
    ProgramName present_;
    gl::UniformRing<Uniforms> uniforms_{512, "Velmo · surface uniforms"};
    std::map<Uuid, CutBuffer> cutBuffers_;
    struct MeshBuffer {
        BufferName buffer;
        std::optional<std::vector<Vec2>> bends;
        std::uint64_t used = 0;
    };
    std::map<Uuid, MeshBuffer> meshBuffers_;
    struct Softened {
        std::optional<RenderTarget> target;
        std::uint64_t used = 0;
    };
    std::map<Uuid, Softened> softened_;
    std::uint64_t frames_ = 0;
};

} // namespace velmo
