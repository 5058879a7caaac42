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

// When a view draws its next frame. A swap that waits for the display paces a view by itself; one
// that returns at once (software GL, vsync off, a virtual display) would let the view draw as fast
// as it can, so each frame is due one period after the start of the last. The projector draws
// at most at its display's rate, the preview at most 30 frames a second.
struct FramePacer {
    static constexpr double previewRate = 30;
    // Taken where a display does not say its refresh rate.
    static constexpr double defaultDisplayRate = 60;

    double started = 0; // host seconds at which the last frame began; 0 before the first

    // The most frames a second for the projector (`output`) or the preview on a display that
    // refreshes `displayRate` times a second (0 or less: unknown).
    static double rate(bool output, double displayRate);
    // Seconds from `now` until the next frame is due at `rate`; 0 when it is due already.
    double wait(double now, double rate) const;
};

// The projector's frame counter: publishes the rate about once a second.
struct FrameCounter {
    double last = 0;
    int count = 0;
    // Counts one frame; returns the rate to publish when a second or more has passed.
    std::optional<int> tick(double now);
};

} // namespace velmo
