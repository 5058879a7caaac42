// The projector output: the candidate displays, opening and closing the projector window, and
// stopping the output when its display changes under it.

#include "editor/Editor.h"
#include "editor/OutputHost.h"

namespace velmo {

namespace {

// The hint while the output is stopped by a change of its display; it goes when the output starts.
constexpr std::string_view displayChanged = "Display changed. Check the output before reconnecting.";

} // namespace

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
            setMessage(std::string(displayChanged));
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
    Display chosen = *display;

    const PixelSize backing = chosen.backing();
    if (double(backing.width) != map_.size.width || double(backing.height) != map_.size.height) {
        if (!host_->askFit(chosen)) return;
        // The question is modal: while it was up, the display may have gone or changed, or the
        // output may have been opened by another way in.
        refreshDisplays();
        display = screen();
        if (projecting_) return;
        if (!display || display->signature() != chosen.signature()) {
            setMessage(std::string(displayChanged));
            return;
        }
        chosen = *display;
        MapFile fitted = map_;
        fitted.size = {double(backing.width), double(backing.height)};
        setMap(std::move(fitted));
        previousSizeChanged();
    }

    startProjectedGrowth();
    setBlackout(false);
    // Never "projecting" without a window on the display.
    if (!host_->openOutput(chosen)) {
        setBlackout(true);
        return;
    }
    outputSignature_ = chosen.signature();
    setProjecting(true);
    setFps(0);
    if (message_ == displayChanged) setMessage("");
}

} // namespace velmo
