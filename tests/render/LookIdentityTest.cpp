// Checks that know a look without golden pictures: every look's thumbnail is its own design (no
// two alike once colour and brightness are taken out), none is noise, each keeps a dark base and
// takes its colour from the surface's tint.

#include "LookSurface.h"
#include "RendererFixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <span>

namespace velmo::test {
namespace {

using preview::LookSurface;

// The looks drawn in the surface pass (the others draw from their own engines).
constexpr Effect looks[] = {
    Effect::trace,    Effect::ripple, Effect::prism,    Effect::vault,   Effect::relief, Effect::mercury,
    Effect::caustics, Effect::aurora, Effect::silk,     Effect::mandala, Effect::strata, Effect::overgrowth,
    Effect::neural,   Effect::bloom,  Effect::fracture, Effect::erosion, Effect::abyss,  Effect::features,
};

// A picture as luminance (0..255), one value per pixel.
struct Luma {
    int width = 0, height = 0;
    std::vector<double> values;
};

Luma luma(const Image& image) {
    Luma l{image.width, image.height, {}};
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        l.values.push_back(0.2126 * image.rgba[i] + 0.7152 * image.rgba[i + 1] + 0.0722 * image.rgba[i + 2]);
    return l;
}

// The picture's structure alone: zero mean and unit spread, so neither tint nor brightness counts.
std::vector<double> normalised(const Luma& l) {
    double mean = 0, square = 0;
    for (double v : l.values)
        mean += v;
    mean /= double(l.values.size());
    for (double v : l.values)
        square += (v - mean) * (v - mean);
    const double spread = std::max(std::sqrt(square / double(l.values.size())), 1e-6);
    std::vector<double> z;
    for (double v : l.values)
        z.push_back((v - mean) / spread);
    return z;
}

// Mean absolute difference of two normalised pictures: 0 for the same design, about 1.1 for two
// unrelated ones.
double unlike(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(a[i] - b[i]);
    return sum / double(a.size());
}

// The energy of the finest detail: mean absolute difference between neighbouring pixels of the
// normalised picture. Per-pixel noise gives about 1.1; a drawn design far less.
double fineEnergy(const Luma& l) {
    const std::vector<double> z = normalised(l);
    double sum = 0;
    int n = 0;
    for (int y = 0; y + 1 < l.height; ++y)
        for (int x = 0; x + 1 < l.width; ++x) {
            const double v = z[std::size_t(y * l.width + x)];
            sum += std::abs(v - z[std::size_t(y * l.width + x + 1)]) +
                   std::abs(v - z[std::size_t((y + 1) * l.width + x)]);
            n += 2;
        }
    return sum / n;
}

class LookIdentity : public RendererTest {
protected:
    std::optional<Image> picture(Effect effect, int width, int height, float time,
                                 std::optional<Rgb> tint = std::nullopt) {
        LookSurface s;
        s.effect = effect;
        s.time = time;
        s.tint = tint;
        return preview::draw(*renderer_, s, width, height);
    }

    // Every pair of the effects' thumbnails at `time` differs by more than the floor.
    void expectNoTwoAlike(std::span<const Effect> effects, float time) {
        const auto [width, height] = Renderer::thumbnailSize(true);
        std::map<Effect, std::vector<double>> designs;
        for (Effect e : effects) {
            const auto image = picture(e, width, height, time);
            ASSERT_TRUE(image) << preview::effectName(e);
            designs[e] = normalised(luma(*image));
        }
        for (auto a = designs.begin(); a != designs.end(); ++a)
            for (auto b = std::next(a); b != designs.end(); ++b)
                EXPECT_GT(unlike(a->second, b->second), 0.35)
                    << preview::effectName(a->first) << " and " << preview::effectName(b->first)
                    << " look alike at " << time << " s";
    }
};

TEST_F(LookIdentity, NoTwoThumbnailsAreAlike) {
    for (float time : {1.3f, 20.0f})
        expectNoTwoAlike(looks, time);
}

// The looks that grow from an origin are told apart while they grow too, not only once grown:
// each spreads its own way, and early on each shows its own front.
TEST_F(LookIdentity, TheGrowingLooksDifferWhileTheyGrow) {
    constexpr Effect growing[] = {Effect::overgrowth, Effect::neural, Effect::bloom, Effect::fracture,
                                  Effect::erosion};
    for (float time : {0.6f, 4.0f, 11.0f})
        expectNoTwoAlike(growing, time);
}

TEST_F(LookIdentity, NoLookIsNoise) {
    for (Effect e : looks) {
        const auto image = picture(e, 320, 200, 20);
        ASSERT_TRUE(image) << preview::effectName(e);
        EXPECT_LT(fineEnergy(luma(*image)), 0.45) << preview::effectName(e) << " is mostly pixel noise";
    }
}

TEST_F(LookIdentity, LightComesFromADarkBaseInTheSurfacesTint) {
    for (Effect e : looks) {
        const auto red = picture(e, 160, 100, 20, Rgb{0.9f, 0.15f, 0.1f});
        const auto blue = picture(e, 160, 100, 20, Rgb{0.1f, 0.2f, 0.9f});
        ASSERT_TRUE(red && blue) << preview::effectName(e);

        // The darkest tenth of the picture is near black: the base the light comes from.
        Luma l = luma(*red);
        std::sort(l.values.begin(), l.values.end());
        double dark = 0;
        const std::size_t tenth = l.values.size() / 10;
        for (std::size_t i = 0; i < tenth; ++i)
            dark += l.values[i];
        EXPECT_LT(dark / double(tenth), 24) << preview::effectName(e) << " has no dark base";

        // A red tint leans the picture red, a blue one blue.
        const auto lean = [](const Image& image) {
            double sum = 0;
            for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4)
                sum += double(image.rgba[i]) - double(image.rgba[i + 2]);
            return sum / double(image.rgba.size() / 4);
        };
        EXPECT_GT(lean(*red), lean(*blue) + 6) << preview::effectName(e) << " does not follow the tint";
    }
}

} // namespace
} // namespace velmo::test
