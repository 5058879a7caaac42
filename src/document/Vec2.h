#pragma once
// A point or offset of two doubles: canvas points, surface-local points, bend offsets.

#include <algorithm>
#include <cmath>

namespace velmo {

struct Vec2 {
    double x = 0, y = 0;
    bool operator==(const Vec2&) const = default;

    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(double s) {
        x *= s;
        y *= s;
        return *this;
    }
    Vec2& operator/=(double s) {
        x /= s;
        y /= s;
        return *this;
    }
};

inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator-(Vec2 a) {
    return {-a.x, -a.y};
}
inline Vec2 operator*(Vec2 a, double s) {
    return {a.x * s, a.y * s};
}
inline Vec2 operator*(double s, Vec2 a) {
    return {a.x * s, a.y * s};
}
inline Vec2 operator/(Vec2 a, double s) {
    return {a.x / s, a.y / s};
}

inline double dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
// The z component of the 3-D cross product: positive when b turns clockwise from a on the
// y-down canvas.
inline double cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
inline double length(Vec2 a) {
    return std::hypot(a.x, a.y);
}
// Within the unit square, edges included: where every normalised point must lie.
inline bool inUnitSquare(Vec2 p) {
    return p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1;
}
// The nearest point of the unit square.
inline Vec2 clampUnit(Vec2 p) {
    return {std::clamp(p.x, 0.0, 1.0), std::clamp(p.y, 0.0, 1.0)};
}

// A pair of 32-bit floats: an emitter position, or one element of a packed GPU array.
struct Vec2f {
    float x = 0, y = 0;
    bool operator==(const Vec2f&) const = default;
};

// A canvas size in the output display's backing pixels.
struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

} // namespace velmo
