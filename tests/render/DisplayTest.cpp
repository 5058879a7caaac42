/*
 * Checks the rules for describing and choosing displays, on made-up displays without any real
 * screen. A display yields its size in pixels and a signature that changes with its number, size
 * or mode. Lists of displays are filtered for output candidates and searched by number, and that
 * number is itself derived from connector and serial.
 */
#include "render/Display.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// Places every display at the origin with the same mode, so a test that cares about either changes
// it on its own copy.
Display display(std::uint32_t id, double w, double h, double scale = 1, bool mirrored = false) {
    Display d;
    d.id = id;
    d.name = "D" + std::to_string(id);
    d.frame = {0, 0, w, h};
    d.scale = scale;
    d.mode = 60000;
    d.mirrored = mirrored;
    return d;
}

TEST(Display, BackingSizeIsRoundedToWholePixels) {
    struct Case {
        double w, h, scale;
        PixelSize backing;
    } cases[] = {
        {1920, 1080, 1, {1920, 1080}},
        {1440, 900, 2, {2880, 1800}},
        {1707, 960, 1.25, {2134, 1200}}, // 2133.75 rounds up
        {1366, 768, 1.5, {2049, 1152}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(display(1, c.w, c.h, c.scale).backing(), c.backing) << c.w << "x" << c.scale;
}

// Each copy changes a single field, so a signature that ignored one of them would be caught. The
// text holds number, size with one decimal, and mode.
TEST(Display, SignatureFollowsIdentitySizeAndMode) {
    Display d = display(7, 1920, 1080);
    EXPECT_EQ(d.signature(), "7-1920.0x1080.0-60000");
    EXPECT_EQ(d.signature(), display(7, 1920, 1080).signature()); // stable
    Display resized = d;
    resized.frame.width = 1280;
    Display remoded = d;
    remoded.mode = 50000;
    Display other = d;
    other.id = 8;
    for (const Display* changed : {&resized, &remoded, &other})
        EXPECT_NE(changed->signature(), d.signature());
    // The position of the display on the desktop is not part of it.
    Display moved = d;
    moved.frame.x = 1920;
    EXPECT_EQ(moved.signature(), d.signature());
}

// The result keeps the order of the input. With display 1 as the editor's, 1 drops out and so does
// the mirrored 3, leaving 2 and 4; a lone editor display leaves nothing.
TEST(Display, CandidatesLeaveOutTheEditorsDisplayAndMirrors) {
    const std::vector<Display> all = {display(1, 1920, 1080), display(2, 1280, 720),
                                      display(3, 800, 600, 1, true), display(4, 1024, 768)};
    auto ids = [](const std::vector<Display>& list) {
        std::vector<std::uint32_t> result;
        for (const auto& d : list)
            result.push_back(d.id);
        return result;
    };
    EXPECT_EQ(ids(candidateDisplays(all, 1)), (std::vector<std::uint32_t>{2, 4}));
    EXPECT_EQ(ids(candidateDisplays(all, 4)), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_TRUE(candidateDisplays({display(1, 1920, 1080)}, 1).empty());
}

// A number that is not in the list and no number at all both give null, so callers must check
// before use.
TEST(Display, FindsByNumber) {
    const std::vector<Display> list = {display(2, 10, 10), display(5, 20, 20)};
    EXPECT_EQ(findDisplay(list, 5)->frame.width, 20);
    EXPECT_EQ(findDisplay(list, 3), nullptr);
    EXPECT_EQ(findDisplay(list, std::nullopt), nullptr);
}

TEST(Display, NumbersAreStablePerConnectorAndSerial) {
    EXPECT_EQ(displayNumber("HDMI-1", "A123"), displayNumber("HDMI-1", "A123"));
    EXPECT_NE(displayNumber("HDMI-1", "A123"), displayNumber("HDMI-2", "A123"));
    EXPECT_NE(displayNumber("HDMI-1", "A123"), displayNumber("HDMI-1", "B123"));
    // The separator keeps ("AB", "C") and ("A", "BC") apart.
    EXPECT_NE(displayNumber("AB", "C"), displayNumber("A", "BC"));
    // Even with both names empty the number must not be 0.
    EXPECT_NE(displayNumber("", ""), 0u);
}

} // namespace
} // namespace velmo
