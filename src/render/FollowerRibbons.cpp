/*
 * Simulates chains of points that trail a moving target, and turns them into line segments and
 * palette entries for drawing. The model lives in a space 1080 units high whatever the output
 * size; step moves it there, and only segments and palette multiply by a scale to reach pixels.
 * Those two read the state without changing it, so they can be called repeatedly between steps.
 */
#include "render/FollowerRibbons.h"

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

using Point = Ribbons::Point;

Point operator+(Point a, Point b) {
    return {a.x + b.x, a.y + b.y};
}
Point operator-(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}
Point operator*(Point a, float k) {
    return {a.x * k, a.y * k};
}
float magnitude(Point a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}

// The width term of ribbon i, before swell and scale: thin in front, wide at the back.
float widthFactor(int i) {
    // From 2.8 for ribbon 0 to 8.0 for ribbon 14.
    return 2.8f + 5.2f * float(i) / 14.0f;
}

// The curve pieces are subdivided at most this often, and points closer than this many pixels
// to the last emitted one are merged into it.
constexpr int mostPieces = 8;
constexpr float merged = 0.25f;

} // namespace

const std::array<std::array<float, 3>, 5> Ribbons::colours{{
    {140, 198, 255},
    {246, 240, 233},
    {240, 170, 58},
    {125, 120, 255},
    {103, 220, 198},
}};

Ribbons Ribbons::make(int width, int height) {
    // Pixels per model unit, so the height must not be 0. An output of 3840 × 2160 gives 2 and a
    // view of 1920 × 1080, the same model as for 1920 × 1080.
    const float s = float(height) / 1080.0f;
    Ribbons made;
    made.view = {float(width) / s, 1080.0f};
    made.target = {0.5f * made.view.x, 0.34f * 1080.0f};
    for (auto& ribbon : made.points)
        ribbon.fill(made.target);
    return made;
}

void Ribbons::step(float t, float wander) {
    const float w = view.x, h = view.y;
    // The aim stays within 0.40 of the width around the middle and within 0.21 of the height
    // around 0.32.
    const Point aim{0.5f * w + 0.28f * w * std::cos(0.38f * t) + 0.12f * w * std::sin(0.19f * t),
                    0.32f * h + 0.13f * h * std::sin(0.52f * t) + 0.08f * h * std::cos(0.21f * t)};
    // The target moves before the ribbons, which all chase its new place. The factor is 0.12 / (1
    // - 0.12 / 2), the same form as the gains below.
    target = target + (aim - target) * 0.12765957f;
    for (int i = 0; i < count; ++i) {
        auto& ribbon = points[std::size_t(i)];
        const float a = float(i) / 14.0f;
        // Shifts each ribbon's phase, so the heads do not swing in unison.
        const float m = t + 1.618f * float(i);
        // The reach of the swing grows from 18 units for ribbon 0 to 64 for ribbon 14 when wander
        // is 1.
        const float b = wander * (18.0f + 46.0f * a);
        const Point goal = target + Point{0.26f * b * std::sin(1.46f * m) + b * std::cos(0.92f * m),
                                          0.72f * b * std::sin(0.84f * m) + 0.2f * b * std::cos(1.18f * m)};
        float c = 0.085f + 0.028f * a;
        // The share of the gap closed in a step: 0.085 becomes about 0.089 for ribbon 0, and 0.113
        // about 0.120 for ribbon 14.
        c = c / (1.0f - c / 2.0f);
        ribbon[0] = ribbon[0] + (goal - ribbon[0]) * c;
        float f = 0.23f + 0.045f * a;
        f = f / (1.0f - f / 2.0f);
        // Each point follows its already moved predecessor.
        for (std::size_t j = 1; j < ribbon.size(); ++j)
            ribbon[j] = ribbon[j] + (ribbon[j - 1] - ribbon[j]) * f;
    }
}

std::vector<Float4> Ribbons::segments(float scale, float swell) const {
    std::vector<Float4> list;
    // Only a starting capacity; a ribbon can yield up to 28 × 8 + 1 segments of two vectors each.
    list.reserve(1440);
    for (int i = 0; i < count; ++i) {
        const auto& p = points[std::size_t(i)];
        // At scale and swell 1, ribbon 0 gets 12.825 × 2.8 + 2, about 37.9 pixels.
        const float half = scale * swell * 12.825f * widthFactor(i) + 2.0f;
        bool any = false;
        Point last = p[length - 1] * scale;
        const auto emit = [&](Point to) {
            list.push_back({last.x, last.y, to.x, to.y});
            list.push_back({float(i), half, 0, 0});
            last = to;
            any = true;
        };
        // From the tail, a quadratic piece around each inner point to the midpoint after it.
        for (std::size_t m = length - 2; m >= 1; --m) {
            // Starts at the last emitted point, even if the previous piece's end was merged, so
            // the line has no gaps.
            const Point start = last;
            const Point control = p[m] * scale;
            const Point end = (p[m] + p[m - 1]) * 0.5f * scale;
            // How far the control point lies off the straight middle, doubled: 0 gives one piece,
            // 4 pixels give ceil(2.5 × 2) = 5, and strong bends stop at eight.
            const float bend = magnitude(start - control * 2.0f + end);
            const int n = std::min(mostPieces, std::max(1, int(std::ceil(2.5f * std::sqrt(bend)))));
            for (int q = 1; q <= n; ++q) {
                const float u = float(q) / float(n), v = 1.0f - u;
                const Point g = start * (v * v) + control * (2.0f * u * v) + end * (u * u);
                // A point that is not emitted does not become `last`: it is merged.
                if (magnitude(g - last) >= merged) emit(g);
            }
        }
        const Point head = p[0] * scale;
        // A ribbon whose points all coincide, as after make, still gets one zero-length segment,
        // so the list is never empty.
        if (!any || magnitude(head - last) >= merged) emit(head);
    }
    return list;
}

std::array<Float4, Ribbons::paletteSize> Ribbons::palette(float scale, float swell) const {
    std::array<Float4, paletteSize> entries{};
    entries[0] = {target.x * scale, target.y * scale, 0.62f * std::max(view.x, view.y) * scale, scale};
    for (int i = 0; i < count; ++i) {
        const auto& c = colours[std::size_t(i % 5)];
        entries[std::size_t(1 + i)] = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f,
                                       0.42f + 0.18f * float(i) / 14.0f};
        // Colours fill entries 1 to 15 and widths 17 to 31; 16 and 32 stay zero. The widths use
        // the same factor and swell as segments, so the two must change together.
        entries[std::size_t(17 + i)] = {swell * widthFactor(i), 0, 0, 0};
    }
    return entries;
}

} // namespace velmo
