// The globe controls' view model: which rows and lines show, and each row's status.

#include "earth/GlobePanel.h"

#include "document/Face.h"

#include <functional>
#include <gtest/gtest.h>

namespace velmo {
namespace {

using L = EarthLayer;
using Status = std::map<L, std::string>;

// With no argument `change` is an empty std::function, and calling that would throw, hence the
// test. `globe()` thus gives the plain surface, and each case edits just the field it is about.
Face globe(const std::function<void(Face&)>& change = {}) {
    Face f = Face::make("Globe", Effect::blueMarble, {}, 1);
    if (change) change(f);
    return f;
}

TEST(GlobePanel, RowsFollowTheSurfaceTheGridAndTheFeed) {
    // There is no fires entry here, so the fires row stays at "Loading…" even in the cases that
    // pass `live`: a row that is on but has no result yet reads as loading.
    const Status live{{L::weather, "Live"}, {L::storms, "2 cyclones"}, {L::lightning, "1,234 flashes"}};
    const std::optional<std::string> report = "4096 × 2048 · Checked 10:30";
    // An empty expected status stands for a switch that is off. It is checked twice below, against
    // the row's status and against its `on` flag.
    struct Case {
        const char* what;
        Face face;
        bool grid;
        Status status;
        // clouds, storms and fires statuses; nothing where the switch is off
        std::optional<std::string> clouds, storms, fires;
        // This line needs both the storms switch on and a lightning result. With storms off it is
        // gone although `live` still carries "1,234 flashes".
        std::optional<std::string> lightning;
        // Follows the switch and not the opacity: at opacity 0 the clouds row reads "Paused", yet
        // this stays true.
        bool cloudsShown;
    } cases[] = {
        {"a new globe surface", globe(), false, {}, "Loading…", "Loading…", "Loading…", {}, true},
        {"results arrived", globe(), false, live, "Live", "2 cyclones", "Loading…",
         "Americas lightning · 1,234 flashes", true},
        {"clouds off",
         globe([](Face& f) { f.weather = false; }),
         false,
         live,
         {},
         "2 cyclones",
         "Loading…",
         "Americas lightning · 1,234 flashes",
         false},
        {"clouds at no opacity", globe([](Face& f) { f.cloudOpacity = 0; }), false, live, "Paused",
         "2 cyclones", "Loading…", "Americas lightning · 1,234 flashes", true},
        {"storms off",
         globe([](Face& f) { f.storms = false; }),
         false,
         live,
         "Live",
         {},
         "Loading…",
         {},
         true},
        {"hidden",
         globe([](Face& f) { f.visible = false; }),
         false,
         {},
         "Paused",
         "Paused",
         "Paused",
         {},
         true},
        {"a grid test pattern", globe(), true, {}, "Paused", "Paused", "Paused", {}, true},
        {"showing the camera",
         globe([](Face& f) { f.camera = true; }),
         false,
         {},
         "Paused",
         "Paused",
         "Paused",
         {},
         true},
        {"showing a media file",
         globe([](Face& f) { f.media = true; }),
         false,
         {},
         "Paused",
         "Paused",
         "Paused",
         {},
         true},
        {"fires off, storms failed",
         globe([](Face& f) { f.fires = false; }),
         false,
         {{L::storms, "Unavailable"}},
         "Loading…",
         "Unavailable",
         {},
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto p = GlobePanel::panel(c.face, c.grid, c.status, report);
        EXPECT_EQ(p.clouds.status, c.clouds);
        EXPECT_EQ(p.storms.status, c.storms);
        EXPECT_EQ(p.fires.status, c.fires);
        EXPECT_EQ(p.lightning, c.lightning);
        EXPECT_EQ(p.cloudsShown, c.cloudsShown);
        // A paused row still counts as on, since "Paused" is a present status.
        EXPECT_EQ(p.clouds.on, bool(c.clouds));
        EXPECT_EQ(p.storms.on, bool(c.storms));
        EXPECT_EQ(p.fires.on, bool(c.fires));
        // Every case passes the same report, so where it is absent the clouds switch alone has
        // held it back.
        EXPECT_EQ(p.cloudReport, c.cloudsShown ? report : std::nullopt);
    }
    EXPECT_EQ(GlobePanel::panel(globe(), false, {}, {}).opacityText, "75%");
    // 0.305 is 30.5 percent, which the text rounds up to "31%"; cutting off the fraction would
    // give "30%". The opacity value itself stays unrounded.
    const auto dim = GlobePanel::panel(globe([](Face& f) { f.cloudOpacity = 0.305f; }), false, {}, {});
    EXPECT_FLOAT_EQ(dim.opacity, 0.305f);
    EXPECT_EQ(dim.opacityText, "31%");
}

TEST(GlobePanel, SwitchesWriteTheirField) {
    Face f = globe();
    GlobePanel::setLayer(f, L::weather, false);
    GlobePanel::setLayer(f, L::fires, true);
    // Lightning has no switch of its own and shares the storms field. Nothing before this call
    // touches storms, so the false expected below can come only from here.
    GlobePanel::setLayer(f, L::lightning, false);
    EXPECT_EQ(f.weather, false);
    EXPECT_EQ(f.fires, true) << "a present value, never cleared back to absent";
    EXPECT_EQ(f.storms, false);
}

} // namespace
} // namespace velmo
