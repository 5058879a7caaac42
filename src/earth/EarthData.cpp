#include "earth/EarthData.h"

#include <cmath>
#include <numbers>

namespace velmo::EarthData {

namespace {
constexpr double radians = std::numbers::pi / 180;
}

// The low-precision solar position of the astronomical almanac: good to about a hundredth of a
// degree over this century, far below a pixel of the globe.
std::array<double, 2> subsolarPoint(double unixSeconds) {
    const double n = unixSeconds / 86400 + 2440587.5 - 2451545;
    const double g = 357.529 + 0.98560028 * n;
    const double q = 280.459 + 0.98564736 * n;
    const double L = q + 1.915 * std::sin(g * radians) + 0.020 * std::sin(2 * g * radians);
    const double e = 23.439 - 0.00000036 * n;
    const double alpha =
        std::atan2(std::cos(e * radians) * std::sin(L * radians), std::cos(L * radians)) / radians;
    const double delta = std::asin(std::sin(e * radians) * std::sin(L * radians)) / radians;
    const double G = std::fmod(18.697374558 + 24.06570982441908 * n, 24);
    return {delta, std::fmod(alpha - 15 * G + 540, 360) - 180};
}

std::array<float, 4> sun(double unixSeconds) {
    const auto [lat, lon] = subsolarPoint(unixSeconds);
    const double phi = lat * radians, lambda = lon * radians;
    return {float(std::cos(phi) * std::cos(lambda)), float(std::sin(phi)),
            float(-std::cos(phi) * std::sin(lambda)), 0};
}

} // namespace velmo::EarthData
