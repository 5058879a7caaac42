// The effect looks as the renderer draws them: real surfaces, made into layers and drawn whole.

#include "LookSurface.h"
#include "RendererFixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace velmo::test {
namespace {

using preview::LookSurface;

constexpr int width = 96, height = 64;

struct Stats {
    double mean = 0; // mean of r + g + b
    int spread = 0;  // brightest minus darkest pixel (r + g + b)
};

Stats stats(const std::vector<unsigned char>& pixels) {
    Stats s;
    int low = 1 << 20, high = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        const int sum = pixels[i] + pixels[i + 1] + pixels[i + 2];
        low = std::min(low, sum);
        high = std::max(high, sum);
        s.mean += sum;
    }
    s.mean /= double(pixels.size() / 4);
    s.spread = high - low;
    return s;
}

double difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

class EffectLook : public RendererTest, public ::testing::WithParamInterface<Effect> {
protected:
    // The surface alone over a picture of width × height (or `side` × `side`), not live.
    std::vector<unsigned char> draw(const LookSurface& s, int side = 0) {
        while (glGetError() != GL_NO_ERROR) {
        }
        const auto image = preview::draw(*renderer_, s, side ? side : width, side ? side : height);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return image ? image->rgba : std::vector<unsigned char>{};
    }
    LookSurface surface() const {
        LookSurface s;
        s.effect = GetParam();
        return s;
    }
};

// A designed look draws a picture, not a flat fill, at every time and detail value, and stays
// within the light its intensity allows.
TEST_P(EffectLook, DrawsAPictureAtEveryTimeAndDetail) {
    for (float time : {0.4f, 3.0f, 17.0f, 95.0f})
        for (float detail : {0.0f, 0.5f, 1.0f}) {
            LookSurface s = surface();
            s.time = time;
            s.detail = detail;
            const auto pixels = draw(s);
            ASSERT_EQ(pixels.size(), std::size_t(width * height * 4));
            const Stats st = stats(pixels);
            EXPECT_GT(st.spread, 24) << preview::effectName(s.effect) << " is flat at t " << time
                                     << ", detail " << detail;
            EXPECT_GT(st.mean, 3.0) << preview::effectName(s.effect) << " is black at t " << time
                                    << ", detail " << detail;
        }
}

TEST_P(EffectLook, IntensityZeroIsDark) {
    LookSurface s = surface();
    s.time = 5;
    s.intensity = 0;
    s.sound = {1, 1, 1, 1, 1};
    EXPECT_LE(stats(draw(s)).spread, 3) << preview::effectName(s.effect);
}

TEST_P(EffectLook, DetailChangesThePicture) {
    LookSurface low = surface(), high = surface();
    low.time = high.time = 6;
    low.detail = 0.05f;
    high.detail = 0.95f;
    EXPECT_GT(difference(draw(low), draw(high)), 1.0) << preview::effectName(low.effect);
}

// Bass and attacks change the picture at the same moment; silence is never dead either: the
// picture moves on its own.
TEST_P(EffectLook, AnswersTheSoundAndMovesInSilence) {
    LookSurface quiet = surface();
    quiet.time = 8;
    LookSurface loud = quiet;
    loud.sound = {0.8f, 1.0f, 0.4f, 0.4f, 1.0f};
    const auto silent = draw(quiet);
    EXPECT_GT(difference(silent, draw(loud)), 1.0) << preview::effectName(quiet.effect);
    LookSurface later = quiet;
    later.time = 9.5f;
    EXPECT_GT(difference(silent, draw(later)), 0.5) << preview::effectName(quiet.effect);
}

TEST_P(EffectLook, DrawsOnSpheresAndCylinders) {
    for (ProjectionModel projection :
         {ProjectionModel::sphere, ProjectionModel::cylinder, ProjectionModel::horizontalCylinder}) {
        LookSurface s = surface();
        s.projection = projection;
        s.time = 4;
        EXPECT_GT(stats(draw(s, height)).spread, 24)
            << preview::effectName(s.effect) << " projection " << int(projection);
    }
}

std::string effectLabel(const ::testing::TestParamInfo<Effect>& info) {
    return preview::effectName(info.param);
}

// trace, ripple, prism, vault, relief, mercury, overgrowth, neural, features.
INSTANTIATE_TEST_SUITE_P(Designed, EffectLook,
                         ::testing::Values(Effect::trace, Effect::ripple, Effect::prism, Effect::vault,
                                           Effect::relief, Effect::mercury, Effect::overgrowth,
                                           Effect::neural, Effect::features),
                         effectLabel);

// The growing looks start at their origin cut-out and spread from it: early on only the ring
// around the cut-out is lit, later the far corners too.
class GrowingLook : public EffectLook {};

TEST_P(GrowingLook, SpreadsFromTheOriginCutOut) {
    LookSurface s = surface();
    s.cuts = {{{0.45, 0.42}, {0.55, 0.42}, {0.55, 0.58}, {0.45, 0.58}}};
    s.origin = 0;
    auto brightness = [&](const std::vector<unsigned char>& pixels, float x0, float x1, float y0, float y1) {
        double sum = 0;
        int n = 0;
        for (int row = int(y0 * height); row < int(y1 * height); ++row)
            for (int x = int(x0 * width); x < int(x1 * width); ++x, ++n)
                for (int c = 0; c < 3; ++c)
                    sum += pixels[(std::size_t(row) * width + x) * 4 + std::size_t(c)];
        return sum / std::max(n, 1);
    };
    s.time = 1.5f;
    const auto early = draw(s);
    s.time = 60;
    const auto late = draw(s);
    const double nearEarly = brightness(early, 0.3f, 0.7f, 0.25f, 0.75f);
    const double cornerEarly = brightness(early, 0.0f, 0.12f, 0.0f, 0.15f);
    const double cornerLate = brightness(late, 0.0f, 0.12f, 0.0f, 0.15f);
    EXPECT_GT(nearEarly, cornerEarly + 4) << preview::effectName(s.effect);
    EXPECT_GT(cornerLate, cornerEarly + 4) << preview::effectName(s.effect);
}

INSTANTIATE_TEST_SUITE_P(Designed, GrowingLook, ::testing::Values(Effect::overgrowth, Effect::neural),
                         effectLabel);

// caustics, aurora, silk, mandala, strata, bloom, fracture, erosion, abyss.
// swarm and frost, drawn from their simulations (embers, whose every fresh picture solves its heat
// sixteen times, has its own tests in SimulationGlTest).
INSTANTIATE_TEST_SUITE_P(Simulated, EffectLook, ::testing::Values(Effect::swarm, Effect::frost), effectLabel);

INSTANTIATE_TEST_SUITE_P(Drawn, EffectLook,
                         ::testing::Values(Effect::caustics, Effect::aurora, Effect::silk, Effect::mandala,
                                           Effect::strata, Effect::bloom, Effect::fracture, Effect::erosion,
                                           Effect::abyss),
                         effectLabel);

// Mean change per channel between two frames inside a band of the unit square.
double changeIn(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, float x0, float x1,
                float y0, float y1) {
    double sum = 0;
    int count = 0;
    for (int y = int(y0 * height); y < int(y1 * height); ++y)
        for (int x = int(x0 * width); x < int(x1 * width); ++x)
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = (std::size_t(y) * width + x) * 4 + c;
                sum += std::abs(int(a[i]) - int(b[i]));
                ++count;
            }
    return count ? sum / count : 0;
}

// Where the picture of a growing look changes first. Measured as change rather than light, since
// erosion darkens where it has been.
class GrowthFront : public EffectLook {
protected:
    // A surface with an origin cut-out, an octagon left of the middle, and a plain square cut-out
    // on the right that growth must not start from.
    LookSurface withOrigin() const {
        LookSurface s = surface();
        const double aspect = double(width) / height, cx = 0.25, cy = 0.5, r = 0.06;
        std::vector<Vec2> octagon;
        for (int k = 0; k < 8; ++k) {
            const double angle = k * 0.7853982;
            octagon.push_back({cx + r / aspect * std::cos(angle), cy + r * std::sin(angle)});
        }
        s.cuts = {octagon, {{0.77, 0.46}, {0.83, 0.46}, {0.83, 0.54}, {0.77, 0.54}}};
        s.origin = 0;
        return s;
    }
    std::vector<unsigned char> at(LookSurface s, float time) {
        s.time = time;
        return draw(s);
    }
};

// Early on only the neighbourhood of the origin has changed; later the growth has reached the far side.
TEST_P(GrowthFront, ChangesNearItsOriginFirst) {
    const LookSurface s = withOrigin();
    const auto start = at(s, 0.05f), early = at(s, 2.5f), late = at(s, 25.0f);
    const double nearEarly = changeIn(start, early, 0.31f, 0.45f, 0.38f, 0.62f);
    const double farEarly = changeIn(start, early, 0.86f, 1.0f, 0.38f, 0.62f);
    const double farLate = changeIn(start, late, 0.86f, 1.0f, 0.38f, 0.62f);
    EXPECT_GT(nearEarly, farEarly + 2.0) << preview::effectName(s.effect);
    EXPECT_GT(farLate, farEarly + 2.0) << preview::effectName(s.effect);
}

// Without an origin the growth starts at the surface's edges, and the middle is still untouched.
TEST_P(GrowthFront, StartsAtTheEdgesWithoutAnOrigin) {
    const LookSurface s = surface();
    const auto start = at(s, 0.05f), early = at(s, 2.0f);
    const double edge =
        (changeIn(start, early, 0.0f, 1.0f, 0.0f, 0.08f) + changeIn(start, early, 0.0f, 1.0f, 0.92f, 1.0f)) /
        2;
    const double middle = changeIn(start, early, 0.4f, 0.6f, 0.4f, 0.6f);
    EXPECT_GT(edge, middle + 2.0) << preview::effectName(s.effect);
}

INSTANTIATE_TEST_SUITE_P(Grown, GrowthFront,
                         ::testing::Values(Effect::overgrowth, Effect::neural, Effect::bloom,
                                           Effect::fracture, Effect::erosion),
                         effectLabel);

// Every effect draws through its program, the looks drawn from their own engines too.
using EffectPipelines = RendererTest;

TEST_F(EffectPipelines, EveryOneDraws) {
    for (Effect effect : allEffects) {
        LookSurface s;
        s.effect = effect;
        EXPECT_TRUE(preview::draw(*renderer_, s, 16, 16)) << preview::effectName(effect);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << preview::effectName(effect);
    }
}

} // namespace
} // namespace velmo::test
