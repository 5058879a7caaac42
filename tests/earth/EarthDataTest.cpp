// The earth data sources: the feeds' numbers and dates, the cyclone and fire parsers, the
// lightning listings and files, the downloads against a loopback server, the raster and the sun.

#include "earth/EarthData.h"

#include "earth/Hdf5Bytes.h"
#include "earth/Http.h"
#include "earth/Loopback.h"

#include <cmath>
#include <gtest/gtest.h>
#include <zlib.h>

namespace velmo {
namespace {

using namespace test;
using EarthData::Bytes;

Bytes bytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

TEST(EarthData, NumbersAndDatesOfTheFeeds) {
    // The accepted form is narrow: an optional sign, ASCII digits and one point that may lead or
    // trail. A general reader such as strtod would also take the exponent, the leading space, the
    // hexadecimal form, inf and nan.
    const std::vector<std::pair<std::string, std::optional<double>>> decimals{
        {"12.5", 12.5}, {"-3", -3.0}, {"+4.", 4.0},  {".5", 0.5}, {"-0.25", -0.25}, {"1e3", {}},
        {" 1", {}},     {"1 ", {}},   {"0x10", {}},  {"inf", {}}, {"nan", {}},      {"", {}},
        {".", {}},      {"-", {}},    {"1.2.3", {}}, {"1,5", {}}, {"--1", {}},      {"١", {}}};
    for (const auto& [text, value] : decimals)
        EXPECT_EQ(EarthData::decimal(text), value) << text;
    // Leading zeros must be read as decimal, because the fire feed writes times of day as plain
    // numbers such as 0005.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> integers{
        {"5", 5},   {"-5", -5}, {"+5", 5}, {"0005", 5}, {"5.0", {}},
        {" 5", {}}, {"5 ", {}}, {"", {}},  {"-", {}}};
    for (const auto& [text, value] : integers)
        EXPECT_EQ(EarthData::integer(text), value) << text;
    EXPECT_EQ(EarthData::day("1970-01-02"), 86400.0);
    // Days come back as seconds since 1970 at midnight UTC: 19782 days × 86400 = 1709164800.
    EXPECT_EQ(EarthData::day("2024-02-29"), 1709164800.0);
    // Each text breaks one rule, such as a day the month lacks, a missing zero or a stray
    // character. "+024-01-01" has the right length, so checking the length alone would let it
    // through.
    for (const char* bad : {"2023-02-29", "2024-13-01", "2024-00-10", "2024-04-31", "2024-1-01",
                            "2024-01-01 ", "2024/01/01", "+024-01-01", "2024-01-0x"})
        EXPECT_FALSE(EarthData::day(bad)) << bad;
}

// ---- cyclones

TEST(EarthData, CyclonesVoidedByOneStormWithoutAPosition) {
    using Points = std::vector<EarthPoint>;
    // An empty storm list is a valid answer with no points, while a missing or mistyped list is no
    // answer. Coordinates may be numbers or numeric text, under either spelling of the keys.
    const std::vector<std::pair<std::string, std::optional<Points>>> cases{
        {R"({"activeStorms": []})", Points{}},
        {R"({"activeStorms": [{"latitudeNumeric": 17.5, "longitudeNumeric": -60}]})", Points{{17.5, -60, 1}}},
        {R"({"activeStorms": [{"latitudeNumeric": "17.5", "longitudeNumeric": "-60.25"}]})",
         Points{{17.5, -60.25, 1}}},
        {R"({"activeStorms": [{"latitude_numeric": 10, "longitude_numeric": 120},
                              {"latitudeNumeric": -12, "longitudeNumeric": 45}]})",
         Points{{10, 120, 1}, {-12, 45, 1}}},
        {R"({"activeStorms": [{"latitudeNumeric": 10, "longitudeNumeric": 120}, {"longitudeNumeric": 45}]})",
         {}},
        {R"({"activeStorms": [{"latitudeNumeric": "17.5N", "longitudeNumeric": 0}]})", {}},
        {R"({"activeStorms": [{"latitudeNumeric": 91, "longitudeNumeric": 0}]})", {}},
        {R"({"activeStorms": [{"latitudeNumeric": 0, "longitudeNumeric": 180.5}]})", {}},
        {R"({"activeStorms": [{"latitudeNumeric": null, "longitudeNumeric": 0}]})", {}},
        {R"({"activeStorms": [17]})", {}},
        {R"({"activeStorms": {}})", {}},
        {R"({"storms": []})", {}},
        {R"([])", {}},
        {R"({"activeStorms": [)", {}},
    };
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(EarthData::parseCyclones(bytes(json)), expected) << json;
}

// ---- fires

// 2024-06-01 12:00 UTC.
constexpr double noon = 1717243200;

// The rows made by fire() follow this order of 14 columns, so a change here needs the same change
// there.
std::string fireHeader = "latitude,longitude,bright_ti4,scan,track,acq_date,acq_time,satellite,instrument,"
                         "confidence,version,bright_ti5,frp,daynight";

// The coordinates, date, time, confidence and power are passed as text, so a test can put
// malformed values into them.
std::string fire(std::string lat, std::string lon, std::string date, std::string time, std::string confidence,
                 std::string frp) {
    return lat + "," + lon + ",330.1,0.4,0.4," + date + "," + time + ",N20,VIIRS," + confidence +
           ",2.0NRT,290," + frp + ",D";
}

// The separator goes before each row, so an empty list gives the header alone and the last line
// has no line break. The current time is fixed at noon.
std::optional<std::vector<EarthPoint>> fires(const std::vector<std::string>& rows,
                                             std::string header = fireHeader, std::string separator = "\n") {
    std::string csv = header;
    for (const auto& row : rows)
        csv += separator + row;
    return EarthData::parseFires(bytes(csv), noon);
}

// Recomputes the expected brightness of a fire. For 12 hours and 10 MW the fade is 1 - 12 / 30 =
// 0.6 and the strength log10(11) / 2.5 = 0.417, which gives 0.6 × (0.6 + 0.4 × 0.417) = 0.46.
float energy(double ageHours, double frp) {
    // A fire slightly in the future counts as age 0. The fade stops at 0.35, which is reached
    // after 19.5 hours, so older fires stay visible.
    const double fade = std::max(1 - std::max(ageHours, 0.0) / 30, 0.35);
    // Adding 1 makes zero power give strength 0 instead of an infinite logarithm. The cap is
    // reached near 315 MW, which is why 320 MW yields exactly 1.
    const float strength = std::min(float(std::log10(std::max(frp, 0.0) + 1)) / 2.5f, 1.0f);
    return float(fade) * (0.6f + 0.4f * strength);
}

TEST(EarthData, FireRowsKeptAndSkipped) {
    struct Row {
        const char* what;
        std::string row;
        std::optional<float> energy; // nothing: skipped
    };
    // The time is an hour and minute written as one number, so "5" means 00:05, which is 11 hours
    // 55 minutes before noon. Minute 60 is refused even where the sum would be a real moment, as
    // in 2360. The confidence match is case-sensitive: "low" and "l" are dropped, "Low" is kept.
    const std::vector<Row> rows{
        {"fresh, no power", fire("10.5", "20.25", "2024-06-01", "1200", "n", "0"), 0.6f},
        {"fresh, 320 MW", fire("10", "20", "2024-06-01", "1200", "h", "320"), 1.0f},
        {"power unreadable: 1 MW", fire("10", "20", "2024-06-01", "1200", "n", "n/a"), energy(0, 1)},
        {"00:05", fire("10", "20", "2024-06-01", "5", "n", "10"), energy(11 + 55 / 60.0, 10)},
        {"00:00", fire("10", "20", "2024-06-01", "0", "n", "10"), energy(12, 10)},
        {"+0030", fire("10", "20", "2024-06-01", "+0030", "n", "10"), energy(11.5, 10)},
        {"23 h 59 min old", fire("10", "20", "2024-05-31", "1201", "n", "10"), energy(23 + 59 / 60.0, 10)},
        {"4 min ahead", fire("10", "20", "2024-06-01", "1204", "n", "10"), energy(0, 10)},
        {"confidence word", fire("10", "20", "2024-06-01", "1200", "nominal", "0"), 0.6f},
        {"confidence number", fire("10", "20", "2024-06-01", "1200", "85", "0"), 0.6f},
        {"confidence empty", fire("10", "20", "2024-06-01", "1200", "", "0"), 0.6f},
        {"confidence Low", fire("10", "20", "2024-06-01", "1200", "Low", "0"), 0.6f},
        {"24 h 1 min old", fire("10", "20", "2024-05-31", "1159", "n", "10"), {}},
        {"6 min ahead", fire("10", "20", "2024-06-01", "1206", "n", "10"), {}},
        {"confidence low", fire("10", "20", "2024-06-01", "1200", "low", "10"), {}},
        {"confidence l", fire("10", "20", "2024-06-01", "1200", "l", "10"), {}},
        {"time 2360", fire("10", "20", "2024-05-31", "2360", "n", "10"), {}},
        {"time 1260", fire("10", "20", "2024-06-01", "1260", "n", "10"), {}},
        {"time -5", fire("10", "20", "2024-06-01", "-5", "n", "10"), {}},
        {"time empty", fire("10", "20", "2024-06-01", "", "n", "10"), {}},
        {"time 12.5", fire("10", "20", "2024-06-01", "12.5", "n", "10"), {}},
        {"date 2024-06-31", fire("10", "20", "2024-06-31", "1200", "n", "10"), {}},
        {"date 2024-6-01", fire("10", "20", "2024-6-01", "1200", "n", "10"), {}},
        {"latitude 91", fire("91", "20", "2024-06-01", "1200", "n", "10"), {}},
        {"longitude 180.5", fire("10", "180.5", "2024-06-01", "1200", "n", "10"), {}},
        {"latitude with a space", fire(" 10", "20", "2024-06-01", "1200", "n", "10"), {}},
        {"latitude empty", fire("", "20", "2024-06-01", "1200", "n", "10"), {}},
        {"too few fields", "10,20,330.1,0.4,0.4,2024-06-01,1200,N20,VIIRS,n,2.0NRT,290", {}},
    };
    for (const auto& [what, row, expected] : rows) {
        // A fresh fire beside it keeps the file from being stale.
        const auto points = fires({fire("1", "2", "2024-06-01", "1200", "n", "0"), row});
        ASSERT_TRUE(points) << what;
        // The companion row comes first, so a kept row is at index 1. A bad row costs only itself
        // here, whereas one bad storm voids the whole cyclone feed.
        ASSERT_EQ(points->size(), expected ? 2u : 1u) << what;
        if (expected) {
            EXPECT_FLOAT_EQ((*points)[1].energy, *expected) << what;
        }
    }
    const auto kept = fires({fire("10.5", "-20.25", "2024-06-01", "1200", "n", "0")});
    EXPECT_EQ(kept, (std::vector<EarthPoint>{{10.5, -20.25, 0.6f}}));
}

TEST(EarthData, FireFilesAsAWhole) {
    // A header without rows is a valid file with no fires, which is not the same as a stale one.
    EXPECT_EQ(fires({}), std::vector<EarthPoint>{});
    EXPECT_FALSE(EarthData::parseFires(bytes(""), noon));
    EXPECT_FALSE(EarthData::parseFires(bytes("\n\r\n"), noon));
    // The two bytes after the header are not valid UTF-8, and that voids the file even though the
    // header is complete.
    EXPECT_FALSE(EarthData::parseFires(bytes(fireHeader + "\n\xFF\xFE"), noon));
    // Every fire two days old: the feed is stale.
    EXPECT_FALSE(fires({fire("10", "20", "2024-05-30", "1200", "n", "10")}));
    // The newest fire decides: 23 h 59 min old is still fresh, 24 h 1 min is stale.
    EXPECT_EQ(fires({fire("10", "20", "2024-05-31", "1201", "l", "10")}), std::vector<EarthPoint>{});
    // The low-confidence fire just before was left out of the points yet still counted as proof
    // that the feed is fresh. Here the row would be acceptable in confidence but is too old.
    EXPECT_FALSE(fires({fire("10", "20", "2024-05-31", "1159", "n", "10")}));
    // A fire from the future does not count as newest.
    EXPECT_FALSE(fires(
        {fire("10", "20", "2024-05-30", "1200", "n", "10"), fire("1", "2", "2024-06-01", "1206", "n", "0")}));
    // Only malformed rows: nothing is newer than the distant past.
    EXPECT_FALSE(fires({"garbage"}));
    // A missing column voids the file.
    std::string noFrp = fireHeader;
    // Swapping two letters keeps the number of columns, so the failure can come only from looking
    // up the name.
    noFrp.replace(noFrp.find("frp"), 3, "fpr");
    EXPECT_FALSE(fires({fire("10", "20", "2024-06-01", "1200", "n", "10")}, noFrp));
    // Names are trimmed of spaces and tabs.
    std::string spaced = fireHeader;
    spaced.replace(spaced.find("latitude"), 8, " \tlatitude ");
    EXPECT_EQ(fires({fire("10", "20", "2024-06-01", "1200", "n", "0")}, spaced)->size(), 1u);
    // Every kind of line break.
    for (const char* separator :
         {"\r\n", "\r", "\v", "\f", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9", "\n\n"})
        EXPECT_EQ(fires({fire("10", "20", "2024-06-01", "1200", "n", "0"),
                         fire("11", "21", "2024-06-01", "1200", "n", "0")},
                        fireHeader, separator)
                      ->size(),
                  2u)
            << separator;
    // An empty header name keeps its column, as the data lines keep their empty fields.
    const auto shifted =
        fires({"7,,8,n,2024-06-01,1200,0"}, "latitude,,longitude,confidence,acq_date,acq_time,frp");
    // The columns stand in another order and the unused ones are gone, so they are found by name.
    // Dropping the empty name would shift longitude onto the empty field instead of 8.
    EXPECT_EQ(shifted, (std::vector<EarthPoint>{{7, 8, 0.6f}}));
    // A cancelled parse gives nothing.
    std::stop_source stop;
    stop.request_stop();
    // The file itself is valid and fresh, so the missing result can only come from the stop
    // request.
    EXPECT_FALSE(EarthData::parseFires(
        bytes(fireHeader + "\n" + fire("10", "20", "2024-06-01", "1200", "n", "0")), noon, stop.get_token()));
}

// ---- lightning listings

// 2024-05-02 05:08:22 UTC, day 123 of 2024: t = now − 310 s is 05:03:12.
constexpr double may2 = 1714626502;

TEST(EarthData, ListingKeysAndStartTimes) {
    // The folder is year, day of the year and hour. In a leap year 2 May is day 31 + 29 + 31 + 30
    // + 2 = 123.
    EXPECT_EQ(EarthData::listingPrefix(may2), "GLM-L2-LCFA/2024/123/05/");
    // The text ends at whole seconds, while file names carry one more digit. It therefore sorts
    // before every name of that same second, and the exact limit is left to listingKeys.
    EXPECT_EQ(EarthData::startAfter("19", may2 - 310),
              "GLM-L2-LCFA/2024/123/05/OR_GLM-L2-LCFA_G19_s2024123050312");
    // Three minutes into a new year: the previous hour is day 366 of the leap year 2024.
    EXPECT_EQ(EarthData::listingPrefix(1735689780 - 310), "GLM-L2-LCFA/2024/366/23/");
    EXPECT_EQ(EarthData::listingPrefix(1735689780), "GLM-L2-LCFA/2025/001/00/");

    // The start field has 14 digits: year, day of the year, hour, minute, second and a last digit
    // for tenths of a second.
    EXPECT_EQ(EarthData::startTime("OR_GLM-L2-LCFA_G19_s20241230503120_e20241230503200_c20241230503219.nc"),
              may2 - 310 + 0.0);
    EXPECT_EQ(EarthData::startTime("x_s2024001000000"), std::nullopt); // 13 characters
    EXPECT_EQ(EarthData::startTime("x_s20240010000000"), 1704067200.0);
    // The length is right here, but a letter stands among the digits.
    EXPECT_EQ(EarthData::startTime("x_s2024a010000000"), std::nullopt);
    EXPECT_EQ(EarthData::startTime("no start"), std::nullopt);

    const std::string prefix = EarthData::listingPrefix(may2);
    const double t = may2 - 310;
    const auto key = [&](const char* start) { return prefix + "OR_GLM-L2-LCFA_G19_s" + start + "_e0_c0.nc"; };
    // The window excludes its start and includes its end. The entries with another prefix or a
    // .txt ending carry 05:05:00, a time inside the window, so time alone cannot be what removes
    // them.
    const std::string listing =
        "<?xml version=\"1.0\"?><ListBucketResult><IsTruncated>true</IsTruncated>"
        "<Contents><Key>" +
        key("20241230503120") +
        "</Key></Contents>" // exactly t: out
        "<Contents><Key>" +
        key("20241230503130") +
        "</Key></Contents>" // just after t: in
        "<Contents><Key>" +
        key("20241230508220") +
        "</Key></Contents>" // exactly now: in
        "<Contents><Key>" +
        key("20241230508230") +
        "</Key></Contents>" // after now: out
        "<Contents><Key>GLM-L2-LCFA/2024/123/04/OR_GLM-L2-LCFA_G19_s20241230505000_e0_c0.nc"
        "</Key></Contents>" // another prefix
        "<Contents><Key>" +
        prefix +
        "OR_GLM-L2-LCFA_G19_s20241230505000.txt</Key></Contents>"
        "<Contents><Key>" +
        key("20241230505000") + // no closing tag
        "<Contents><Key>" + prefix + "notime.nc</Key></Contents></ListBucketResult>";
    // The two surviving keys come back in full, prefix included.
    EXPECT_EQ(EarthData::listingKeys(listing, prefix, t, may2),
              (std::vector<std::string>{key("20241230503130"), key("20241230508220")}));
    // This key lies in the window, but the closing tag of the document is absent, as after a
    // broken transfer, so nothing is returned rather than a partial list.
    EXPECT_FALSE(EarthData::listingKeys("<ListBucketResult><Key>" + key("20241230503130") + "</Key>", prefix,
                                        t, may2));
    // Here the closing tag is present and the malformed UTF-8 alone voids the listing.
    EXPECT_FALSE(EarthData::listingKeys("\xFF</ListBucketResult>", prefix, t, may2));
}

// A lightning file: five flashes, two of them outside the globe or NaN.
Bytes lightningFile() {
    // Latitudes and longitudes are paired by index. Latitude 95, the NaN and longitude 200 rule
    // out the middle three, so (10, 20) and (-30, -170) remain.
    Hdf5Bytes f;
    const auto lat = f.floats({10, 95, NAN, -20, -30}), lon = f.floats({20, 30, 40, 200, -170});
    // Each dataset has 5 floats of 4 bytes, hence the size of 20. Latitude is linked first and
    // longitude second.
    f.rootLinks(f.header({dataspace(5), datatype(), contiguous(lat, 20)}),
                f.header({dataspace(5), datatype(), contiguous(lon, 20)}));
    return f.b;
}

// Plays two satellite buckets on one loopback server. The listing handler builds its keys from
// starts and the prefix it was asked for, the object handler serves the same lightning file for
// each key, and both record their requests for the tests to inspect.
class Buckets : public ::testing::Test {
protected:
    void SetUp() override {
        object = [] {
            const Bytes b = lightningFile();
            return std::string(b.begin(), b.end());
        }();
        for (const char* bucket : {"/noaa-goes19", "/noaa-goes18"}) {
            // The handler outlives the loop, so it captures the bucket name as its own string.
            server.server().Get(
                std::string(bucket) + "/",
                [this, bucket = std::string(bucket)](const httplib::Request& req, httplib::Response& res) {
                    // Handlers run on the server's threads, so the shared lists are touched under
                    // the mutex.
                    std::lock_guard guard(mutex);
                    // The whole target is kept, query included, since the tests check the prefix
                    // and start-after values that were sent.
                    listings.push_back(req.target);
                    if (bucket == "/noaa-goes18" && failing18) {
                        res.status = 500;
                        return;
                    }
                    const std::string satellite = bucket.substr(bucket.size() - 2);
                    // The requested prefix is echoed into the keys, so whichever hour is asked for
                    // contains the same start times.
                    const std::string prefix = req.get_param_value("prefix");
                    std::string body = "<ListBucketResult>";
                    for (const auto& start : starts)
                        body += "<Contents><Key>" + prefix + "OR_GLM-L2-LCFA_G" + satellite + "_s" + start +
                                "_e0_c0.nc</Key></Contents>";
                    res.set_content(body + "</ListBucketResult>", "application/xml");
                });
            // Objects are served in ranges, and each request adds its path to the list, so one
            // file can appear there several times.
            server.serveRanges(std::string(bucket) + "/GLM-L2-LCFA/.*", object,
                               [this](const httplib::Request& req) {
                                   std::lock_guard guard(mutex);
                                   objects.push_back(req.path);
                               });
        }
        server.start();
        sources.buckets = {server.base() + "/noaa-goes19", server.base() + "/noaa-goes18"};
        // A fixed clock keeps the hour folders and the time window the same on every run.
        sources.clock = [] { return may2; };
    }

    Loopback server;
    EarthData::Sources sources;
    std::string object;
    std::mutex mutex;
    std::vector<std::string> listings, objects;
    // The newest start, 05:07:00, is in the middle, so taking the first or the last key of the
    // listing would pick the wrong file.
    std::vector<std::string> starts{"20241230503130", "20241230507000", "20241230506000"};
    bool failing18 = false;
};

TEST_F(Buckets, TheNewestFileOfEachSatelliteGivesItsFlashes) {
    const auto points = EarthData::points(EarthLayer::lightning, sources);
    ASSERT_TRUE(points);
    const std::vector<EarthPoint> one{{10, 20, 1}, {-30, -170, 1}};
    std::vector<EarthPoint> both = one;
    // Both satellites serve the same file, so its two flashes appear twice: the results are joined
    // without removing duplicates.
    both.insert(both.end(), one.begin(), one.end());
    EXPECT_EQ(*points, both);
    std::sort(objects.begin(), objects.end());
    // Sorting and removing repeats makes the check independent of the arrival order and of how
    // many range requests a file needed.
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    EXPECT_EQ(objects,
              (std::vector<std::string>{
                  "/noaa-goes18/GLM-L2-LCFA/2024/123/05/OR_GLM-L2-LCFA_G18_s20241230507000_e0_c0.nc",
                  "/noaa-goes19/GLM-L2-LCFA/2024/123/05/OR_GLM-L2-LCFA_G19_s20241230507000_e0_c0.nc"}));
    std::sort(listings.begin(), listings.end());
    // The path with 19 sorts after the one with 18, so the last entry belongs to that satellite
    // and its start-after key must name G19.
    EXPECT_EQ(listings.back(),
              "/noaa-goes19/?list-type=2&prefix=GLM-L2-LCFA/2024/123/05/&start-after=GLM-L2-LCFA/"
              "2024/123/05/OR_GLM-L2-LCFA_G19_s2024123050312");
}

TEST_F(Buckets, OneSatelliteFailingLeavesTheOther) {
    // That bucket's listing now answers with status 500, and its failure must not discard the
    // flashes of the other.
    failing18 = true;
    EXPECT_EQ(EarthData::points(EarthLayer::lightning, sources),
              (std::vector<EarthPoint>{{10, 20, 1}, {-30, -170, 1}}));
    // No key in the window: both fail.
    starts = {"20241230503120", "20241230509000"};
    // The first start is exactly the excluded beginning of the window and the second lies after
    // now. The listing itself works, but without a usable key for either satellite there is no
    // result, rather than an empty one.
    EXPECT_EQ(EarthData::points(EarthLayer::lightning, sources), std::nullopt);
}

TEST_F(Buckets, AnHourBoundaryListsBothHours) {
    // 06:02 UTC: t is 05:56:50, in the previous hour.
    const double now = may2 + 3220;
    // 05:57:00 lies after the start of the window, although the clock has already passed into the
    // next hour.
    starts = {"20241230557000"};
    const auto points = EarthData::fetchSatellite(sources.buckets[0], now);
    ASSERT_TRUE(points);
    // Both listings offer a file with this start, but only one is read: two flashes, not four.
    EXPECT_EQ(points->size(), 2u);
    ASSERT_EQ(listings.size(), 2u);
    // The order in which the two requests arrive is not relied on.
    std::sort(listings.begin(), listings.end());
    EXPECT_NE(listings[0].find("prefix=GLM-L2-LCFA/2024/123/05/"), std::string::npos);
    EXPECT_NE(listings[1].find("prefix=GLM-L2-LCFA/2024/123/06/"), std::string::npos);
    // A cancelled fetch lists nothing.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(EarthData::fetchSatellite(sources.buckets[0], now, stop.get_token()), std::nullopt);
    // Still the two listings of the first fetch, so the cancelled one never reached the server.
    EXPECT_EQ(listings.size(), 2u);
}

// ---- downloads

Bytes gzipped(const Bytes& raw) {
    // Clearing the stream selects zlib's default allocators. Adding 16 to the window bits asks for
    // a gzip wrapper instead of a zlib one, to match the Content-Encoding header the server sends.
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound is asked for after initialisation, as it depends on the settings. With that much
    // room a single deflate call can finish.
    Bytes out(deflateBound(&s, uLong(raw.size())));
    s.next_in = const_cast<Bytef*>(raw.data());
    s.avail_in = uInt(raw.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    // The bound is generous, so the buffer is cut to the bytes really written. Trailing bytes
    // would otherwise be sent as part of the body.
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Serves the storm and fire feeds under the paths the sources ask for, along with routes for
// single faults: a wrong status, a redirect, a large compressed body and a late answer. The clock
// stands at noon, so the one fire in the feed is fresh.
class Feeds : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = server.server();
        s.Get("/CurrentStorms.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"activeStorms": [{"latitudeNumeric": 15, "longitudeNumeric": -40}]})",
                            "application/json");
        });
        s.Get("/data/active_fire/noaa-20-viirs-c2/csv/J1_VIIRS_C2_Global_24h.csv",
              [](const httplib::Request&, httplib::Response& res) {
                  const Bytes body =
                      gzipped(bytes(fireHeader + "\n" + fire("10", "20", "2024-06-01", "1200", "n", "0")));
                  // The body is compressed and marked as such, so the parser gets readable lines
                  // only if the download decodes it.
                  res.set_header("Content-Encoding", "gzip");
                  res.set_content(std::string(body.begin(), body.end()), "text/csv");
              });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        s.Get("/created", [](const httplib::Request&, httplib::Response& res) {
            res.status = 201;
            res.set_content("made", "text/plain");
        });
        s.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/CurrentStorms.json");
        });
        // The handler reads bomb when a request comes in, so a test can fill or replace it after
        // the server has started.
        s.Get("/bomb", [this](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(std::string(bomb.begin(), bomb.end()), "text/csv");
        });
        s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // Ten seconds is far longer than the limits in the stall test, so an answer cannot
            // arrive before the timeout or the cancellation.
            server.stall(std::chrono::milliseconds(10000));
            res.set_content("late", "text/plain");
        });
        server.start();
        sources.storms = server.base();
        sources.fires = server.base();
        sources.clock = [] { return noon; };
    }

    Loopback server;
    EarthData::Sources sources;
    Bytes bomb;
};

TEST_F(Feeds, StormsAndFiresFromTheirServers) {
    EXPECT_EQ(EarthData::points(EarthLayer::storms, sources), (std::vector<EarthPoint>{{15, -40, 1}}));
    EXPECT_EQ(EarthData::points(EarthLayer::fires, sources), (std::vector<EarthPoint>{{10, 20, 0.6f}}));
    // Weather has no point feed, so it gives nothing without an error.
    EXPECT_EQ(EarthData::points(EarthLayer::weather, sources), std::nullopt);
    // The feed's own path is added to this base, which leads to a path without a route. The
    // failure of this single source reaches the caller as an exception, unlike a failing
    // satellite, which is left out.
    sources.storms = server.base() + "/missing";
    EXPECT_THROW(EarthData::points(EarthLayer::storms, sources), HttpError);
}

TEST_F(Feeds, OnlyStatus200AndHttpsRedirectsAreTaken) {
    // Turns the outcome of a download into a value that can be compared: the kind of the error, or
    // -1 when the download succeeds.
    const auto kind = [&](const std::string& url) {
        try {
            EarthData::download(url);
        } catch (const HttpError& e) {
            return e.kind;
        }
        return HttpError::Kind(-1);
    };
    EXPECT_EQ(kind(server.base() + "/missing"), HttpError::Kind::badServerResponse);
    // 201 is a success in HTTP and carries a body, yet only 200 is accepted.
    EXPECT_EQ(kind(server.base() + "/created"), HttpError::Kind::badServerResponse);
    // Other schemes and a port above 65535 are refused as bad addresses, a different kind from a
    // bad answer by a server.
    EXPECT_EQ(kind("ftp://127.0.0.1/file"), HttpError::Kind::badURL);
    EXPECT_EQ(kind("file:///etc/passwd"), HttpError::Kind::badURL);
    EXPECT_EQ(kind("http://127.0.0.1:99999999/x"), HttpError::Kind::badURL);
    // A redirect to plain http is not followed.
    EXPECT_NE(kind(server.base() + "/moved"), HttpError::Kind(-1));
    // The transport follows what it is allowed to, and hands over the final body only.
    HttpRequest request;
    request.url = server.base() + "/moved";
    // Plain http is allowed explicitly for this request, so the redirect that download() refused
    // above is followed here.
    request.redirects = "http";
    const auto followed = httpGet(request);
    EXPECT_EQ(followed.status, 200);
    // The body parses as the storm feed, so nothing of the redirect answer was put in front of it.
    EXPECT_EQ(EarthData::parseCyclones(followed.body), (std::vector<EarthPoint>{{15, -40, 1}}));
}

TEST_F(Feeds, ABodyDecodedPast64MiBIsRefused) {
    // One byte over the limit. Equal bytes compress extremely well, so the transfer stays tiny.
    bomb = gzipped(Bytes((std::size_t(64) << 20) + 1, ' '));
    // Makes sure the compressed body is far below the limit, so that the refusal must come from
    // counting decoded bytes.
    ASSERT_LT(bomb.size(), 200000u);
    try {
        EarthData::download(server.base() + "/bomb");
        // Reached only when the download returns normally, which would mean the limit was not
        // applied.
        ADD_FAILURE();
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind, HttpError::Kind::badServerResponse);
    }
    bomb = gzipped(Bytes(std::size_t(1) << 20, ' '));
    // A smaller body of the same sort comes through whole, so compression as such is not what gets
    // refused.
    EXPECT_EQ(EarthData::download(server.base() + "/bomb").size(), std::size_t(1) << 20);
}

TEST_F(Feeds, AStallTimesOutAndCancellationEndsIt) {
    auto start = std::chrono::steady_clock::now();
    // The timeout is shortened to one second. The five-second bound leaves room for a slow machine
    // but still lies well under the ten-second stall.
    EXPECT_THROW(EarthData::download(server.base() + "/stall", {}, std::chrono::seconds(1)), HttpError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    std::stop_source stop;
    // The download blocks this thread, so the stop has to come from another. The 200 ms give the
    // request time to be under way, and the thread is joined when the test ends.
    std::jthread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    start = std::chrono::steady_clock::now();
    // Cancellation has its own exception type, so callers can tell it from a network failure.
    EXPECT_THROW(EarthData::download(server.base() + "/stall", stop.get_token()), Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// ---- raster, PNG size and the sun

TEST(EarthData, RasterPixels) {
    // Hand-computed: W = 8, a fire of energy 1 at (0, 0): radius 4, centre (x, y) = (3.5, 1.5).
    auto fire = EarthData::raster(std::vector<EarthPoint>{{0, 0, 1}}, EarthLayer::fires, 8);
    // The image is half as high as it is wide: 8 × 4 = 32 pixels.
    ASSERT_EQ(fire.size(), 32u);
    // Values are cut off, not rounded: 0.7949 × 255 = 202.7 becomes 202.
    EXPECT_EQ(fire[1 * 8 + 3], 202); // d = 0.5 / 16: (1 − d) / (7d + 1) = 0.7949
    EXPECT_EQ(fire[0 * 8 + 0], 3);   // d = 14.5 / 16
    // This corner is as far from the centre as the first one, 3.5 across and 1.5 down, so the spot
    // is symmetric.
    EXPECT_EQ(fire[3 * 8 + 7], 3);
    // Half of 202 would be 101, so a lower energy does more than scale the value.
    EXPECT_EQ(EarthData::raster(std::vector<EarthPoint>{{0, 0, 0.5f}}, EarthLayer::fires, 8)[1 * 8 + 3], 86);
    auto bolt = EarthData::raster(std::vector<EarthPoint>{{0, 0, 1}}, EarthLayer::lightning, 8);
    // Lightning falls off more slowly than fire: at the same two distances it gives 229 and 39
    // instead of 202 and 3.
    EXPECT_EQ(bolt[1 * 8 + 3], 229);
    EXPECT_EQ(bolt[0 * 8 + 0], 39);

    // Storms: a cone of radius 19 on W = 64, centre (31.5, 15.5).
    auto storm = EarthData::raster(std::vector<EarthPoint>{{0, 0, 1}}, EarthLayer::storms, 64);
    ASSERT_EQ(storm.size(), 64u * 32u);
    EXPECT_EQ(storm[15 * 64 + 31], 245); // 1 − √(0.5 / 361)
    // 18.5 across and 0.5 down is a distance of 18.51, so 1 - 18.51 / 19 = 0.026, which gives 6.
    // One column further the distance is 19.51.
    EXPECT_EQ(storm[15 * 64 + 13], 6);
    EXPECT_EQ(storm[15 * 64 + 12], 0); // just outside the radius
    EXPECT_EQ(storm[0 * 64 + 31], 46);
    // At 179.9° E the spot continues at the western edge.
    auto wrapped = EarthData::raster(std::vector<EarthPoint>{{0, 179.9, 1}}, EarthLayer::storms, 64);
    EXPECT_EQ(wrapped[15 * 64 + 0], 245);
    // The centre is at x = 63.48 and column 5 counts as column 69. The distance of 5.54 gives (1 -
    // 5.54 / 19) × 255 = 180.
    EXPECT_EQ(wrapped[15 * 64 + 5], 180);
    // A spot at the pole is clipped at row 0; overlapping spots keep the brighter value.
    auto pole = EarthData::raster(std::vector<EarthPoint>{{90, 0, 1}, {90, 0, 0.1f}}, EarthLayer::fires, 64);
    EXPECT_GT(pole[0 * 64 + 31], 200);
    // The weaker second spot changes nothing. Adding the two would have made the pixels brighter.
    EXPECT_EQ(pole, EarthData::raster(std::vector<EarthPoint>{{90, 0, 1}}, EarthLayer::fires, 64));
    // A cancelled raster stops at the first point.
    std::stop_source stop;
    stop.request_stop();
    // The result keeps its full size with every pixel zero, so a caller that cancels must check
    // its token rather than look for an empty buffer.
    EXPECT_EQ(EarthData::raster(std::vector<EarthPoint>{{0, 0, 1}}, EarthLayer::storms, 64, stop.get_token()),
              Bytes(64 * 32, 0));
}

TEST(EarthData, PngSizeFromTheHeader) {
    Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0,    13,
              'I',  'H', 'D', 'R', 0,    0,    0x10, 0,    0, 0, 0x08, 0x01};
    // The width comes first and the height second. These 24 bytes are enough, so no image data has
    // to be present.
    EXPECT_EQ(EarthData::pngSize(png), (std::pair<std::uint32_t, std::uint32_t>{4096, 2049}));
    png[1] = 'J';
    // One changed byte near the start means the data is no longer taken for a PNG.
    EXPECT_EQ(EarthData::pngSize(png), std::nullopt);
    // Four bytes short of the 24 above, the input gives nothing instead of a partial size.
    EXPECT_EQ(EarthData::pngSize(Bytes(png.begin(), png.begin() + 20)), std::nullopt);
}

TEST(EarthData, SubsolarPointsOfTheAlmanac) {
    struct Published {
        const char* when;
        double unix;
        // A coordinate left empty is not checked for that moment.
        std::optional<double> lat, lon;
    };
    // Declination 0 at the equinoxes and ±23.44° (the obliquity) at the solstices; at 12:00 UTC
    // the longitude is the equation of time: +16 min 25 s on 3 November, −14 min 13 s on
    // 11 February; at the 2024 March equinox it was −7 min 30 s.
    const std::vector<Published> points{
        {"2024-03-20 03:06 equinox", 1710903960, 0.0, 135.36},
        {"2024-06-20 20:51 solstice", 1718916660, 23.44, {}},
        {"2024-12-21 09:20 solstice", 1734772800, -23.44, {}},
        {"2025-09-22 18:19 equinox", 1758565140, 0.0, {}},
        {"2024-11-03 12:00", 1730635200, {}, -4.10},
        {"2024-02-11 12:00", 1707652800, {}, 3.55},
    };
    for (const auto& p : points) {
        const auto [lat, lon] = EarthData::subsolarPoint(p.unix);
        if (p.lat) {
            EXPECT_NEAR(lat, *p.lat, 0.1) << p.when;
        }
        if (p.lon) {
            // A tenth of a degree of longitude is 24 seconds of time, so leaving out the equation
            // of time would fail at each of the listed longitudes.
            EXPECT_NEAR(lon, *p.lon, 0.1) << p.when;
        }
    }
}

} // namespace
} // namespace velmo
