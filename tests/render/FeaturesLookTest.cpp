// The light of the features look around a traced path: it ends within the reach of the cell lists
// the path is packed into, and the glow around a pulse's head rounds off instead of ending on a
// line across the path.

#include "LookSurface.h"
#include "RendererFixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace velmo::test {
namespace {

using preview::LookSurface;

// A thumbnail, drawn at full size, where a pixel is wide beside the glow.
constexpr int width = 144, height = 94;
constexpr double aspect = double(width) / height;
// One straight path across the surface, placed so that the rows the lists cover above it end just
// beyond the reach: light that outlives the reach is cut by a cell's edge there.
constexpr double pathY = 5.0 / 16 + FeatureDesign::reach + 0.0015;
constexpr double pathFrom = 0.05, pathTo = 0.95;

class FeaturesLight : public RendererTest {
protected:
    std::vector<double> luminance(FeatureStyle style, float bass) {
        LookSurface s;
        s.effect = Effect::features;
        s.style = style;
        s.detail = 1;
        s.time = 2.2f;
        s.sound.bass = bass;
        s.sound.level = bass;
        s.paths = {{{pathFrom, pathY}, {pathTo, pathY}}};
        const auto image = preview::draw(*renderer_, s, width, height);
        EXPECT_TRUE(image);
        std::vector<double> l;
        if (!image) return l;
        for (std::size_t i = 0; i + 3 < image->rgba.size(); i += 4)
            l.push_back(0.2126 * image->rgba[i] + 0.7152 * image->rgba[i + 1] + 0.0722 * image->rgba[i + 2]);
        return l;
    }
};

// The distance of a pixel's centre from the path, in surface heights.
double fromPath(int x, int y) {
    const double px = (x + 0.5) / width, py = (y + 0.5) / height;
    const double along = std::clamp(px, pathFrom, pathTo);
    return std::hypot((px - along) * aspect, py - pathY);
}

TEST_F(FeaturesLight, EndsWithinTheReachOfTheCellLists) {
    struct Case {
        const char* name;
        FeatureStyle style;
        float bass;
    };
    const Case cases[] = {
        {"current", FeatureStyle::current, 0},
        {"current, bass swelling the glow", FeatureStyle::current, 1},
        {"echo, bass swelling the glow", FeatureStyle::echo, 1},
        {"veins, bass swelling the glow", FeatureStyle::veins, 1},
    };
    for (const Case& c : cases) {
        const auto l = luminance(c.style, c.bass);
        ASSERT_EQ(l.size(), std::size_t(width * height)) << c.name;
        double beyond = 0, within = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double d = fromPath(x, y);
                const double v = l[std::size_t(y * width + x)];
                if (d > FeatureDesign::reach) beyond = std::max(beyond, v);
                if (d < 0.5 * FeatureDesign::reach) within = std::max(within, v);
            }
        EXPECT_GT(within, 60) << c.name << ": the path is lit";
        EXPECT_LE(beyond, 2.5) << c.name << ": light beyond the cell lists' reach";
    }
}

TEST_F(FeaturesLight, PulseHeadsGlowRound) {
    const auto l = luminance(FeatureStyle::current, 0);
    ASSERT_EQ(l.size(), std::size_t(width * height));
    int rows = 0;
    for (int y = 0; y < height; ++y) {
        const double d = std::abs((y + 0.5) / height - pathY) * height;
        if (d < 4 || d > 8) continue;
        // Along a row in the glow beside the path, from the head to ahead of it: no step that
        // is most of the row's light.
        double brightest = 0, step = 0;
        for (int x = int(0.1 * width); x < int(0.9 * width); ++x) {
            const double v = l[std::size_t(y * width + x)];
            brightest = std::max(brightest, v);
            step = std::max(step, std::abs(l[std::size_t(y * width + x + 1)] - v));
        }
        ASSERT_GT(brightest, 8) << "row " << y << " lies in the glow";
        EXPECT_LT(step, 0.4 * brightest) << "row " << y << " (" << d << " px from the path)";
        ++rows;
    }
    EXPECT_GE(rows, 4);
}

} // namespace
} // namespace velmo::test
