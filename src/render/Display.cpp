/*
 * Works out the pixel size and identifying text of displays, picks them from a list, and hashes a
 * monitor's connector and serial into a number.
 */
#include "render/Display.h"

#include "support/NumberText.h"

#include <cmath>

namespace velmo {

PixelSize Display::backing() const {
    return {int(std::lround(frame.width * scale)), int(std::lround(frame.height * scale))};
}

namespace {
// Shortest text that reads back exactly, with at least one fractional digit (3840.0).
std::string decimal(double value) {
    std::string text;
    appendShortest(text, value);
    // An exponent, "inf" or "nan" is left alone; a plain 3840 becomes 3840.0.
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    return text;
}
} // namespace

std::string Display::signature() const {
    const PixelSize size = backing();
    // Display 7 with 3840 × 2160 backing pixels in mode 3 gives "7-3840.0x2160.0-3".
    return std::to_string(id) + "-" + decimal(size.width) + "x" + decimal(size.height) + "-" +
           std::to_string(mode);
}

std::vector<Display> candidateDisplays(const std::vector<Display>& all, std::uint32_t own) {
    std::vector<Display> result;
    for (const auto& display : all)
        if (display.id != own && !display.mirrored) result.push_back(display);
    return result;
}

const Display* findDisplay(const std::vector<Display>& displays, std::optional<std::uint32_t> id) {
    if (!id) return nullptr;
    for (const auto& display : displays)
        if (display.id == *id) return &display;
    return nullptr;
}

std::uint32_t displayNumber(const std::string& connector, const std::string& serial) {
    // 32-bit FNV-1a, which relies on unsigned wrap-around. Other constants or another order would
    // change every number.
    std::uint32_t h = 2166136261u;
    auto mix = [&](const std::string& text) {
        for (unsigned char c : text)
            h = (h ^ c) * 16777619u;
    };
    mix(connector);
    // The separator keeps "ab" + "c" apart from "a" + "bc".
    mix("\x1f");
    mix(serial);
    return h == 0 ? 1 : h;
}

} // namespace velmo
