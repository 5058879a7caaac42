#pragma once
// The decisions of one stage frame, apart from the GPU: whether the output is live, which view
// samples the live inputs, how large the picture is, and where it is drawn. The preview and the
// projector both follow them, so they show the same frame while the output is live.

#include "render/Display.h"

#include <optional>

namespace velmo {

struct StageState {
    bool output = false; // the projector's view (else the preview)
    bool projecting = false;
    bool blackout = true;
    bool scanLayers = false;              // the scan sheet's pattern layers are shown
    PixelSize canvas;                     // the map's size in pixels
    PixelSize backing;                    // the view's own size in backing pixels
    double now = 0;                       // host seconds
    double lastOutput = 0;                // when the projector last rendered the shared frame
    std::optional<PixelSize> sharedFrame; // the shared frame's size, when there is one
};

struct StagePlan {
    enum class Draw {
        skip,       // nothing to draw this frame
        own,        // render into the view's own picture
        shared,     // projector: render into the shared frame and show it
        copyShared, // preview: show the projector's shared frame
    };
    Draw draw = Draw::skip;
    bool live = false;
    bool leads = false;         // samples the camera, media and sound
    bool drawLayers = true;     // false: the projector during blackout shows black
    bool makeShared = false;    // the shared frame must be (re)made at `size`
    bool releaseShared = false; // the shared frame is no longer needed
    PixelSize size;             // the picture's size in pixels
};

// How long the preview keeps showing the projector's frame after its last render.
inline constexpr double sharedFrameLifetime = 0.1;

StagePlan planStage(const StageState& state);

// The projector's frame counter: publishes the rate about once a second.
struct FrameCounter {
    double last = 0;
    int count = 0;
    // Counts one frame; returns the rate to publish when a second or more has passed.
    std::optional<int> tick(double now);
};

} // namespace velmo
