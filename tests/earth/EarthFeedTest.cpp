// The earth feed: which layers run, their refresh schedule in virtual time, the clouds' cache,
// the cloud picture's decoding, the binding of the globe's texture slots, and the sun.

#include "earth/EarthFeed.h"

#include "document/Face.h"
#include "earth/EarthAtlas.h"
#include "earth/EarthData.h"
#include "harness/GlContext.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <png.h>

namespace velmo {
namespace {

// 2024-06-20 20:51 UTC, the June solstice, and 2024-03-20 03:06 UTC, the March equinox.
constexpr double solstice = 1718916660;
constexpr double equinox = 1710903960;
using L = EarthLayer;

Face globe(const std::function<void(Face&)>& change = {}) {
    Face f = Face::make("Globe", Effect::blueMarble, {}, 1);
    if (change) change(f);
    return f;
}

// Virtual time: sleeps wait in a list until the test moves the clock past them, fetches until the
// test answers them.
struct VirtualTime {
    double now = solstice;
    struct Sleep {
        double at;
        std::function<void()> wake;
        std::weak_ptr<int> alive;
    };
    struct Fetch {
        L layer;
        std::function<void(std::optional<EarthFeed::Result>)> done;
        std::weak_ptr<int> alive;
    };
    std::vector<Sleep> sleeps;
    std::vector<Fetch> fetches;
    std::map<L, int> fetched;

    EarthFeed::Services services() {
        return {[this] { return now; },
                [this](double seconds, std::function<void()> wake) -> EarthFeed::Pending {
                    auto alive = std::make_shared<int>();
                    sleeps.push_back({now + seconds, std::move(wake), alive});
                    return alive;
                },
                [this](L layer,
                       std::function<void(std::optional<EarthFeed::Result>)> done) -> EarthFeed::Pending {
                    auto alive = std::make_shared<int>();
                    fetches.push_back({layer, std::move(done), alive});
                    ++fetched[layer];
                    return alive;
                }};
    }
    // Moves the clock on by `seconds`, waking every sleep that ends on the way, in order.
    void advance(double seconds) {
        const double until = now + seconds;
        for (;;) {
            std::erase_if(sleeps, [](const Sleep& s) { return s.alive.expired(); });
            auto next = std::ranges::min_element(sleeps, {}, &Sleep::at);
            if (next == sleeps.end() || next->at > until) break;
            now = std::max(now, next->at);
            auto wake = std::move(next->wake);
            sleeps.erase(next);
            wake();
        }
        now = until;
    }
    // Answers the layer's fetch still under way; false when none is.
    bool answer(L layer, std::optional<EarthFeed::Result> result) {
        std::erase_if(fetches, [](const Fetch& f) { return f.alive.expired(); });
        auto found = std::ranges::find(fetches, layer, &Fetch::layer);
        if (found == fetches.end()) return false;
        auto done = std::move(found->done);
        fetches.erase(found);
        done(std::move(result));
        return true;
    }
    bool fetching(L layer) {
        std::erase_if(fetches, [](const Fetch& f) { return f.alive.expired(); });
        return std::ranges::find(fetches, layer, &Fetch::layer) != fetches.end();
    }
};

EarthFeed::Result points(L layer, int count) {
    return {{2048, 1024, std::vector<std::uint8_t>(2048 * 1024, 0), false},
            EarthFeed::pointStatus(layer, count)};
}
EarthFeed::Result clouds() {
    return {{4096, 2048, std::vector<std::uint8_t>(4096 * 2048, 128), true}, "Live"};
}

// Only visible globe surfaces showing their effect take part; lightning follows the storms.
TEST(EarthFeed, NeedsTheLayersTheVisibleGlobeSurfacesShow) {
    using L = EarthLayer;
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
    VirtualTime time;
    const std::vector<Face> two{globe([](Face& f) { f.storms = false; }),
                                globe([](Face& f) { f.weather = false; })};
    EarthFeed feed(time.services());
    feed.sync(two);
    EXPECT_EQ(feed.running(), (std::set<L>{L::weather, L::storms, L::fires, L::lightning}));
    feed.sync(two);
    EXPECT_EQ(time.fetched,
              (std::map<L, int>{{L::weather, 1}, {L::storms, 1}, {L::fires, 1}, {L::lightning, 1}}));
    feed.sync({});
    EXPECT_TRUE(feed.running().empty());
}

// After a result a layer waits its interval, after a failure min(interval, 5 min), then fetches again.
TEST(EarthFeed, RefreshesOnTheLayersSchedule) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        L layer;
        bool succeeds;
        double pause;
        std::string status;
    } cases[] = {
        {L::storms, true, 1800, "3 cyclones"},  {L::storms, false, 300, "Unavailable"},
        {L::fires, true, 3600, "1,234 · 24 h"}, {L::fires, false, 300, "Unavailable"},
        {L::lightning, true, 60, "7 flashes"},  {L::lightning, false, 60, "Unavailable"},
        {L::weather, true, 10800, "Live"},      {L::weather, false, 300, "Built-in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.succeeds ? "result " : "failure ") + std::to_string(int(c.layer)));
        VirtualTime time;
        EarthFeed feed(time.services());
        const Face face = globe([&](Face& f) {
            f.storms = c.layer == L::storms || c.layer == L::lightning;
            f.fires = c.layer == L::fires;
            f.weather = c.layer == L::weather;
        });
        feed.sync(std::span(&face, 1));
        EXPECT_FALSE(feed.status().contains(c.layer)) << "no status before the first result";
        std::optional<EarthFeed::Result> result;
        if (c.succeeds) {
            const int n = c.layer == L::storms ? 3 : c.layer == L::fires ? 1234 : 7;
            result = c.layer == L::weather ? clouds() : points(c.layer, n);
        }
        ASSERT_TRUE(time.answer(c.layer, result));
        EXPECT_EQ(feed.status().at(c.layer), c.status);
        time.advance(c.pause - 1);
        EXPECT_FALSE(time.fetching(c.layer));
        time.advance(1);
        EXPECT_TRUE(time.fetching(c.layer));
        EXPECT_EQ(time.fetched[c.layer], 2);
    }
}

TEST(EarthFeed, PointStatusTexts) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(EarthFeed::pointStatus(L::storms, 0), "0 cyclones");
    EXPECT_EQ(EarthFeed::pointStatus(L::storms, 1), "1 cyclone");
    EXPECT_EQ(EarthFeed::pointStatus(L::storms, 12345), "12345 cyclones");
    EXPECT_EQ(EarthFeed::pointStatus(L::lightning, 12345), "12,345 flashes");
    EXPECT_EQ(EarthFeed::pointStatus(L::fires, 0), "0 · 24 h");
}

// The clouds wait three hours after their last check, even across a stop and a start, and are
// kept for a day when downloads fail.
TEST(EarthFeed, CloudsFollowTheThreeHourRuleAndTheirDayOfCache) {
    VirtualTime time;
    EarthFeed feed(time.services());
    const Face on = globe(), off = globe([](Face&f) { f.weather = false; });
    feed.sync(std::span(&on, 1));
    ASSERT_TRUE(time.answer(L::weather, clouds()));
    EXPECT_EQ(feed.status().at(L::weather), "Live");
    ASSERT_TRUE(feed.cloudReport());
    EXPECT_TRUE(feed.cloudReport()->starts_with("4096 × 2048 · Checked ")) << *feed.cloudReport();

    // Off an hour after the check, on again: the held clouds show and the download comes 2 h later.
    time.advance(3600);
    feed.sync(std::span(&off, 1));
    EXPECT_EQ(feed.status().at(L::weather), "Live");
    feed.sync(std::span(&on, 1));
    EXPECT_EQ(time.fetched[L::weather], 1);
    time.advance(7199);
    EXPECT_FALSE(time.fetching(L::weather));
    time.advance(1);
    EXPECT_TRUE(time.fetching(L::weather));

    // Failures up to a day after the check keep the clouds ("Cached"); the one at 24 h drops them.
    ASSERT_TRUE(time.answer(L::weather, std::nullopt));
    EXPECT_EQ(feed.status().at(L::weather), "Cached");
    EXPECT_TRUE(feed.cloudReport());
    feed.applyClouds(std::nullopt, solstice + 86'400 - 60);
    EXPECT_EQ(feed.status().at(L::weather), "Cached");
    feed.applyClouds(std::nullopt, solstice + 86'400);
    EXPECT_EQ(feed.status().at(L::weather), "Built-in");
    EXPECT_FALSE(feed.cloudReport());
}

TEST(EarthFeed, CloudsCheckedInTheFutureAreDroppedAndFetchedAtOnce) {
    VirtualTime time;
    EarthFeed feed(time.services());
    const Face on = globe(), off = globe([](Face&f) { f.weather = false; });
    feed.applyClouds(clouds().picture, solstice + 3600);
    feed.sync(std::span(&on, 1));
    EXPECT_TRUE(time.fetching(L::weather));
    EXPECT_FALSE(feed.status().contains(L::weather));
    EXPECT_FALSE(feed.cloudReport());
    // Switched off while the download runs: the late answer changes nothing.
    feed.sync(std::span(&off, 1));
    EXPECT_FALSE(time.answer(L::weather, clouds()));
    EXPECT_FALSE(feed.status().contains(L::weather));
}

// Leaving the needed set drops storms, fires and lightning at once, and a result that arrives for
// a stopped loop is ignored; the clouds stay held.
TEST(EarthFeed, StoppedLayersDropTheirResults) {
    VirtualTime time;
    EarthFeed feed(time.services());
    int published = 0;
    const auto watch = feed.observe([&] { ++published; });
    const Face face = globe();
    feed.sync(std::span(&face, 1));
    ASSERT_TRUE(time.answer(L::weather, clouds()));
    ASSERT_TRUE(time.answer(L::storms, points(L::storms, 2)));
    EXPECT_EQ(published, 2);
    feed.sync({}); // a grid test pattern
    EXPECT_EQ(feed.status(), (std::map<L, std::string>{{L::weather, "Live"}}));
    EXPECT_EQ(published, 3);
    EXPECT_FALSE(time.answer(L::fires, points(L::fires, 5)));
    EXPECT_FALSE(feed.status().contains(L::fires));
    time.advance(86'400 * 2);
    EXPECT_EQ(time.fetched[L::storms], 1) << "a stopped loop sleeps no more";
}

TEST(EarthFeed, CloudAddressChangesEveryThreeHours) {
    EXPECT_EQ(EarthFeed::cloudAddress("https://c.example", 10'800 * 5 + 10'799),
              "https://c.example/images/4096x2048/clouds-alpha.png?t=5");
    EXPECT_EQ(EarthFeed::cloudAddress("https://c.example", 10'800 * 6),
              "https://c.example/images/4096x2048/clouds-alpha.png?t=6");
}

// A PNG whose values vary from pixel to pixel (no two neighbours alike); with `smeared` every
// other row has no cloud at all.
std::vector<std::uint8_t> png(int width, int height, std::uint32_t format, bool smeared = false) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = format;
    image.flags = PNG_IMAGE_FLAG_FAST;
    const std::size_t channels = PNG_IMAGE_PIXEL_CHANNELS(format);
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * channels);
    std::uint8_t* p = pixels.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += channels) {
            std::fill_n(p, channels, std::uint8_t((x * 7 + y * 13) % 251));
            if (smeared && y % 2) p[channels - 1] = 0;
        }
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<std::uint8_t> bytes(size);
    png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

TEST(EarthFeed, DecodesTheCloudCoverFromThePicturesAlpha) {
    const auto live = EarthFeed::weather(png(4096, 2048, PNG_FORMAT_RGBA), true);
    ASSERT_TRUE(live);
    EXPECT_EQ(live->width, 4096);
    EXPECT_EQ(live->height, 2048);
    EXPECT_EQ(live->bytes[std::size_t(5 * 4096 + 3)], (3 * 7 + 5 * 13) % 251);
    EXPECT_TRUE(EarthFeed::weather(png(2048, 1024, PNG_FORMAT_GA), false));

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool live;
    } refused[] = {
        {"one row too many", png(4096, 2049, PNG_FORMAT_RGBA), true},
        {"the built-in size when live", png(2048, 1024, PNG_FORMAT_RGBA), true},
        {"no alpha", png(4096, 2048, PNG_FORMAT_RGB), true},
        {"smeared gaps", png(4096, 2048, PNG_FORMAT_RGBA, true), true},
        {"not a PNG", std::vector<std::uint8_t>(100, 7), true},
    };
    for (auto& c : refused)
        EXPECT_FALSE(EarthFeed::weather(c.bytes, c.live)) << c.what;
    auto cut = png(2048, 1024, PNG_FORMAT_RGBA);
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(EarthFeed::weather(cut, false)) << "a truncated picture";
}

TEST(EarthFeed, SmearedGapsAreTooManyEqualNeighboursInTheMiddleRows) {
    // 12 rows: rows 2, 6 are sampled (from 12/6 = 2 while below 10), 7 pairs each.
    const auto plane = [](int equalInRow) {
        std::vector<std::uint8_t> p(8 * 12);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 8; ++x)
                p[std::size_t(y * 8 + x)] = std::uint8_t(x <= equalInRow ? 0 : x);
        return p;
    };
    // 14 pairs in all: 4 equal pairs (28.6 %) pass, 6 (42.9 %) don't.
    EXPECT_FALSE(EarthFeed::hasSmearedGaps(plane(2), 8, 12));
    EXPECT_TRUE(EarthFeed::hasSmearedGaps(plane(3), 8, 12));
    std::vector<std::uint8_t> flatRows(8 * 12, 0);
    EXPECT_TRUE(EarthFeed::hasSmearedGaps(flatRows, 8, 12));
    // Rows outside the middle two thirds don't count.
    auto edges = plane(0);
    for (int x = 0; x < 8; ++x)
        edges[std::size_t(x)] = edges[std::size_t(11 * 8 + x)] = 9;
    EXPECT_FALSE(EarthFeed::hasSmearedGaps(edges, 8, 12));
    EXPECT_FALSE(EarthFeed::hasSmearedGaps(flatRows, 1, 12)) << "narrower than a pair";
    EXPECT_FALSE(EarthFeed::hasSmearedGaps(flatRows, 8, 6)) << "too few rows";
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

GLuint boundTo(int slot) {
    GLint bound = 0;
    glActiveTexture(GLenum(GL_TEXTURE0 + slot));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(GL_TEXTURE0);
    return GLuint(bound);
}

std::array<int, 3> shape(GLuint texture) {
    GLint w = 0, h = 0, format = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &w);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    return {w, h, format};
}

// Slots 1 to 4 hold the base maps, 5 the clouds (built in until live ones arrive), 6 to 8 the
// point layers; a weight of 0 or NaN binds the blank texture.
TEST_F(EarthFeedGl, BindsTheGlobesTextureSlots) {
    VirtualTime time;
    EarthFeed feed(time.services());
    const Face face = globe();
    feed.sync(std::span(&face, 1));
    EXPECT_EQ(feed.bind({0.75f, 1, 1, 1}), EarthData::sun(solstice));
    for (int slot = 1; slot <= 4; ++slot)
        EXPECT_EQ(shape(boundTo(slot)), (std::array<int, 3>{2048, 1024, GL_RGBA8})) << "base map " << slot;
    const GLuint blank = boundTo(6);
    EXPECT_EQ(shape(blank), (std::array<int, 3>{1, 1, GL_R8}));
    EXPECT_EQ(boundTo(7), blank);
    EXPECT_EQ(boundTo(8), blank);
    const GLuint builtIn = boundTo(5);
    EXPECT_EQ(shape(builtIn), (std::array<int, 3>{2048, 1024, GL_R8}));

    auto fires = points(L::fires, 1);
    fires.picture.bytes[5] = 200;
    ASSERT_TRUE(time.answer(L::fires, fires));
    ASSERT_TRUE(time.answer(L::weather, clouds()));
    feed.bind({0.5f, 1, 1, 1});
    EXPECT_EQ(shape(boundTo(5)), (std::array<int, 3>{4096, 2048, GL_R8}));
    const GLuint held = boundTo(7);
    EXPECT_EQ(shape(held), (std::array<int, 3>{2048, 1024, GL_R8}));
    std::vector<std::uint8_t> row(2048);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureSubImage(held, 0, 0, 0, 0, 2048, 1, 1, GL_RED, GL_UNSIGNED_BYTE, GLsizei(row.size()),
                         row.data());
    EXPECT_EQ(row[5], 200);
    EXPECT_EQ(boundTo(6), blank);

    feed.bind({0, -1, NAN, 1});
    EXPECT_EQ(boundTo(5), blank);
    EXPECT_EQ(boundTo(6), blank);
    EXPECT_EQ(boundTo(7), blank);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(EarthFeedGl, BindsTheSunOfTheMinute) {
    double now = solstice;
    EarthFeed feed(EarthFeed::Services{[&] { return now; }, {}, {}});
    const auto first = feed.bind({0.75f, 1, 1, 1});
    EXPECT_EQ(first, EarthData::sun(solstice));
    // Within the same wall-clock minute the sun is not recomputed; in the next one it is.
    now = solstice + 30;
    EXPECT_EQ(feed.bind({0, 0, 0, 0}), first);
    now = solstice + 60;
    EXPECT_EQ(feed.bind({0, 0, 0, 0}), EarthData::sun(solstice + 60));
}

} // namespace
} // namespace velmo
