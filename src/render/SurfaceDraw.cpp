/*
 * Turns a layer and the frame's inputs into a draw plan without touching the GPU. planDraw copies
 * the layer's uniforms, picks the program by content, then patches in time, sound and texture
 * flags in that order, since later steps overwrite lanes set earlier. softScale reads the finished
 * plan, while planObstacles separately gathers what a particle layer collides with.
 */
#include "render/SurfaceDraw.h"

#include "render/SurfacePipelines.h"

namespace velmo {

namespace {

void copyCurve(Float16& into, const MusicHistory::Curve& curve) {
    for (std::size_t k = 0; k < curve.size(); ++k)
        into[k] = curve[k];
}

} // namespace

MusicFrame shapedSound(const MusicFrame& base, SoundDrive drive, float response) {
    return MusicHistory::current(drive, response, base);
}

bool showsEffect(const Layer& layer) {
    return !layer.particles && !layer.background && !layer.camera && !layer.mediaID;
}

std::optional<DrawPlan> planDraw(const Layer& layer, float time, const FrameSound& sound,
                                 const DrawInputs& inputs) {
    // Checked ahead of the branches below, so a layer with a media ID but no picture is dropped
    // even if it also has particles, a background or the camera.
    if (layer.mediaID && !inputs.media) return std::nullopt;

    DrawPlan plan;
    plan.u = layer.u;
    Uniforms& u = plan.u;
    if (layer.particles || layer.background) {
        if (!inputs.layerTexture) return std::nullopt;
        u.mode.y = float(Pass::texture);
        plan.pipeline = SurfacePipelines::content;
        plan.content = DrawContent::layerTexture;
    } else if (layer.camera) {
        if (inputs.cameraPicture) {
            plan.pipeline = SurfacePipelines::content;
            plan.content = DrawContent::camera;
            u.bands.x = layer.mirror ? 1 : 0;
            u.bands.y = layer.fitVideo ? 1 : 0;
        } else {
            // Without a picture the surface keeps its place in the stack but shows nothing.
            plan.pipeline = 0;
            u.params.y = 0;
        }
    } else if (layer.mediaID) {
        plan.pipeline = SurfacePipelines::content;
        plan.content = DrawContent::media;
        u.bands.x = layer.mirror ? 1 : 0;
        u.bands.y = layer.fitVideo ? 1 : 0;
        u.bands.z = inputs.media->straightAlpha ? 2 : 1;
        // The wave lanes are free to carry the orientation because sound is written only for
        // layers that show their own effect.
        u.wave.vectors[0] = inputs.media->orientation;
    } else {
        plan.pipeline = int(layer.effect);
        plan.earth = layer.effect == Effect::blueMarble;
    }

    // Speed scales the time before the phase is added: time 10, speed 0.5 and phase 2 give 7.
    u.params.x = time * layer.speed + layer.phase;

    // With a response of 0 the sound lanes keep whatever the layer's own uniforms held.
    if (showsEffect(layer) && layer.response > 0) {
        // The trail is built from the frame's common sound, whereas the levels, wave and spectrum
        // use the effect's own response when live.
        const MusicFrame current = shapedSound(sound.sound, layer.drive, layer.response);
        // Being live also requires both pointers, so the dereferences below cannot meet a null. If
        // either is absent, the draw falls back to the common sound and an empty history.
        const bool live = sound.live && sound.responses && sound.history;
        const MusicFrame& base = live ? (*sound.responses)[std::size_t(layer.effect)] : sound.sound;
        const MusicFrame effect = shapedSound(base, layer.drive, layer.response);
        // The choice below yields a reference, so the last fallback must be a named object that
        // lives to the end of this block.
        const MusicHistory empty;
        const MusicHistory& history = live                 ? *sound.history
                                      : sound.emptyHistory ? *sound.emptyHistory
                                                           : empty;
        u.params.z = effect.level;
        u.params.w = effect.bass;
        // This clears bands.w, so the reflection and simulation flags must be set after it.
        u.bands = {effect.mid, effect.high, effect.onset, 0};
        for (std::size_t k = 0; k < effect.wave.size(); ++k)
            u.wave[k] = effect.wave[k];
        copyCurve(u.echo, history.trail(layer.drive, layer.response, current));
        const auto spectrum = history.spectrum(layer.drive, layer.response, effect);
        copyCurve(u.low, spectrum[0]);
        copyCurve(u.middle, spectrum[1]);
        copyCurve(u.upper, spectrum[2]);
    }

    if (layer.effect == Effect::mercury && showsEffect(layer) && inputs.reflection) {
        plan.reflection = true;
        if (inputs.target[0] > 0 && inputs.target[1] > 0) {
            // The shader gets the size of one target pixel, 1/1920 by 1/1080 for a full HD target.
            // A target without area leaves both this and the flag unset, which also avoids
            // dividing by zero.
            u.starts = {1.0f / float(inputs.target[0]), 1.0f / float(inputs.target[1]), 0, 0};
            u.bands.w = 1;
        }
    }

    if (inputs.simulation) {
        plan.simulation = true;
        u.bands.w = 1;
    }
    return plan;
}

int softScale(const Layer& layer, const DrawPlan& plan) {
    // The pass is stored as a float, so adding a half before truncating rounds it to the nearest
    // whole number. A draw in another pass stays at full size.
    if (!showsEffect(layer) || int(plan.u.mode.y + 0.5f) != int(Pass::content)) return 1;
    switch (layer.effect) {
    case Effect::aurora:
    case Effect::neural:
    case Effect::features:
        return 3;
    case Effect::caustics:
    case Effect::abyss:
    case Effect::bloom:
    case Effect::overgrowth:
    case Effect::trace:
    case Effect::silk:
    case Effect::fracture:
    case Effect::erosion:
        return 2;
    default:
        return 1;
    }
}

// Returned indices refer to the caller's list, so they hold only while its order is unchanged.
std::optional<ObstaclePlan> planObstacles(std::span<const Layer> layers, std::size_t index) {
    if (index >= layers.size()) return std::nullopt;
    const Layer& emitter = layers[index];
    if (!emitter.particles || !emitter.particles->collisions) return std::nullopt;
    ObstaclePlan plan;
    plan.origin = emitter.particles->hasOrigin();
    plan.key.emitter = emitter.shape;
    // Without an origin the outline is left out of the key, so emitters that differ only in
    // outline yield the same key.
    if (!plan.origin) plan.key.emitter.outline.reset();
    // Later entries lie in front, so the scan starts just past the emitter. For index 2 of 5
    // layers it looks at 3 and 4, and the list may end up empty.
    for (std::size_t j = index + 1; j < layers.size(); ++j) {
        if (layers[j].particles) continue;
        plan.obstacles.push_back(j);
        plan.key.obstacles.push_back(layers[j].shape);
    }
    plan.key.aspect = emitter.u.tintAspect.w;
    return plan;
}

} // namespace velmo
