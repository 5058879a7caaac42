#pragma once
// The theme colours every view draws with, whichever room the view lives in. Components are sRGB
// in 0..1.

namespace velmo {

struct ThemeColor {
    double r, g, b, a = 1.0;
};

namespace Color {
inline constexpr ThemeColor accent{116 / 255.0, 236 / 255.0, 202 / 255.0};
inline constexpr ThemeColor panel{0.112, 0.112, 0.112};
inline constexpr ThemeColor line{1.0, 1.0, 1.0, 0.095};
inline constexpr ThemeColor stage{0.058, 0.062, 0.071};
inline constexpr ThemeColor orange{1.0, 159 / 255.0, 10 / 255.0};
} // namespace Color

} // namespace velmo
