#pragma once
// A display the projector output can go to, as the editor sees it: a plain value taken from the
// desktop's screen list, so that output decisions are made and tested without a window system.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

struct DisplayRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const DisplayRect&) const = default;
};

struct PixelSize {
    int width = 0, height = 0;
    bool operator==(const PixelSize&) const = default;
};

struct Display {
    std::uint32_t id = 0;   // stable display number
    std::string name;       // the name the user knows the display by
    DisplayRect frame;      // position and size in desktop points
    double scale = 1;       // backing pixels per point
    std::uint32_t mode = 0; // number of the current display mode, 0 when unknown
    bool mirrored = false;  // part of a mirror set

    // The frame's size in backing pixels, rounded to whole pixels.
    PixelSize backing() const;
    // Display number, backing size and mode number: the same text for the same display state,
    // different whenever the display, its backing size or its mode changes.
    std::string signature() const;

    bool operator==(const Display&) const = default;
};

// Candidate projector displays: every display but the editor's own and those in a mirror set, in
// the desktop's order. `own` is the editor window's display, or the main display without one.
std::vector<Display> candidateDisplays(const std::vector<Display>& all, std::uint32_t own);

// The display a number names in a list, or none.
const Display* findDisplay(const std::vector<Display>& displays, std::optional<std::uint32_t> id);

// A display number that stays the same for one monitor on one connector across runs: a hash of the
// connector name and the monitor's serial number, never 0.
std::uint32_t displayNumber(const std::string& connector, const std::string& serial);

} // namespace velmo
