#include "render/LiveInputs.h"

#include "document/Effect.h"

namespace velmo {

void Renderer::useCamera(const std::optional<CameraFrame>& frame) {
    if (!frame) {
        frameTime.reset();
        cameraTexture.reset();
        return;
    }
    if (frameTime == frame->time) return;
    frameTime = frame->time;
    const PixelBufferRef& picture = frame->color ? frame->color->buffer : nullptr;
    cameraTexture = picture ? CameraTexture::make(*picture) : std::nullopt;
}

void Renderer::sampleMedia(const std::map<Uuid, std::shared_ptr<MediaSource>>& sources, double time) {
    sampleMediaFrames(mediaFrames, sources, time);
}

MusicFrame Renderer::musicFrame(const MusicFrame& frame, float gain, double time) {
    const MusicFrame adjusted = dynamics.process(frame, time).adjusted(gain);
    history.record(adjusted, time);
    // Ripple and prism follow the sound unfiltered; their responses stay at rest.
    for (Effect effect : effectLibrary) {
        const auto k = std::size_t(effect);
        responses[k] = motions[k].update(adjusted, effect, time);
    }
    return adjusted;
}

} // namespace velmo
