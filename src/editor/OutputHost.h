#pragma once
// What the editor needs of the desktop to drive the projector output: the screens, the question
// about a changed resolution, and the projector window. The views provide it; tests use a fake.

#include "render/Display.h"

#include <optional>
#include <vector>

namespace velmo {

class OutputHost {
public:
    virtual ~OutputHost() = default;

    // Every screen of the desktop, in its order.
    virtual std::vector<Display> displays() = 0;
    // The display of the editor window's screen; none without a window on a screen.
    virtual std::optional<std::uint32_t> editorDisplay() = 0;
    // The desktop's main display.
    virtual std::uint32_t mainDisplay() = 0;
    // Asks whether to fit the map to a display whose resolution differs from the map's; true for
    // "Fit to display".
    virtual bool askFit(const Display& display) = 0;
    // Opens the projector window full screen on the display, in front, leaving the keyboard with
    // the editor window; false when the display is not there to open it on. Closing the window by
    // any other way (the window manager's close) stops the output as Editor::stopOutput does.
    virtual bool openOutput(const Display& display) = 0;
    // Closes the projector window, when there is one.
    virtual void closeOutput() = 0;
    // The projector window's frame on the desktop; none without the window, or while it is hidden
    // or minimised.
    virtual std::optional<DisplayRect> outputFrame() = 0;
};

} // namespace velmo
