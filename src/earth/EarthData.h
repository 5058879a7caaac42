#pragma once
// Stateless earth-data helpers of the globe effect.

#include <array>

namespace velmo::EarthData {

// The direction of the sun at `unixSeconds` (seconds since 1970-01-01 00:00 UTC), as the unit
// vector (cos φ cos λ, sin φ, −cos φ sin λ, 0) of the subsolar point's latitude φ and longitude λ:
// y points to the North Pole, x to latitude 0° longitude 0°, z to latitude 0° longitude 90° W.
std::array<float, 4> sun(double unixSeconds);

// The subsolar point (latitude, longitude) in degrees at `unixSeconds`, longitude in −180 to 180.
std::array<double, 2> subsolarPoint(double unixSeconds);

} // namespace velmo::EarthData
