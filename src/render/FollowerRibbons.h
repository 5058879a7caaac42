#pragma once
// The follower background's motion: fifteen chains of thirty points chasing a wandering target,
// stepped 60 times a second in float32, and the short line segments along smooth curves through
// each chain that the GPU turns into per-ribbon distance fields. Plain C++, no GPU.

#include "render/Uniforms.h"

#include <array>
#include <vector>

namespace velmo {

struct Ribbons {
    static constexpr int count = 15;  // ribbons
    static constexpr int length = 30; // points per ribbon, head (0) to tail (29)
    // Vectors of the image pass's palette: the target, 15 colours, a gap, 15 widths, a gap.
    static constexpr int paletteSize = 33;

    struct Point {
        float x = 0, y = 0;
        bool operator==(const Point&) const = default;
    };

    // The ribbons' colours, 0 ... 255 per component; ribbon i takes colour i mod 5.
    static const std::array<std::array<float, 3>, 5> colours;

    Point target;
    std::array<std::array<Point, length>, count> points{};
    // The model's space: one unit is one line of a 1080-line picture, (1080 × aspect, 1080).
    Point view;

    // A new model for an output of width × height pixels: every point on the target, at the
    // middle of the picture and a third of the way down.
    static Ribbons make(int width, int height);

    // Advances the model by one step taken at step time `time`; `wander` spreads the heads
    // around the target (0 puts every head on it).
    void step(float time, float wander);

    // The segment list in output pixels (`scale` pixels a unit), two vectors a segment:
    // (from x, from y, to x, to y) and (ribbon, half width, 0, 0). Points closer than a quarter
    // pixel to the last one emitted are merged into it. `swell` widens every ribbon but its
    // constant two-pixel rim.
    std::vector<Float4> segments(float scale, float swell) const;

    // The image pass's palette: (target × scale, glow radius, scale), the ribbons' colours with
    // their strength, zero, the ribbons' width factors, zero.
    std::array<Float4, paletteSize> palette(float scale, float swell) const;

    // How much the sound level (0 ... 1) widens the ribbons.
    static float swell(float level) { return 1 + 0.35f * level; }
};

} // namespace velmo
