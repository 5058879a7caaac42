#pragma once
// The desktop's screens as displays: identity, backing size and signature of a QScreen.

#include "render/Display.h"

#include <vector>

class QScreen;

namespace velmo::Screen {

// The stable display number of a screen (from its connector name and serial number).
std::uint32_t displayID(const QScreen* screen);
// The screen as a display value; `mirrored` when it shows the same picture as another screen.
Display describe(const QScreen* screen, bool mirrored = false);
// Every screen of the desktop in its order; screens that cover exactly the same desktop area
// mirror each other and are marked so.
std::vector<Display> all();
// The screen with a display number, or null.
QScreen* find(std::uint32_t id);
// The display's signature (see Display::signature).
std::string signature(const QScreen* screen);

} // namespace velmo::Screen
