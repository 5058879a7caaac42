// The projector output: the candidate displays, opening and closing the projector window, and
// stopping the output when its display changes under it.

#include "editor/Editor.h"
#include "editor/OutputHost.h"

namespace velmo {

void Editor::refreshDisplays() {
    if (!host_) return;
    const std::uint32_t own = host_->editorDisplay().value_or(host_->mainDisplay());
    screens_ = candidateDisplays(host_->displays(), own);
    emit screensChanged();

    if (projecting_) {
        const Display* display = screen();
        const std::optional<DisplayRect> frame = host_->outputFrame();
        const bool unchanged = display ? (outputSignature_ == display->signature() && frame == display->frame)
                                       : (!outputSignature_ && !frame);
        if (!unchanged) {
            stopOutput();
            setMessage("Display changed. Check the output before reconnecting.");
        }
    }
    if (!screen()) setTarget(screens_.empty() ? std::nullopt : std::optional(screens_.front().id));
}

void Editor::stopOutput() {
    setBlackout(true);
    if (host_) host_->closeOutput();
    outputSignature_.reset();
    setProjecting(false);
    setFps(0);
}

void Editor::project() {
    refreshDisplays();
    const Display* display = screen();
    if (!display || projecting_ || !host_) return;
    const Display chosen = *display;

    const PixelSize backing = chosen.backing();
    if (double(backing.width) != map_.size.width || double(backing.height) != map_.size.height) {
        if (!host_->askFit(chosen)) return;
        MapFile fitted = map_;
        fitted.size = {double(backing.width), double(backing.height)};
        setMap(std::move(fitted));
        previousSizeChanged();
    }

    startProjectedGrowth();
    setBlackout(false);
    host_->openOutput(chosen);
    outputSignature_ = chosen.signature();
    setProjecting(true);
    setFps(0);
}

} // namespace velmo
