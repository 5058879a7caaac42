#pragma once
// Stateless earth-data sources of the globe effect: the tropical cyclone, active fire and
// lightning feeds turned into points, the points turned into an equirectangular 8-bit picture,
// the download of the cloud picture, and the position of the sun.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo {

// The live layers of the globe, in slot order.
enum class EarthLayer { weather, storms, fires, lightning };

// One point of earth data: degrees north and east, and the strength it is drawn with (0 to 1).
struct EarthPoint {
    double lat = 0;
    double lon = 0;
    float energy = 0;
    bool operator==(const EarthPoint&) const = default;
};

namespace EarthData {

using Bytes = std::vector<std::uint8_t>;

// Where the feeds come from: the public services that publish these paths, unless told.
struct Sources {
    std::string storms = "https://www.nhc.noaa.gov";
    std::string fires = "https://firms.modaps.eosdis.nasa.gov";
    // The lightning buckets of GOES-19 and GOES-18, in this order; a bucket's satellite number
    // is the last two characters of its address.
    std::array<std::string, 2> buckets{"https://noaa-goes19.s3.amazonaws.com",
                                       "https://noaa-goes18.s3.amazonaws.com"};
    // The wall clock in Unix seconds (the system clock unless a test says).
    std::function<double()> clock;
    // The live cloud picture: a 4,096 × 2,048 PNG whose alpha is the cloud cover.
    std::string clouds = "https://clouds.matteason.co.uk";

    // The time of `clock`, or of the system clock when it is empty.
    double now() const;
};

// The system clock in Unix seconds.
double wallClock();

// The body of a GET answered with status 200. Compressed bodies are decoded; bodies above 64 MiB
// are refused; redirects are followed to https addresses only. Throws HttpError (earth/Http.h)
// and Cancelled. `idle` is how long the connection may take, and how long the body may stall.
Bytes download(const std::string& url, std::stop_token stop = {},
               std::chrono::seconds idle = std::chrono::seconds(35));

// The layer's points: storms and fires downloaded and parsed, lightning from both satellites.
// Nothing for the weather layer, or when the feed can't be trusted. Download errors of storms and
// fires are thrown; lightning never throws.
std::optional<std::vector<EarthPoint>> points(EarthLayer layer, const Sources& sources,
                                              std::stop_token stop = {});

// The active cyclones of the JSON feed; nothing when any storm has no usable position.
std::optional<std::vector<EarthPoint>> parseCyclones(std::span<const std::uint8_t> bytes,
                                                     std::stop_token stop = {});

// The fires of the CSV feed at `now` (Unix seconds); nothing when a column is missing or the
// newest fire is more than a day old.
std::optional<std::vector<EarthPoint>> parseFires(std::span<const std::uint8_t> bytes, double now,
                                                  std::stop_token stop = {});

// The listing folder of the hour of `unixSeconds`: "GLM-L2-LCFA/yyyy/ddd/hh/".
std::string listingPrefix(double unixSeconds);
// The key a listing of satellite `satellite` ("19") starts after, for files starting after `t`.
std::string startAfter(std::string_view satellite, double t);
// The keys of a ListObjectsV2 answer under `prefix` whose files start in (t, now]; nothing when
// the body is not a whole listing.
std::optional<std::vector<std::string>> listingKeys(std::string_view body, std::string_view prefix, double t,
                                                    double now);
// The lightning points of the newest file of one bucket at `now`; nothing on any failure.
std::optional<std::vector<EarthPoint>> fetchSatellite(const std::string& bucket, double now,
                                                      std::stop_token stop = {});

// The start time (Unix seconds) written in a lightning file's key after "_s".
std::optional<double> startTime(std::string_view key);

// `width` × `width / 2` bytes, row 0 at the north edge, column 0 at 180° W: a spot per point
// (a cone for storms, a peaked spot otherwise). A cancelled raster stops at the current point.
Bytes raster(std::span<const EarthPoint> points, EarthLayer layer, int width, std::stop_token stop = {});

// The width and height a PNG's header announces, read before anything is decoded.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(std::span<const std::uint8_t> bytes);

// Numbers of the feeds: an optional sign and decimal digits (with one point for a decimal
// number), nothing else.
std::optional<double> decimal(std::string_view text);
std::optional<std::int64_t> integer(std::string_view text);
// A date "yyyy-MM-dd" of the calendar, as Unix seconds at 00:00 UTC.
std::optional<double> day(std::string_view text);

// The direction of the sun at `unixSeconds` (seconds since 1970-01-01 00:00 UTC), as the unit
// vector (cos φ cos λ, sin φ, −cos φ sin λ, 0) of the subsolar point's latitude φ and longitude λ:
// y points to the North Pole, x to latitude 0° longitude 0°, z to latitude 0° longitude 90° W.
std::array<float, 4> sun(double unixSeconds);

// The subsolar point (latitude, longitude) in degrees at `unixSeconds`, longitude in −180 to 180.
std::array<double, 2> subsolarPoint(double unixSeconds);

} // namespace EarthData
} // namespace velmo
