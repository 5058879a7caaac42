/*
 * Draws a frame of layers in two stages. First come the offscreen pictures: particles and
 * backgrounds, the reflections made from them, and the simulations; then each layer gets a draw
 * plan, a clip mask and perhaps a softened look. Only then does one pass over the target lay the
 * surfaces down in list order, because the earlier work binds framebuffers of its own. Buffers and
 * softened looks are cached by layer id, stamped with the frame counter and pruned once unused for
 * a while. The shared frame and the thumbnails go through the same render.
 */
#include "render/Renderer.h"

#include "document/Face.h"
#include "document/Patch.h"
#include "render/ComputeSupport.h"

#include <algorithm>
#include <string>

namespace velmo {

namespace {

// Slots 0 to 11 are refilled together for each binding. The clip slot lies just past them, so
// refilling the slots leaves the mask alone; draw binds it separately.
constexpr int textureSlots = 12;
constexpr int contentSlot = 0;
constexpr int lightSlot = 9;
constexpr int heatSlot = 10;
constexpr int reflectionSlot = 11;
constexpr int clipSlot = 12;
// Looks are softened only on surfaces at least this many pixels across; smaller ones are cheap.
constexpr int softenedFrom = 200;

// A 1 × 1 texture of one colour; empty when the GPU cannot make it.
TextureName onePixel(std::array<std::uint8_t, 4> rgba, std::string_view label) {
    TextureName texture = gl::texture(GL_RGBA8, 1, 1, 1, label);
    if (texture) glTextureSubImage2D(texture.get(), 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return texture;
}

// Drops the entries of a per-layer cache whose layer was not drawn for unusedLifetime frames.
template<typename Cache> void pruneUnused(Cache& cache, std::uint64_t frame) {
    // The lifetime is added to the stamp and not subtracted from the frame, since the unsigned
    // counter would wrap round in the first frames and drop everything.
    std::erase_if(cache, [&](const auto& entry) { return entry.second.used + unusedLifetime < frame; });
}

bool contains(const std::vector<Uuid>& ids, const Uuid& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

// Refuses to go on without a usable context. The version string is read first because it is null
// when no context is current, and it is needed for the second message.
Renderer::RequireContext::RequireContext() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) throw RendererError("no OpenGL context is current");
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // epoxy reports the version as ten times the major number plus the minor, so 45 is OpenGL 4.5.
    if (epoxy_gl_version() < 45 || !(profile & GL_CONTEXT_CORE_PROFILE_BIT))
        throw RendererError(std::string("the renderer needs OpenGL 4.5 core; the driver offers ") + version);
}

// The two single-pixel textures stand in for absent ones: transparent black for a slot a draw does
// not fill, white for a layer drawn without a mask. Draws count on both, so the renderer cannot
// exist without them.
Renderer::Renderer() {
    emptyTexture_ = onePixel({0, 0, 0, 0}, "Velmo · empty slot");
    unclippedTexture_ = onePixel({255, 255, 255, 255}, "Velmo · unclipped");

    if (!emptyTexture_ || !unclippedTexture_)
        throw RendererError("the GPU could not make the renderer's texture slots");

    present_ = renderProgram("present.vert", "present.frag", "Velmo · present");
}

Renderer::~Renderer() = default;

void Renderer::beginPass(const RenderTarget& target, std::array<float, 4> clear) {
    gl::beginPass(target.framebuffer(), target.width(), target.height(), clear);
}

// Gives the layer's cuts as a storage buffer, uploading only when they differ from the copy kept
// in the entry. The name belongs to the cache; the stamp set here keeps it through the pruning at
// the end of the frame.
GLuint Renderer::cutBuffer(const Layer& layer) {
    CutBuffer& entry = cutBuffers_[layer.id];
    entry.used = frames_;
    if (entry.buffer && entry.cuts == layer.cuts) return entry.buffer.get();
    if (!entry.buffer) {
        GLuint buffer = 0;
        glCreateBuffers(1, &buffer);
        entry.buffer.reset(buffer);
    }
    entry.cuts = layer.cuts;
    // A shader storage binding may not be empty; the shaders read only the entries that exist.
    static const Vec2f none{};
    // With no cuts, one zero point is uploaded in their place, so the buffer holds at least one
    // element.
    const void* data = layer.cuts.empty() ? static_cast<const void*>(&none) : layer.cuts.data();
    const auto size = GLsizeiptr(std::max<std::size_t>(layer.cuts.size(), 1) * sizeof(Vec2f));
    glNamedBufferData(entry.buffer.get(), size, data, GL_STATIC_DRAW);
    return entry.buffer.get();
}

// Gives the layer's bent surface as a square grid of points, rebuilt only when the bends change.
GLuint Renderer::meshBuffer(const Layer& layer) {
    MeshBuffer& entry = meshBuffers_[layer.id];
    entry.used = frames_;
    if (entry.buffer && entry.bends == layer.shape.bends) return entry.buffer.get();
    if (!entry.buffer) {
        GLuint buffer = 0;
        glCreateBuffers(1, &buffer);
        entry.buffer.reset(buffer);
        gl::label(GL_BUFFER, buffer, "Velmo · bent mesh");
    }
    entry.bends = layer.shape.bends;
    // The patch is built on Layer::unit and not on the layer's own warp, so the points depend on
    // the bends alone. That is why comparing the bends is enough to know that the buffer is still
    // current.
    const Patch patch{*Warp::make(Layer::unit), layer.shape.bends};
    constexpr int side = SurfacePipelines::meshSide;
    std::vector<Vec2f> points;
    points.reserve(side * side);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            // Dividing by side − 1 puts the first and last points exactly on 0 and 1; five points
            // a side would lie at 0, 0.25, 0.5, 0.75 and 1. Points run row by row, so point (i, j)
            // is at j × side + i.
            const Vec2 bent = patch.bend({double(i) / (side - 1), double(j) / (side - 1)});
            points.push_back({float(bent.x), float(bent.y)});
        }
    glNamedBufferData(entry.buffer.get(), GLsizeiptr(points.size() * sizeof(Vec2f)), points.data(),
                      GL_STATIC_DRAW);
    return entry.buffer.get();
}

// Every slot is refilled, so no texture from an earlier draw stays bound. Passing 0 leaves the
// content slot empty as well.
void Renderer::bindContent(GLuint texture) {
    std::array<GLuint, textureSlots> units;
    units.fill(emptyTexture_.get());
    if (texture) units[contentSlot] = texture;
    glBindTextures(0, textureSlots, units.data());
}

// Draws one layer into the framebuffer that is current. The caller must have begun the pass and
// bound slots 0 to 11; the pipeline, uniforms, cuts, mask and mesh are set here.
void Renderer::draw(int pipeline, const Layer& layer, const Uniforms& u, GLuint mask) {
    // Adding a half before the cut to int rounds the pass number, so a float of 2.9999 still means
    // pass 3.
    pipelines_.use(pipeline, int(u.mode.y + 0.5f), mask != 0);
    uniforms_.bind(u);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, cutBuffer(layer));
    glBindTextureUnit(clipSlot, mask ? mask : unclippedTexture_.get());
    // Above 1.5 the surface is drawn as a bent mesh, which needs its points at binding 2; lower
    // values skip building that buffer.
    if (u.mode.x > 1.5f) glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 2, meshBuffer(layer));
    pipelines_.draw(u.mode.x);
}

// Draws a layer's look at reduced size and returns its texture, or 0 when the look should be drawn
// straight onto the surface. It begins a pass of its own, so it must run before the final one.
GLuint Renderer::soften(const Layer& layer, const DrawPlan& plan, std::array<int, 2> target) {
    const int scale = softScale(layer, plan);
    if (scale <= 1) return 0;
    const auto full = ClipMasks::maskSize(layer.u.warp, target);
    // The longer side decides: a surface of 300 × 50 pixels is still softened, one of 150 × 150 is
    // not.
    if (std::max(full[0], full[1]) < softenedFrom) return 0;
    // Rounded up, so a side of 401 at scale 2 becomes 201 and no side shrinks to 0.
    const int width = (full[0] + scale - 1) / scale, height = (full[1] + scale - 1) / scale;
    Softened& entry = softened_[layer.id];
    if (!entry.target || entry.target->width() != width || entry.target->height() != height)
        entry.target = RenderTarget::make(width, height, false, "Velmo · softened look");
    if (!entry.target) return 0;
    entry.used = frames_;

    // The look over the whole target: the surface's unit square, unwarped and unbent.
    Uniforms u = plan.u;
    // An identity matrix in place of the layer's warp. Only this copy changes; the plan keeps the
    // real warp for laying the picture on the surface.
    u.warp = {Float4{1, 0, 0, 0}, Float4{0, 1, 0, 0}, Float4{0, 0, 1, 0}};
    // A value of 1 stays under the threshold in draw, so the layer's bends are not applied here as
    // well as in the final pass.
    u.mode.x = 1;
    beginPass(*entry.target, {0, 0, 0, 0});
    bindContent(0);
    // No mask yet: the cuts and clip apply once, when the finished look is laid on the surface.
    draw(plan.pipeline, layer, u, 0);
    return entry.target->texture();
}

// The result runs parallel to the layers, so masks[k] belongs to layers[k]. Callers fetch it
// before beginning their own pass.
std::vector<GLuint> Renderer::clipMasks(std::span<const Layer* const> layers, const RenderTarget& target) {
    std::vector<GLuint> masks;
    masks.reserve(layers.size());
    for (const Layer* layer : layers)
        masks.push_back(
            clipMasks_.mask(*layer, cutBuffer(*layer), {target.width(), target.height()}, frames_));
    return masks;
}

// Fills the slots a plan asks for and gives the rest the empty texture. The plan must agree with
// the inputs render gave it, because the camera and media cases do not check again that a picture
// exists.
void Renderer::bindTextures(const DrawPlan& plan, const Layer& layer, GLuint layerTexture,
                            const std::optional<Simulation::Textures>& simulatedTextures, GLuint reflection) {
    std::array<GLuint, textureSlots> units;
    units.fill(emptyTexture_.get());
    switch (plan.content) {
    case DrawContent::layerTexture:
        units[contentSlot] = layerTexture;
        break;
    case DrawContent::camera:
        units[contentSlot] = cameraTexture_->texture();
        break;
    case DrawContent::media:
        // at() throws for an unknown id, so a plan may choose media only when render found the
        // frame and set inputs.media.
        units[contentSlot] = mediaFrames_.at(*layer.mediaID).texture.texture();
        break;
    case DrawContent::none:
        break;
    }
    if (plan.simulation && simulatedTextures) {
        units[lightSlot] = simulatedTextures->light;
        units[heatSlot] = simulatedTextures->heat;
    }
    if (plan.reflection && reflection) units[reflectionSlot] = reflection;
    glBindTextures(0, textureSlots, units.data());
}

// Gives the texture of the collision field for the emitter at this index, or 0 when there is
// nothing to plan. It paints the emitter and its obstacles into a mask, which the collision code
// asks for through a callback.
GLuint Renderer::obstacles(std::span<const Layer> layers, std::size_t index) {
    const auto plan = planObstacles(layers, index);
    if (!plan) return 0;
    const Layer& emitter = layers[index];

    // The mask: white is wall, the emitter's open area black, the surfaces in front white again.
    const auto paint = [&](const RenderTarget& target) {
        // The emitter comes first so that the obstacles paint over its open area; the loop below
        // also knows it by k == 0.
        std::vector<const Layer*> painted{&emitter};
        for (const std::size_t j : plan->obstacles)
            painted.push_back(&layers[j]);
        const std::vector<GLuint> masks = clipMasks(painted, target);
        beginPass(target, {1, 1, 1, 1});
        bindContent(0);
        for (std::size_t k = 0; k < painted.size(); ++k) {
            Uniforms u = painted[k]->u;
            u.mode.y = float(Pass::obstacle);
            u.params.y = k == 0 ? 0 : 1;
            // Set for the emitter alone, and only when the plan has no origin.
            u.params.z = k == 0 && !plan->origin ? 1 : 0;
            draw(0, *painted[k], u, masks[k]);
        }
        return true;
    };
    const auto bind = [&] { uniforms_.bind(emitter.u); };
    // Both callbacks refer to locals of this call, so they may be run only before field returns.
    return collisions_.field(emitter.id, plan->key, paint, bind);
}

// Walks the list once, gathering particle layers with collisions as sources, and gives each
// mercury layer a picture of the sources listed before it. For P1, M1, M2, P2, M3, the layers M1
// and M2 share a picture of P1, while M3 gets one of P1 and P2.
std::map<Uuid, GLuint> Renderer::reflections(std::span<const Layer> layers,
                                             const std::map<Uuid, GLuint>& textures) {
    std::map<Uuid, GLuint> result;
    std::vector<const Layer*> sources;
    GLuint shared = 0; // the reflection the mercury layers since the last source share; 0 while none
    for (const Layer& layer : layers) {
        if (layer.particles && layer.particles->collisions && layer.u.params.y > 0) {
            sources.push_back(&layer);
            // A new source makes the shared picture out of date, so the next mercury layer draws
            // another.
            shared = 0;
            continue;
        }
        const bool reflecting = layer.effect == Effect::mercury && showsEffect(layer) &&
                                int(layer.u.mode.y) == int(Pass::content) && layer.u.params.y > 0;
        if (!reflecting || sources.empty()) continue;
        if (shared == 0) {
            // Targets are keyed by the latest source. Within a frame each set of sources thus has
            // its own target, and an earlier reflection is not overwritten before the surfaces are
            // drawn.
            auto target = reflectionTargets_.find(sources.back()->id);
            if (target == reflectionTargets_.end()) {
                if (auto made = RenderTarget::make(reflectionWidth, reflectionHeight, true,
                                                   "Velmo · mercury reflection"))
                    target = reflectionTargets_.emplace(sources.back()->id, std::move(*made)).first;
            }
            // Without a target the layer simply has no reflection; shared is still 0, so the next
            // mercury layer tries again.
            if (target == reflectionTargets_.end()) continue;
            const std::vector<GLuint> masks = clipMasks(sources, target->second);
            beginPass(target->second, {0, 0, 0, 1});
            for (std::size_t k = 0; k < sources.size(); ++k) {
                const auto picture = textures.find(sources[k]->id);
                // A source without a picture is skipped, not removed, which keeps k in step with
                // the masks.
                if (picture == textures.end()) continue;
                bindContent(picture->second);
                Uniforms u = sources[k]->u;
                u.mode.y = float(Pass::reflection);
                draw(SurfacePipelines::content, *sources[k], u, masks[k]);
            }
            // The draws filled only the full-size level, so the smaller ones must be remade each
            // time the picture changes.
            glGenerateTextureMipmap(target->second.texture());
            shared = target->second.texture();
        }
        result[layer.id] = shared;
    }
    return result;
}

// Returns false only when there is no target. With live set, particles, backgrounds and
// simulations are asked to keep their state between frames; without it they make a picture for
// this call.
bool Renderer::render(const RenderPass& pass, std::span<const Layer> layers, float time,
                      const MusicFrame& sound, bool live, bool thumbnail) {
    // Every frame runs on the one context in submission order; a thumbnail needs no queue of its own.
    (void)thumbnail;
    if (!pass.target) return false;
    // Counted before anything else, because the caches stamp what they use with this number and
    // the pruning at the end compares against it.
    ++frames_;

    // Offscreen content first: particle and background pictures, reflections, simulations.
    std::map<Uuid, GLuint> textures;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = layers[i];
        if (!layer.particles && !layer.background) continue;
        // Each layer runs on its own time: at 2 s, a speed of 0.5 and a phase of 1 give 2 s.
        const float t = time * layer.speed + layer.phase;
        const MusicFrame shaped = shapedSound(sound, layer.drive, layer.response);
        const Float4& tint = layer.u.tintAspect;
        // Particles take precedence if a layer has both, and the collision field is worked out
        // only for them. The tint's fourth component is the aspect.
        const GLuint texture = layer.particles ? particleEngine_.encode(layer.id, *layer.particles, tint.w,
                                                                        {tint.x, tint.y, tint.z}, t, shaped,
                                                                        obstacles(layers, i), live)
                                               : backgrounds_.encode(layer.id, int(*layer.background), tint.w,
                                                                     t, layer.u.mode.w, shaped, live);
        if (texture)
            textures[layer.id] = texture;
        else
            textures.erase(layer.id);
    }
    // Must follow the loop above, since the reflections are drawn from the particle pictures it
    // made.
    const auto reflected = reflections(layers, textures);
    std::map<Uuid, Simulation::Textures> images;
    for (const Layer& layer : layers) {
        if (!showsEffect(layer) || int(layer.u.mode.y) != int(Pass::content) || !simulates(layer.effect))
            continue;
        // A live frame takes the sound response kept for the effect; an offscreen one uses the
        // sound it was given, so it does not depend on what has been playing.
        const MusicFrame& base = live ? responses_[std::size_t(layer.effect)] : sound;
        const auto image = simulation_.encode(layer.id, layer.effect, layer.u.tintAspect.w, layer.u.mode.w,
                                              time * layer.speed + layer.phase, layer.u.starts, layer.emitter,
                                              shapedSound(base, layer.drive, layer.response), live);
        if (image)
            images[layer.id] = *image;
        else
            images.erase(layer.id);
    }

    // Then the surfaces, in list order: first what each draw needs.
    struct Draw {
        DrawPlan plan;
        GLuint layerTexture = 0;
        std::optional<Simulation::Textures> simulated;
        GLuint reflection = 0;
        GLuint mask = 0;
        GLuint softened = 0; // the look drawn smaller, to be scaled up onto the surface
    };
    // One place per layer, left empty when there is nothing to draw, so the index still matches
    // the list in the final pass.
    std::vector<std::optional<Draw>> draws(layers.size());
    const FrameSound frameSound{sound, live, &responses_, &history_, &emptyHistory_};
    const std::array<int, 2> targetSize{pass.target->width(), pass.target->height()};
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = layers[i];
        DrawInputs inputs;
        const auto texture = textures.find(layer.id);
        inputs.layerTexture = texture != textures.end();
        inputs.cameraPicture = cameraTexture_.has_value();
        if (layer.mediaID) {
            if (const auto media = mediaFrames_.find(*layer.mediaID); media != mediaFrames_.end())
                inputs.media =
                    DrawInputs::Media{media->second.texture.straightAlpha(), media->second.orientation};
        }
        const auto reflection = reflected.find(layer.id);
        inputs.reflection = reflection != reflected.end();
        inputs.target = targetSize;
        const auto image = images.find(layer.id);
        inputs.simulation = image != images.end();

        auto plan = planDraw(layer, time, frameSound, inputs);
        // A layer without a plan costs neither a mask nor a softened look.
        if (!plan) continue;
        Draw& d = draws[i].emplace();
        d.plan = std::move(*plan);
        d.layerTexture = inputs.layerTexture ? texture->second : 0;
        if (inputs.simulation) d.simulated = image->second;
        d.reflection = inputs.reflection ? reflection->second : 0;
        d.mask = clipMasks_.mask(layer, cutBuffer(layer), targetSize, frames_);
        // Still ahead of the final pass: soften binds another framebuffer, and doing so between
        // surfaces would send the later ones to the wrong target.
        d.softened = soften(layer, d.plan, targetSize);
    }

    beginPass(*pass.target, pass.clear);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (!draws[i]) continue;
        const Layer& layer = layers[i];
        Draw& d = *draws[i];
        if (d.softened) {
            // The look is already drawn, its intensity with it: only the picture is laid on.
            bindContent(d.softened);
            // The copy keeps the plan's warp and mode, so the flat picture is warped and bent onto
            // the surface here for the first time.
            Uniforms u = d.plan.u;
            u.mode.y = float(Pass::texture);
            u.params.y = 1;
            draw(SurfacePipelines::content, layer, u, d.mask);
            continue;
        }
        bindTextures(d.plan, layer, d.layerTexture, d.simulated, d.reflection);
        if (d.plan.earth) {
            const Float4& w = layer.u.spans;
            // Bound after bindTextures, which refills slots 0 to 11 and would replace whatever had
            // been put there. The four values that come back must be in the uniforms before draw
            // uploads them.
            const auto sun = earth_.bind({w.x, w.y, w.z, w.w});
            d.plan.u.starts = {sun[0], sun[1], sun[2], sun[3]};
        }
        draw(d.plan.pipeline, layer, d.plan.u, d.mask);
    }
    // Leaves no offscreen target bound, so drawing that follows cannot land in this picture by
    // accident.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Pruned only now that all draws are issued; entries used in this frame carry its number and
    // stay.
    pruneUnused(cutBuffers_, frames_);
    clipMasks_.prune(frames_);
    pruneUnused(meshBuffers_, frames_);
    pruneUnused(softened_, frames_);
    return true;
}

// Sorts the visible faces by library and tells each engine which ids to keep. A face in none of
// the lists loses its kept state and starts afresh when it returns.
void Renderer::retainSimulations(std::span<const Face> faces) {
    std::vector<Uuid> particles, backdrops, simulations;
    for (const Face& face : faces) {
        if (!face.visible) continue;
        const MaterialLibrary library = face.library();
        if (library == MaterialLibrary::particles)
            particles.push_back(face.id);
        else if (library == MaterialLibrary::backgrounds)
            backdrops.push_back(face.id);
        else if (library == MaterialLibrary::effects && simulates(face.effect))
            simulations.push_back(face.id);
    }
    // Reflection targets are keyed by their particle source, so they live as long as that face and
    // not as long as the mercury one.
    std::erase_if(reflectionTargets_, [&](const auto& entry) { return !contains(particles, entry.first); });
    particleEngine_.retain(particles);
    collisions_.retain(particles);
    backgrounds_.retain(backdrops);
    simulation_.retain(simulations);
}

void Renderer::syncEarth(std::span<const Face> faces) {
    earth_.sync(faces);
}

// Clears everything derived from past sound, but leaves the pictures and simulation states as they
// are.
void Renderer::resetSound() {
    history_ = {};
    dynamics_ = {};
    motions_ = {};
    responses_ = {};
}

// Replaces any earlier shared frame even at the same size. If the new one cannot be made, the old
// one is gone too and the renderer has none.
bool Renderer::makeSharedFrame(int width, int height) {
    sharedFrame_ = RenderTarget::make(width, height, false, "Velmo · shared frame");
    return sharedFrame_.has_value();
}

void Renderer::releaseSharedFrame() {
    sharedFrame_.reset();
}

std::optional<std::array<int, 2>> Renderer::sharedFrameSize() const {
    if (!sharedFrame_) return std::nullopt;
    return std::array<int, 2>{sharedFrame_->width(), sharedFrame_->height()};
}

// Returns 0 when there is no shared frame; the time of the last output moves on only after a frame
// was really drawn.
GLuint Renderer::renderSharedFrame(std::span<const Layer> layers, float time, const MusicFrame& sound,
                                   double now) {
    if (!sharedFrame_ || !render({&*sharedFrame_}, layers, time, sound, true, false)) return 0;
    lastOutput_ = now;
    return sharedFrame_->texture();
}

// The moment is fixed, so a layer's thumbnail does not depend on when it is asked for. An effect
// takes 1.3 s whatever its background field holds.
float Renderer::thumbnailTime(const Layer& layer, bool effect) {
    // The bolt background needs longer before its first strike has fully formed.
    return effect ? 1.3f : layer.background == BackgroundPreset::bolt ? 4.05f : 2.6f;
}

std::array<int, 2> Renderer::thumbnailSize(bool effect) {
    return effect ? std::array<int, 2>{144, 94} : std::array<int, 2>{180, 120};
}

// Renders one layer alone, in silence and without lasting state, then returns at once with a
// fence. The pixels are read later, once ready() has answered true.
std::optional<Thumbnail> Renderer::thumbnail(const Layer& layer, bool effect) {
    const float time = thumbnailTime(layer, effect);
    const auto [width, height] = thumbnailSize(effect);
    auto target = RenderTarget::make(width, height, false, "Velmo · thumbnail");
    if (!target) return std::nullopt;
    if (!render({&*target, {0, 0, 0, 1}}, std::span(&layer, 1), time, MusicFrame{}, false, true))
        return std::nullopt;
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!fence) return std::nullopt;
    // The fence reaches the GPU now, so that asking later never has to flush.
    glFlush();
    // The thumbnail takes over both the target and the fence, and deletes the fence when it is
    // finished with it.
    return Thumbnail(std::move(*target), fence);
}

Thumbnail::~Thumbnail() {
    if (fence_) glDeleteSync(fence_);
}

// Asks without waiting, so it can be called every frame. Once it has answered true the fence is
// gone, and later calls return true straight away, even if the picture was lost.
bool Thumbnail::ready() {
    if (!fence_) return true;
    // A timeout of 0 only polls. No flush is requested, which works because thumbnail() flushed
    // after making the fence.
    const GLenum state = glClientWaitSync(fence_, 0, 0);
    if (state == GL_TIMEOUT_EXPIRED) return false;
    // Signalled, or lost with the context (GL_WAIT_FAILED): either way there is no more to wait for.
    lost_ = state == GL_WAIT_FAILED;
    glDeleteSync(fence_);
    fence_ = nullptr;
    return true;
}

// Gives nothing until ready() has seen the fence off, and nothing at all if the wait failed. The
// read copies the pixels into the image, so the result does not depend on the target afterwards.
std::optional<Image> Thumbnail::image() const {
    if (fence_ || lost_) return std::nullopt;
    Image image;
    image.width = target_.width();
    image.height = target_.height();
    // Four bytes a pixel: a thumbnail of 180 × 120 takes 86,400. The factors are widened first so
    // that the product is not computed in int.
    image.rgba.resize(std::size_t(image.width) * std::size_t(image.height) * 4);
    // Rows are packed without padding whatever alignment was set before, so the picture fills the
    // buffer exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(target_.texture(), 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(image.rgba.size()),
                      image.rgba.data());
    return image;
}

} // namespace velmo
