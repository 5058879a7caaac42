/*
 * Checks, builds, stores and packs sets of polylines for the fragment stage. Reading checks JSON
 * types but not the limits on paths, points and segments, which are a separate test. Packing
 * reserves the grid headers, appends the segment records while noting which cells each one can
 * reach, and only then writes the cell lists and fills in the headers, because the list positions
 * depend on the number of records.
 */
#include "document/FeatureDesign.h"

#include "document/Json.h"

#include <algorithm>
#include <cmath>

namespace velmo {

std::string_view title(FeatureStyle style) {
    // Indexed by the enumerator's value, so the titles must keep the enum's order.
    constexpr std::array<std::string_view, allFeatureStyles.size()> titles{"Current", "Echo", "Veins"};
    return titles[static_cast<std::size_t>(style)];
}

bool FeatureDesign::valid() const {
    if (paths.empty() || paths.size() > maxPaths) return false;
    std::size_t segments = 0;
    for (const auto& path : paths) {
        if (path.size() < 2 || path.size() > maxPoints) return false;
        // The condition is negated as a whole so that a NaN coordinate fails too.
        for (const Vec2 p : path)
            if (!(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1)) return false;
        // Compares squared lengths: neighbouring points must be more than 1e-6 apart.
        for (std::size_t k = 1; k < path.size(); ++k)
            if (!(dot(path[k] - path[k - 1], path[k] - path[k - 1]) > 1e-12)) return false;
        segments += path.size() - 1;
    }
    // The per-path limits do not imply this one: 32 paths of 64 points would make 32 * 63 = 2016
    // segments.
    return segments <= maxSegments;
}

const FeatureDesign& FeatureDesign::sample() {
    static const FeatureDesign design = [] {
        FeatureDesign d;
        for (int i = 0; i <= 10; ++i) {
            std::vector<Vec2> path;
            // Runs from -0.5 to 0.5 over the 11 paths, so the middle one (i = 5) has 0 and its
            // neighbours spread to both sides.
            const double a = i / 10.0 - 0.5;
            for (int j = 0; j <= 34; ++j) {
                const double t = j / 34.0;
                const double phi = 1.65 * a + 6.1 * t;
                const double x = 0.05 + 0.9 * t + 0.06 * a * std::sin(2 * phi);
                const double y = 0.5 + 0.183 * std::sin(phi) + a * (0.32 + 0.18 * std::cos(2 * phi)) +
                                 0.074 * std::cos(2 * phi);
                path.push_back({std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)});
            }
            d.paths.push_back(std::move(path));
        }
        return d;
    }();
    return design;
}

void FeatureDesign::pack(std::vector<Vec2f>& into, float aspect) const {
    constexpr int cells = gridSize * gridSize;
    // Whatever the vector already holds stays in front, so the headers start at this offset rather
    // than at 0.
    const std::size_t base = into.size();
    into.resize(base + cells, Vec2f{});
    std::array<std::vector<std::size_t>, cells> lists;

    for (std::size_t p = 0; p < paths.size(); ++p) {
        const auto& path = paths[p];
        // Scaled so that the surface is `aspect` wide and 1 high: lengths and directions are true
        // to the surface's proportions.
        const auto scaled = [&](std::size_t k) {
            return Vec2f{aspect * static_cast<float>(path[k].x), static_cast<float>(path[k].y)};
        };
        const auto distance = [](Vec2f a, Vec2f b) { return std::hypot(b.x - a.x, b.y - a.y); };
        float total = 0;
        for (std::size_t k = 1; k < path.size(); ++k)
            total += distance(scaled(k - 1), scaled(k));

        float arc = 0;
        for (std::size_t k = 1; k < path.size(); ++k) {
            const Vec2f a = scaled(k - 1);
            const Vec2f b = scaled(k);
            const float d = distance(a, b);
            // Skipping a vanishing segment avoids dividing by its length. It also means that total
            // is above zero whenever 1 / total is stored.
            if (!(d > 1e-7f)) continue;
            const std::size_t record = into.size();
            into.push_back(a);
            into.push_back({(b.x - a.x) / d, (b.y - a.y) / d});
            into.push_back({d, arc});
            into.push_back({1 / total, static_cast<float>(p)});

            const float n = gridSize;
            // The cells covered by the segment's bounding box widened by reach, clamped to the
            // grid. With aspect 2 and scaled x from 0.5 to 0.6, the columns run from 16 * 0.359 /
            // 2 = 2.87, so 2, to 16 * 0.741 / 2 = 5.93, so 5. The box can take in cells farther
            // away than reach, but misses none within it.
            const int lowColumn = static_cast<int>(std::max(0.0f, n * (std::min(a.x, b.x) - reach) / aspect));
            const int lowRow = static_cast<int>(std::max(0.0f, n * (std::min(a.y, b.y) - reach)));
            const int highColumn =
                static_cast<int>(std::min(n - 1, n * (std::max(a.x, b.x) + reach) / aspect));
            const int highRow = static_cast<int>(std::min(n - 1, n * (std::max(a.y, b.y) + reach)));
            for (int row = lowRow; row <= highRow; ++row)
                for (int column = lowColumn; column <= highColumn; ++column)
                    lists[static_cast<std::size_t>(row * gridSize + column)].push_back(record);
            arc += d;
        }
    }

    for (std::size_t c = 0; c < lists.size(); ++c) {
        // The header must be set before the entries are pushed, while the vector's size is still
        // the position of the list's first entry. Indices are stored as floats, which are exact
        // for whole numbers up to 2^24.
        into[base + c] = {static_cast<float>(into.size()), static_cast<float>(lists[c].size())};
        for (const std::size_t record : lists[c])
            into.push_back({static_cast<float>(record), 0});
    }
}

FeatureDesign FeatureDesign::read(const JsonIn& in) {
    FeatureDesign design;
    const JsonIn paths = in["paths"];
    const std::size_t n = paths.size();
    design.paths.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        design.paths.push_back(paths[i].points());
    design.style = in["style"].value(allFeatureStyles);
    return design;
}

void FeatureDesign::write(JsonOut& out) const {
    out.beginObject();
    out.key("paths");
    out.beginArray();
    for (const auto& path : paths)
        out.points(path);
    out.endArray();
    // Reading takes this number as a position in allFeatureStyles, so the enum values and that
    // array must stay in the same order.
    out.field("style", static_cast<std::int64_t>(style));
    out.endObject();
}

} // namespace velmo
