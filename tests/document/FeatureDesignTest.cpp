/*
 * Checks a design made of point paths in four respects: its limits, the built-in sample, the
 * packed array and the JSON form. Packing appends to whatever the array already holds: 256 cell
 * headers first, then four entries for each usable segment, then the lists that say which segments
 * lie near each cell. Two helpers read that layout back into sets of cell numbers, so they depend
 * on this order and on a grid of 16 by 16 cells.
 */
#include "document/FeatureDesign.h"

#include "document/Json.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace velmo {
namespace {

using Path = std::vector<Vec2>;

// The x step is fixed at 0.9 / 64, so even 65 points end at 0.95, inside the unit square. The
// 65-point row can then fail only through its point count.
Path line(int n, double y = 0.5) {
    Path p;
    for (int k = 0; k < n; ++k)
        p.push_back({0.05 + 0.9 * k / 64.0, y});
    return p;
}

// Path i lies at y = 0.02 + 0.03 * i, so the 33rd path is at 0.98 and still inside the unit
// square; the refusal of 33 paths comes from the count alone.
FeatureDesign lines(int paths, int points) {
    FeatureDesign d;
    for (int i = 0; i < paths; ++i)
        d.paths.push_back(line(points, 0.02 + 0.03 * i));
    return d;
}

TEST(FeatureDesignValid, Limits) {
    // Takes the design by value, so a row edits its own copy and the finished design fits into the
    // table's initializer.
    const auto with = [](FeatureDesign d, auto change) {
        change(d);
        return d;
    };
    // Limits are tested on both sides. Eight paths of 64 points hold 8 * 63 = 504 segments, so a
    // ninth path of 9 points makes 512 and one of 10 points makes 513. The spacing rows use 1.1e-6
    // and 0.9e-6 because a gap of exactly 1e-6 would be blurred by rounding in 0.5 + 1e-6.
    const struct {
        const char* what;
        FeatureDesign design;
        bool valid;
    } rows[] = {
        {"one path of two points", lines(1, 2), true},
        {"no paths", FeatureDesign{}, false},
        {"32 paths", lines(32, 2), true},
        {"33 paths", lines(33, 2), false},
        {"a path of 1 point", lines(1, 1), false},
        {"a path of 64 points", lines(1, 64), true},
        {"a path of 65 points", lines(1, 65), false},
        {"512 segments", with(lines(8, 64), [](FeatureDesign& d) { d.paths.push_back(line(9, 0.9)); }), true},
        {"513 segments", with(lines(8, 64), [](FeatureDesign& d) { d.paths.push_back(line(10, 0.9)); }),
         false},
        {"a point at 0 and 1", FeatureDesign{{{{0, 1}, {1, 0}}}}, true},
        {"a coordinate above 1", FeatureDesign{{{{0.5, 0.5}, {1.0000001, 0.5}}}}, false},
        {"a coordinate below 0", FeatureDesign{{{{0.5, -1e-9}, {0.6, 0.5}}}}, false},
        {"a coordinate that is not a number", FeatureDesign{{{{0.5, std::nan("")}, {0.6, 0.5}}}}, false},
        {"two equal consecutive points", FeatureDesign{{{{0.5, 0.5}, {0.5, 0.5}, {0.6, 0.5}}}}, false},
        {"points 1e-6 apart", FeatureDesign{{{{0.5, 0.5}, {0.5, 0.5 + 1.1e-6}}}}, true},
        {"points 1e-6 apart at most", FeatureDesign{{{{0.5, 0.5}, {0.5, 0.5 + 0.9e-6}}}}, false},
        {"equal points that are not consecutive", FeatureDesign{{{{0.5, 0.5}, {0.6, 0.5}, {0.5, 0.5}}}},
         true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.design.valid(), r.valid) << r.what;
    // The style takes no part.
    FeatureDesign d = lines(2, 3);
    d.style = FeatureStyle::veins;
    EXPECT_TRUE(d.valid());
}

TEST(FeatureDesignSample, ElevenWavyPathsOfThirtyFivePoints) {
    const FeatureDesign& sample = FeatureDesign::sample();
    // The address has to be the same on both calls: the sample is one shared constant object, and
    // code that wants to alter it must copy it first.
    EXPECT_EQ(&sample, &FeatureDesign::sample());
    EXPECT_EQ(sample.style, FeatureStyle::current);
    // Fatal, because the checks further down index paths 0 and 5 directly.
    ASSERT_EQ(sample.paths.size(), 11u);
    std::size_t segments = 0;
    for (const Path& p : sample.paths) {
        ASSERT_EQ(p.size(), 35u);
        segments += p.size() - 1;
        EXPECT_LT(p.front().x, p.back().x); // left to right
    }
    // 11 paths of 34 segments each. The packing test for the sample uses the same 374 in its size
    // sum.
    EXPECT_EQ(segments, 374u);
    EXPECT_TRUE(sample.valid());
    // Path 0, point 0: a = -0.5, t = 0, phi = -0.825.
    const double phi = -0.825;
    // The expected point is about (0.0799, 0.2068): sin(-1.65) is -0.9969, which moves the start
    // 0.0299 to the right of 0.05.
    EXPECT_NEAR(sample.paths[0][0].x, 0.05 - 0.03 * std::sin(2 * phi), 1e-15);
    EXPECT_NEAR(sample.paths[0][0].y,
                0.5 + 0.183 * std::sin(phi) - 0.5 * (0.32 + 0.18 * std::cos(2 * phi)) +
                    0.074 * std::cos(2 * phi),
                1e-15);
    // The middle path (a = 0) runs from x 0.05 to 0.95.
    EXPECT_NEAR(sample.paths[5][0].x, 0.05, 1e-15);
    EXPECT_NEAR(sample.paths[5][34].x, 0.95, 1e-15);
    EXPECT_EQ(title(FeatureStyle::current), "Current");
    EXPECT_EQ(title(FeatureStyle::echo), "Echo");
    EXPECT_EQ(title(FeatureStyle::veins), "Veins");
}

// The cells a packed array lists a record in.
std::set<int> cellsOf(const std::vector<Vec2f>& packed, std::size_t base, std::size_t record) {
    std::set<int> cells;
    for (int c = 0; c < 256; ++c) {
        // A header keeps the absolute index of its list in x and the number of entries in y. An
        // empty cell has count 0 and is skipped by the loop.
        const Vec2f header = packed[base + c];
        for (std::size_t k = 0; k < header.y; ++k)
            if (packed[static_cast<std::size_t>(header.x) + k].x == record) cells.insert(c);
    }
    return cells;
}

// Both ends of each range are included, and cells are numbered row by row like the headers:
// block(2, 13, 5, 10) gives 12 * 6 = 72 cells.
std::set<int> block(int lowColumn, int highColumn, int lowRow, int highRow) {
    std::set<int> cells;
    for (int row = lowRow; row <= highRow; ++row)
        for (int column = lowColumn; column <= highColumn; ++column)
            cells.insert(row * 16 + column);
    return cells;
}

// The width of 2 stretches x, so the segment runs from 0.5 to 1.5. With a margin of 0.141, columns
// go from trunc(16 * 0.359 / 2) = 2 to trunc(16 * 1.641 / 2) = 13 and rows from trunc(16 * 0.359)
// = 5 to trunc(16 * 0.641) = 10.
TEST(FeatureDesignPack, HorizontalSegmentOnAWideSurface) {
    const FeatureDesign d{{{{0.25, 0.5}, {0.75, 0.5}}}, FeatureStyle::echo};
    // Entries the layer wrote first stay in front; every index is absolute.
    std::vector<Vec2f> packed(3, Vec2f{9, 9});
    d.pack(packed, 2);
    const std::size_t base = 3, record = base + 256;
    // Fatal, since the following lines index into the record and would read past the end if it
    // were absent.
    ASSERT_GE(packed.size(), record + 4);
    EXPECT_EQ(packed[0], (Vec2f{9, 9}));
    // The four entries are the start point in stretched units, the unit direction, the segment's
    // length with the arc length before it, and the inverse of the path's length with the path's
    // index. The length here is 0.5 * 2 = 1, so the last three happen to look alike.
    EXPECT_EQ(packed[record + 0], (Vec2f{0.5f, 0.5f}));
    EXPECT_EQ(packed[record + 1], (Vec2f{1, 0}));
    EXPECT_EQ(packed[record + 2], (Vec2f{1, 0}));
    EXPECT_EQ(packed[record + 3], (Vec2f{1, 0}));
    const auto cells = cellsOf(packed, base, record);
    EXPECT_EQ(cells.size(), 72u);
    EXPECT_EQ(cells, block(2, 13, 5, 10));
    EXPECT_EQ(packed.size(), record + 4 + 72);
    // Headers point at consecutive lists after the records.
    std::size_t next = record + 4;
    for (int c = 0; c < 256; ++c) {
        // An empty cell adds nothing to the running index, so its header shows the same start as
        // the next cell's. The lists leave no gaps, and the last one ends where the array does.
        EXPECT_EQ(packed[base + c].x, static_cast<float>(next)) << c;
        next += static_cast<std::size_t>(packed[base + c].y);
    }
    EXPECT_EQ(next, packed.size());
}

TEST(FeatureDesignPack, MarginsAndEdges) {
    // A short vertical segment just left of the border between columns 7 and 8 (x = 0.5) is
    // listed on both sides and in every cell within 0.141 of it.
    {
        const FeatureDesign d{{{{0.49, 0.3}, {0.49, 0.32}}}};
        std::vector<Vec2f> packed;
        d.pack(packed, 1);
        const auto cells = cellsOf(packed, 0, 256);
        // columns: trunc(16 * (0.49 - 0.141)) = 5 to trunc(16 * (0.49 + 0.141)) = 10;
        // rows: trunc(16 * (0.3 - 0.141)) = 2 to trunc(16 * (0.32 + 0.141)) = 7.
        EXPECT_EQ(cells, block(5, 10, 2, 7));
        EXPECT_TRUE(cells.contains(4 * 16 + 7) && cells.contains(4 * 16 + 8));
    }
    // Touching the right and bottom edges: up to column and row 15, never beyond.
    {
        const FeatureDesign d{{{{0.9, 1}, {1, 1}}, {{1, 0.5}, {1, 0.9}}}};
        std::vector<Vec2f> packed;
        d.pack(packed, 1);
        // Without a clamp the last column would be trunc(16 * 1.141) = 18, and row * 16 + 18 would
        // name a cell in the next row. The first column is trunc(16 * 0.759) = 12.
        EXPECT_EQ(cellsOf(packed, 0, 256), block(12, 15, 13, 15));
        // 260 is the second path's record, four entries after the first.
        EXPECT_EQ(cellsOf(packed, 0, 260), block(13, 15, 5, 15));
    }
    // Top-left corner: never below column or row 0.
    {
        const FeatureDesign d{{{{0, 0}, {0.01, 0}}}};
        std::vector<Vec2f> packed;
        d.pack(packed, 0.25f);
        // columns to trunc(16 * (0.0025 + 0.141) / 0.25) = 9; rows to trunc(16 * 0.141) = 2.
        EXPECT_EQ(cellsOf(packed, 0, 256), block(0, 9, 0, 2));
    }
}

TEST(FeatureDesignPack, ArcLengthsPathLengthsAndSkippedSegments) {
    // Path 0: two segments, 0.3 and 0.4 long. Path 1: a vanishing first segment, then 0.5.
    const FeatureDesign d{
        {{{0.1, 0.1}, {0.4, 0.1}, {0.4, 0.5}}, {{0.2, 0.8}, {0.2 + 5e-8, 0.8}, {0.7, 0.8}}}};
    std::vector<Vec2f> packed;
    d.pack(packed, 1);
    const std::size_t r = 256;
    EXPECT_NEAR(packed[r + 2].x, 0.3f, 1e-6);
    EXPECT_EQ(packed[r + 2].y, 0);
    // Each record carries the inverse of its whole path's length, here 0.3 + 0.4, so arc length
    // times this value is the fraction of the path covered.
    EXPECT_NEAR(packed[r + 3].x, 1 / 0.7f, 1e-5);
    EXPECT_EQ(packed[r + 3].y, 0);
    EXPECT_NEAR(packed[r + 4 + 1].y, 1, 1e-6); // straight down
    EXPECT_NEAR(packed[r + 4 + 2].x, 0.4f, 1e-6);
    EXPECT_NEAR(packed[r + 4 + 2].y, 0.3f, 1e-6);
    // Path 1's first segment gives no record and no arc length; its length still counts.
    const std::size_t third = r + 8;
    EXPECT_NEAR(packed[third].x, 0.2f + 5e-8f, 1e-7);
    EXPECT_EQ(packed[third + 2].y, 0);
    EXPECT_NEAR(packed[third + 3].x, 1 / 0.5f, 1e-5);
    EXPECT_EQ(packed[third + 3].y, 1);
    // A fourth record would put a start point here, with y = 0.8.
    EXPECT_EQ(packed[third + 4].y, 0); // the first cell list entry: no fourth record
    // Entries within a cell list are in increasing record order.
    for (int c = 0; c < 256; ++c) {
        const Vec2f h = packed[c];
        // Strict order between neighbours also rules out a record listed twice in one cell.
        for (std::size_t k = 1; k < h.y; ++k)
            EXPECT_LT(packed[static_cast<std::size_t>(h.x) + k - 1].x,
                      packed[static_cast<std::size_t>(h.x) + k].x);
    }
}

TEST(FeatureDesignPack, NoUsableSegmentsGivesEmptyHeaders) {
    const FeatureDesign d{{{{0.5, 0.5}, {0.5, 0.5}}}};
    // The design fails valid() because its two points are equal, but pack still has to write the
    // full header block. Each header then holds 5 + 256 = 261, the end of the array, with count 0,
    // so a reader that follows the count reads nothing.
    std::vector<Vec2f> packed(5);
    d.pack(packed, 1);
    ASSERT_EQ(packed.size(), 5u + 256);
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(packed[5 + c], (Vec2f{5 + 256, 0})) << c;
}

TEST(FeatureDesignPack, SampleNeedsABufferAndStyleChangesNothing) {
    std::vector<Vec2f> current, veins;
    FeatureDesign::sample().pack(current, 1.5f);
    FeatureDesign other = FeatureDesign::sample();
    other.style = FeatureStyle::veins;
    other.pack(veins, 1.5f);
    EXPECT_EQ(current, veins);
    std::size_t entries = 0;
    for (int c = 0; c < 256; ++c)
        entries += static_cast<std::size_t>(current[c].y);
    EXPECT_EQ(current.size(), 256 + 4 * 374 + entries);
    // Headers and records alone come to 256 + 1496 = 1752 entries, or 14016 bytes at two 4-byte
    // floats each, before any list is added.
    EXPECT_GT(current.size() * sizeof(Vec2f), 4096u);
    // Every segment is listed at least once.
    EXPECT_GE(entries, 374u);
}

TEST(FeatureDesignJson, RoundTripsAndRefusesBadForms) {
    const FeatureDesign d{{{{0.1, 0.2}, {0.3, 0.4}}, {{0, 1}, {1, 0}, {0.5, 0.5}}}, FeatureStyle::echo};
    JsonOut out;
    d.write(out);
    // The style is stored as its number, and whole coordinates appear without a decimal point.
    EXPECT_EQ(out.result(), R"({"paths":[[[0.1,0.2],[0.3,0.4]],[[0,1],[1,0],[0.5,0.5]]],"style":1})");
    const auto parsed = nlohmann::json::parse(out.result());
    EXPECT_EQ(FeatureDesign::read(JsonIn(parsed)), d);
    // The texts are all well-formed JSON, so parse succeeds and the exception has to come from
    // read. They cover a missing member, a point with one number, a path holding bare numbers,
    // text coordinates, and a negative or fractional style.
    for (const char* bad : {R"({"paths":[]})", R"({"style":0})", R"({"paths":[[[0.1]]],"style":0})",
                            R"({"paths":[[0.1,0.2]],"style":0})", R"({"paths":[[["a","b"]]],"style":0})",
                            R"({"paths":[],"style":-1})", R"({"paths":[],"style":1.5})"}) {
        const auto j = nlohmann::json::parse(bad);
        EXPECT_THROW(FeatureDesign::read(JsonIn(j)), JsonReadError) << bad;
    }
}

} // namespace
} // namespace velmo
