#pragma once
// One capture size a camera offers with its fastest rate, and the choice among them.

#include <cmath>
#include <optional>
#include <span>

namespace velmo {

struct ScanFormat {
    int width = 0;
    int height = 0;
    double maxFPS = 0;

    bool operator==(const ScanFormat&) const = default;

    // The largest picture at least 1 × 1 running at 5 frames a second or more; at equal size one
    // reaching 30 frames a second, then the rate closest to 30. Ties keep the earlier format.
    static std::optional<std::size_t> best(std::span<const ScanFormat> formats);
};

inline std::optional<std::size_t> ScanFormat::best(std::span<const ScanFormat> formats) {
    std::optional<std::size_t> choice;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const ScanFormat& f = formats[i];
        if (f.width < 1 || f.height < 1 || !(f.maxFPS >= 5)) continue;
        if (!choice) {
            choice = i;
            continue;
        }
        const ScanFormat& c = formats[*choice];
        const long long pixels = 1LL * f.width * f.height;
        const long long chosen = 1LL * c.width * c.height;
        const bool fast = f.maxFPS >= 30;
        const bool chosenFast = c.maxFPS >= 30;
        bool better;
        if (pixels != chosen)
            better = pixels > chosen;
        else if (fast != chosenFast)
            better = fast;
        else
            better = std::abs(f.maxFPS - 30) < std::abs(c.maxFPS - 30);
        if (better) choice = i;
    }
    return choice;
}

} // namespace velmo
