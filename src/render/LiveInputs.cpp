/*
 * Brings the renderer's live inputs up to date for a frame: the camera texture, the media textures
 * and the sound response of each effect.
 */
#include "render/LiveInputs.h"

#include "document/Effect.h"

namespace velmo {

void Renderer::useCamera(const std::optional<CameraFrame>& frame) {
    if (!frame) {
        frameTime_.reset();
        cameraTexture_.reset();
        return;
    }
    // Drawing again with the same camera time keeps the texture; a new time without a picture
    // clears it.
    if (frameTime_ == frame->time) return;
    frameTime_ = frame->time;
    const PixelBufferRef& picture = frame->color ? frame->color->buffer : nullptr;
    cameraTexture_ = picture ? CameraTexture::make(*picture) : std::nullopt;
}

void Renderer::sampleMedia(const std::map<Uuid, std::shared_ptr<MediaSource>>& sources, double time) {
    sampleMediaFrames(mediaFrames_, sources, time);
}

MusicFrame Renderer::musicFrame(const MusicFrame& frame, float gain, double time) {
    // The gain is applied after the dynamics, so changing it does not disturb the state they carry
    // between frames.
    const MusicFrame adjusted = dynamics_.process(frame, time).adjusted(gain);
    history_.record(adjusted, time);
    // Ripple and prism follow the sound unfiltered; their responses stay at rest.
    for (Effect effect : effectLibrary) {
        const auto k = std::size_t(effect);
        responses_[k] = motions_[k].update(adjusted, effect, time);
    }
    return adjusted;
}

} // namespace velmo
