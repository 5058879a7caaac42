// The sun's position for the globe, and the feed's texture binding before live layers exist.

#include "earth/EarthFeed.h"

#include "document/Face.h"
#include "earth/EarthData.h"
#include "harness/GlContext.h"

#include <cmath>
#include <gtest/gtest.h>

namespace velmo {
namespace {

// 2024-06-20 20:51 UTC, the June solstice, and 2024-03-20 03:06 UTC, the March equinox.
constexpr double solstice = 1718916660;
constexpr double equinox = 1710903960;

// Only visible globe surfaces showing their effect take part; lightning follows the storms.
TEST(EarthFeed, NeedsTheLayersTheVisibleGlobeSurfacesShow) {
    using L = EarthLayer;
    const auto globe = [](auto change) {
        Face f = Face::make("Globe", Effect::blueMarble, {}, 1);
        change(f);
        return f;
    };
    struct Case {
        const char* what;
        Face face;
        std::set<L> layers;
    } cases[] = {
        {"every layer by default", globe([](Face&) {}), {L::weather, L::storms, L::fires, L::lightning}},
        {"clouds off", globe([](Face& f) { f.weather = false; }), {L::storms, L::fires, L::lightning}},
        {"clouds at no opacity",
         globe([](Face& f) { f.cloudOpacity = 0; }),
         {L::storms, L::fires, L::lightning}},
        {"storms off", globe([](Face& f) { f.storms = false; }), {L::weather, L::fires}},
        {"fires off", globe([](Face& f) { f.fires = false; }), {L::weather, L::storms, L::lightning}},
        {"hidden", globe([](Face& f) { f.visible = false; }), {}},
        {"showing the camera", globe([](Face& f) { f.camera = true; }), {}},
        {"showing particles", globe([](Face& f) { f.selectLibrary(MaterialLibrary::particles); }), {}},
        {"another effect", globe([](Face& f) { f.effect = Effect::trace; }), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EarthFeed::needed(std::span(&c.face, 1)), c.layers) << c.what;

    // The union over the surfaces, and an empty list stops everything.
    const std::vector<Face> two{globe([](Face& f) { f.storms = false; }),
                                globe([](Face& f) { f.weather = false; })};
    EarthFeed feed;
    feed.sync(two);
    EXPECT_EQ(feed.running(), (std::set<L>{L::weather, L::storms, L::fires, L::lightning}));
    feed.sync({});
    EXPECT_TRUE(feed.running().empty());
}

TEST(EarthData, SubsolarPointFollowsTheSeasonsAndTheDay) {
    EXPECT_NEAR(EarthData::subsolarPoint(solstice)[0], 23.44, 0.02);
    EXPECT_NEAR(EarthData::subsolarPoint(equinox)[0], 0.0, 0.02);
    // At noon UTC the sun stands near the prime meridian (within the equation of time, ~4°).
    EXPECT_NEAR(EarthData::subsolarPoint(1718884800)[1], 0.0, 4.5);
    // Six hours later it has moved a quarter turn west.
    EXPECT_NEAR(EarthData::subsolarPoint(1718884800 + 6 * 3600)[1], -90.0, 4.5);
}

TEST(EarthData, SunVectorPointsAtTheSubsolarPoint) {
    for (double t : {solstice, equinox, 1718884800.0, 1718884800.0 + 6 * 3600}) {
        const auto [lat, lon] = EarthData::subsolarPoint(t);
        const auto sun = EarthData::sun(t);
        const double phi = lat * M_PI / 180, lambda = lon * M_PI / 180;
        EXPECT_NEAR(sun[0], std::cos(phi) * std::cos(lambda), 1e-6);
        EXPECT_NEAR(sun[1], std::sin(phi), 1e-6);
        EXPECT_NEAR(sun[2], -std::cos(phi) * std::sin(lambda), 1e-6);
        EXPECT_EQ(sun[3], 0.0f);
    }
    // Noon UTC near the equinox: x (lat 0, lon 0) dominates; 6 h later the sun is at ~90° W, +z.
    EXPECT_GT(EarthData::sun(1710936000)[0], 0.99f);
    EXPECT_GT(EarthData::sun(1710936000 + 6 * 3600)[2], 0.99f);
}

using EarthFeedGl = test::GlTest;

TEST_F(EarthFeedGl, BindsBlankTexturesAndTheSunOfTheMinute) {
    double now = solstice;
    EarthFeed feed([&] { return now; });
    feed.sync({});
    const auto first = feed.bind({0.75f, 1, 1, 1});
    EXPECT_EQ(first, EarthData::sun(solstice));
    GLint bound[9] = {};
    for (int slot = 1; slot <= 8; ++slot) {
        glActiveTexture(GLenum(GL_TEXTURE0 + slot));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound[slot]);
        EXPECT_NE(bound[slot], 0) << "slot " << slot;
        EXPECT_EQ(bound[slot], bound[1]) << "slot " << slot;
    }
    glActiveTexture(GL_TEXTURE0);
    // Within the same wall-clock minute the sun is not recomputed; in the next one it is.
    now = solstice + 30;
    EXPECT_EQ(feed.bind({0, 0, 0, 0}), first);
    now = solstice + 60;
    EXPECT_EQ(feed.bind({0, 0, 0, 0}), EarthData::sun(solstice + 60));
}

} // namespace
} // namespace velmo
