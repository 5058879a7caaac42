// The earth feeds' text is outside bytes: the fire table, the cyclone list and the bucket listing
// each parse any input to points or keys that keep their promises, or to nothing.

#include "earth/EarthData.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// 2024-06-01 12:00 UTC.
constexpr double now = 1717243200;

void checkPoints(const std::optional<std::vector<velmo::EarthPoint>>& points) {
    if (!points) return;
    for (const auto& p : *points)
        if (!(std::abs(p.lat) <= 90 && std::abs(p.lon) <= 180 && p.energy >= 0 && p.energy <= 1))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmo;
    const std::span<const std::uint8_t> bytes(data, size);
#if defined(VELMO_FUZZ_FIRES)
    checkPoints(EarthData::parseFires(bytes, now));
#elif defined(VELMO_FUZZ_CYCLONES)
    checkPoints(EarthData::parseCyclones(bytes));
#else
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const std::string prefix = EarthData::listingPrefix(now);
    if (const auto keys = EarthData::listingKeys(body, prefix, now - 310, now)) {
        for (const auto& key : *keys) {
            const auto start = EarthData::startTime(key);
            if (!key.starts_with(prefix) || !key.ends_with(".nc") || !start || *start <= now - 310 ||
                *start > now)
                std::abort();
        }
    }
#endif
    return 0;
}
