/*
 * Chooses the size and source of a view's picture, and paces and counts its frames. planStage
 * starts from a plan that skips drawing and returns it early when a size is unusable; otherwise
 * the projector fills the shared frame and the preview copies it while it is fresh.
 */
#include "render/StageFrame.h"

#include <algorithm>
#include <cmath>

namespace velmo {

StagePlan planStage(const StageState& s) {
    StagePlan plan;
    plan.live = s.projecting && !s.blackout;
    plan.leads = s.output ? plan.live : !plan.live;
    plan.drawLayers = !(s.output && s.blackout);

    plan.size = s.canvas;
    if (!s.output && !plan.live && !s.scanLayers) {
        // The idle preview draws at its own resolution, never above the canvas's.
        if (s.backing.width <= 0 || s.backing.height <= 0) return plan;
        // The larger ratio wins so the picture covers the view: a 1920 × 1080 canvas in a 960 ×
        // 810 view scales by 0.75 to 1440 × 810.
        const double scale = std::min(
            std::max(double(s.backing.width) / s.canvas.width, double(s.backing.height) / s.canvas.height),
            1.0);
        plan.size = {int(std::ceil(s.canvas.width * scale)), int(std::ceil(s.canvas.height * scale))};
    }
    if (plan.size.width <= 0 || plan.size.height <= 0) return plan;

    if (!plan.live) {
        plan.releaseShared = s.sharedFrame.has_value();
        plan.draw = StagePlan::Draw::own;
        return plan;
    }
    if (s.output) {
        plan.makeShared = !s.sharedFrame || !(*s.sharedFrame == plan.size);
        plan.draw = StagePlan::Draw::shared;
        return plan;
    }
    // A stale or wrongly sized shared frame makes the preview render for itself.
    const bool fresh =
        s.sharedFrame && *s.sharedFrame == plan.size && s.now - s.lastOutput < sharedFrameLifetime;
    plan.draw = fresh ? StagePlan::Draw::copyShared : StagePlan::Draw::own;
    return plan;
}

double FramePacer::rate(bool output, double displayRate) {
    const double display = displayRate > 0 ? displayRate : defaultDisplayRate;
    return output ? display : std::min(display, previewRate);
}

double FramePacer::wait(double now, double rate) const {
    if (started <= 0 || !(rate > 0)) return 0;
    // At 30 frames a second, a frame begun at 10.00 leaves about 0.013 s to wait at 10.02.
    return std::max(0.0, started + 1 / rate - now);
}

std::optional<int> FrameCounter::tick(double now) {
    ++count;
    const double elapsed = now - last;
    if (elapsed < 1) return std::nullopt;
    // Dividing by the real interval corrects for overrun: 63 frames in 1.05 s give 60.
    const int rate = int(std::lround(count / elapsed));
    last = now;
    count = 0;
    return rate;
}

} // namespace velmo
