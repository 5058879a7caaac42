// The lightning reader: files written by the HDF5 library read the values the library reads,
// hand-made bytes hit each refusal, and the byte ranges go through a loopback HTTP server.

#include "earth/GLMReader.h"

#include "earth/Hdf5Bytes.h"
#include "earth/Http.h"
#include "earth/Loopback.h"

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <zlib.h>

namespace velmo {
namespace {

using namespace test;
namespace fs = std::filesystem;
using GLMReader::Failure;

Bytes slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<float> floatsOf(const fs::path& path) {
    const Bytes b = slurp(path);
    std::vector<float> v(b.size() / 4);
    if (!v.empty()) std::memcpy(v.data(), b.data(), v.size() * 4);
    return v;
}

// The files the HDF5 library writes, made at build time by glm_fixtures.py.
class Fixtures : public ::testing::Test {
protected:
    static fs::path folder() { return VELMO_GLM_FIXTURES; }
};

// Runs the reader over a file in memory and gives its failure text, or "" when it read.
std::string failureOf(const Bytes& file) {
    Memory memory(file);
    try {
        GLMReader::flashes(memory.read());
    } catch (const Failure& failure) {
        return failure.description;
    }
    return "";
}

// ---- files of the HDF5 library

class LibraryFiles : public Fixtures, public ::testing::WithParamInterface<std::string> {};

TEST_P(LibraryFiles, ReadTheValuesTheLibraryReads) {
    const std::string name = GetParam();
    fs::path file = folder() / (name + ".h5");
    if (!fs::exists(file)) file = folder() / (name + ".nc");
    Memory memory(slurp(file));
    const auto flashes = GLMReader::flashes(memory.read());
    const auto lat = floatsOf(folder() / (name + ".lat")), lon = floatsOf(folder() / (name + ".lon"));
    ASSERT_EQ(flashes.lat.size(), lat.size());
    ASSERT_EQ(flashes.lon.size(), lon.size());
    for (std::size_t i = 0; i < lat.size(); ++i) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(flashes.lat[i]), std::bit_cast<std::uint32_t>(lat[i])) << i;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(flashes.lon[i]), std::bit_cast<std::uint32_t>(lon[i])) << i;
    }
    for (auto [offset, count] : memory.reads) {
        EXPECT_GE(offset, 0);
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 65536);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, LibraryFiles,
                         ::testing::Values("contiguous", "chunked", "gzip", "shuffle_gzip", "fletcher_last",
                                           "fletcher_first", "two_levels", "empty", "dense",
                                           "dense_indirect"));

TEST_F(Fixtures, RefusesWhatTheLibraryWritesOutsideTheSubset) {
    // A big-endian float32 would otherwise be copied as garbage.
    EXPECT_EQ(failureOf(slurp(folder() / "big_endian.h5")), "not float32");
    // The newest format indexes chunks without a version 1 B-tree.
    EXPECT_EQ(failureOf(slurp(folder() / "latest.h5")), "layout version 4");
}

TEST_F(Fixtures, CompactLinksTouchNoHeap) {
    Memory memory(slurp(folder() / "contiguous.h5"));
    const GLMReader::File file(memory.read());
    const auto links = file.linkNames({"flash_lat", "flash_lon"});
    EXPECT_EQ(links.size(), 2u);
    // The superblock and one speculative read of the root group's header.
    ASSERT_EQ(memory.reads.size(), 2u);
    EXPECT_EQ(memory.reads[1], (std::pair<std::int64_t, std::int64_t>{std::int64_t(file.root()), 4096}));
}

TEST_F(Fixtures, AMissingDatasetBesideCompactLinksIsNotFound) {
    // h5py's compact root group carries a Link Info message whose heap address is undefined.
    Bytes bytes = slurp(folder() / "contiguous.h5");
    const std::string name = "flash_lon";
    const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    at[6] = 'X';
    EXPECT_EQ(failureOf(bytes), "flash datasets not found");
}

// ---- hand-made files: one refusal each

// A file whose two flash links lead to one dataset made of `messages`.
Bytes withDataset(const std::vector<Message>& messages) {
    Hdf5Bytes f;
    const auto d = f.header(messages);
    f.rootLinks(d, d);
    return f.b;
}

std::vector<Message> contiguousOf(Hdf5Bytes& f, const std::vector<float>& v) {
    const auto data = f.floats(v);
    return {dataspace(v.size()), datatype(), contiguous(data, v.size() * 4)};
}

struct Refusal {
    const char* name;
    Bytes file;
    std::string message;
};

std::vector<Refusal> fileRefusals() {
    std::vector<Refusal> r;
    {
        Hdf5Bytes f;
        f.b[1] = 'X';
        r.push_back({"wrong signature", f.b, "not an HDF5 file"});
        r.push_back({"short superblock", Bytes(f.b.begin(), f.b.begin() + 40), "not an HDF5 file"});
    }
    r.push_back({"superblock version 0", Hdf5Bytes(0).b, "superblock version 0 not supported"});
    {
        Hdf5Bytes f;
        f.b[9] = 4;
        r.push_back({"4-byte offsets", f.b, "offset/length size not 8"});
    }
    {
        Hdf5Bytes f;
        f.root(f.bytes(Bytes(100, 0)));
        r.push_back({"no OHDR", f.b, "object header at 48 not v2"});
        Hdf5Bytes g;
        g.root(g.header({link("flash_lat", 1)}));
        g.b[48 + 4] = 1;
        r.push_back({"header version 1", g.b, "object header at 48 not v2"});
        Hdf5Bytes h;
        h.root(h.header({link("flash_lat", 1)}));
        h.b.resize(60);
        r.push_back({"truncated header", h.b, "object header at 48 not v2"});
    }
    {
        Hdf5Bytes f;
        f.root(f.header({link("flash_lat", 1)}, 0x02));
        f.patch(48 + 6, 65537, 4);
        r.push_back({"header chunk above 64 KiB", f.b, "invalid object header length"});
    }
    {
        // A continuation block that continues into itself.
        Hdf5Bytes f;
        const auto block = f.here();
        f.block({continuation(block, 4 + 4 + 16 + 4)});
        f.root(f.header({continuation(block, 4 + 4 + 16 + 4)}));
        r.push_back({"continuation loop", f.b, "invalid continuation chain"});
        Hdf5Bytes g;
        const auto text = g.bytes(Bytes(32, 'x'));
        g.root(g.header({continuation(text, 32)}));
        r.push_back({"continuation without OCHK", g.b, "bad continuation chunk"});
        // 65 distinct blocks, each continuing to the next.
        Hdf5Bytes h;
        const std::uint64_t size = 4 + 4 + 16 + 4, first = 48;
        for (std::uint64_t i = 0; i < 65; ++i)
            h.block({continuation(first + (i + 1) * size, size)});
        h.block({});
        h.root(h.header({continuation(first, size)}));
        r.push_back({"65 continuation blocks", h.b, "invalid continuation chain"});
    }
    {
        Hdf5Bytes f;
        f.root(f.header({link("flash_lat", 100)}));
        r.push_back({"one link, no link info", f.b, "no link info"});
        Hdf5Bytes g;
        g.root(g.header({Message{2, Bytes(9, 0)}}));
        r.push_back({"short link info", g.b, "no link info"});
        Hdf5Bytes h;
        const auto text = h.bytes(Bytes(146, 'x'));
        h.root(h.header({linkInfo(text)}));
        r.push_back({"heap without FRHP", h.b, "no fractal heap"});
    }
    // Fractal heap headers: (width, start, max direct, rows).
    const auto heap = [](std::uint64_t width, std::uint64_t start, std::uint64_t maxDirect,
                         std::uint64_t rows, const Bytes& rootBlock) {
        Hdf5Bytes f;
        const auto block = f.bytes(rootBlock);
        Bytes h;
        put(h, "FRHP");
        h.resize(146);
        const auto at = f.bytes(h);
        f.patch(at + 110, width, 2), f.patch(at + 112, start, 8), f.patch(at + 120, maxDirect, 8);
        f.patch(at + 128, 32, 2), f.patch(at + 132, block, 8), f.patch(at + 140, rows, 2);
        f.root(f.header({linkInfo(at)}));
        return f.b;
    };
    r.push_back({"heap width 0", heap(0, 512, 65536, 0, Bytes(512, 0)), "invalid heap geometry"});
    r.push_back(
        {"heap blocks above 16 MiB", heap(4, 512, 1 << 25, 0, Bytes(512, 0)), "invalid heap geometry"});
    r.push_back({"heap start above max", heap(4, 4096, 512, 0, Bytes(512, 0)), "invalid heap geometry"});
    r.push_back(
        {"indirect block without FHIB", heap(4, 512, 65536, 1, Bytes(512, 'x')), "bad indirect block"});
    r.push_back(
        {"names in no heap block", heap(4, 512, 65536, 0, Bytes(512, 'x')), "flash datasets not found"});
    return r;
}

std::vector<Refusal> datasetRefusals() {
    std::vector<Refusal> r;
    const auto ds = [](const std::vector<Message>& m) { return withDataset(m); };
    r.push_back({"no layout", ds({dataspace(4), datatype()}), "dataset messages missing"});
    r.push_back({"short dataspace", ds({Message{1, Bytes(11, 0)}, datatype(), contiguous(0)}),
                 "truncated dataset message"});
    r.push_back({"short datatype", ds({dataspace(4), Message{3, Bytes(7, 0)}, contiguous(0)}),
                 "truncated dataset message"});
    r.push_back({"short layout", ds({dataspace(4), datatype(), Message{8, Bytes(1, 3)}}),
                 "truncated dataset message"});
    r.push_back({"rank 2", ds({dataspace(4, 2, 2), datatype(), contiguous(0)}), "rank 2"});
    r.push_back({"rank 0", ds({dataspace(4, 2, 0), datatype(), contiguous(0)}), "rank 0"});
    {
        Message space = dataspace(4, 1);
        space.data.resize(12);
        r.push_back(
            {"dataspace v1 cut at 12", ds({space, datatype(), contiguous(0)}), "truncated dataspace"});
    }
    r.push_back({"integers", ds({dataspace(4), datatype(0, 4), contiguous(0)}), "not float32"});
    r.push_back({"doubles", ds({dataspace(4), datatype(1, 8), contiguous(0)}), "not float32"});
    r.push_back({"big-endian", ds({dataspace(4), datatype(1, 4, 0x21), contiguous(0)}), "not float32"});
    r.push_back({"1,000,001 values", ds({dataspace(1000001), datatype(), contiguous(0)}),
                 "invalid dataset length 1000001"});
    {
        Message layout = contiguous(0);
        layout.data[0] = 4;
        r.push_back({"layout version 4", ds({dataspace(4), datatype(), layout}), "layout version 4"});
        layout.data[0] = 3, layout.data[1] = 0;
        r.push_back(
            {"compact layout", ds({dataspace(4), datatype(), layout}), "layout class 0 not supported"});
        layout.data[1] = 1;
        layout.data.resize(9);
        r.push_back(
            {"short contiguous", ds({dataspace(4), datatype(), layout}), "truncated contiguous layout"});
        Message chunk = chunked(100, 4);
        chunk.data.resize(14);
        r.push_back({"short chunked", ds({dataspace(4), datatype(), chunk}), "truncated chunked layout"});
    }
    r.push_back(
        {"chunk rank 2", ds({dataspace(4), datatype(), chunked(100, 4, 3)}), "invalid chunk dimensions"});
    r.push_back({"chunk of 0", ds({dataspace(4), datatype(), chunked(100, 0)}), "invalid chunk dimensions"});
    r.push_back({"chunk above 1,000,000", ds({dataspace(4), datatype(), chunked(100, 1000001)}),
                 "invalid chunk dimensions"});
    r.push_back({"B-tree at 0", ds({dataspace(4), datatype(), chunked(0, 4)}), "invalid chunk address"});
    r.push_back({"B-tree undefined", ds({dataspace(4), datatype(), chunked(~std::uint64_t(0), 4)}),
                 "invalid chunk address"});
    // 16,385 contiguous values need one read above 64 KiB.
    r.push_back({"16,385 contiguous", ds({dataspace(16385), datatype(), contiguous(48)}), "invalid range"});

    // Chunk trees, with a 16-byte chunk of four floats.
    const auto tree = [](auto build) {
        Hdf5Bytes f;
        const auto chunk = f.floats({1, 2, 3, 4});
        const auto btree = build(f, chunk);
        const auto d = f.header({dataspace(8), datatype(), chunked(btree, 4), pipeline({1, 4})});
        f.rootLinks(d, d);
        return f.b;
    };
    r.push_back({"node without TREE",
                 tree([](Hdf5Bytes& f, std::uint64_t) { return f.bytes(Bytes(80, 'x')); }),
                 "bad chunk B-tree"});
    r.push_back({"group node", tree([](Hdf5Bytes& f, std::uint64_t c) {
                     const auto at = f.node(0, {{0, c, 16}});
                     f.b[at + 4] = 0;
                     return at;
                 }),
                 "bad chunk B-tree"});
    r.push_back({"child at its parent's level", tree([](Hdf5Bytes& f, std::uint64_t c) {
                     const auto leaf = f.node(1, {{0, c, 16}});
                     return f.node(1, {{0, leaf}});
                 }),
                 "invalid B-tree depth"});
    r.push_back({"root at level 8", tree([](Hdf5Bytes& f, std::uint64_t c) {
                     return f.node(8, {{0, c, 16}});
                 }),
                 "invalid B-tree depth"});
    r.push_back({"node claiming 1,000 entries", tree([](Hdf5Bytes& f, std::uint64_t c) {
                     const auto at = f.node(0, {{0, c, 16}, {4, c, 16}});
                     f.patch(at + 6, 1000, 2);
                     return at;
                 }),
                 "truncated B-tree"});
    r.push_back({"node visited twice", tree([](Hdf5Bytes& f, std::uint64_t c) {
                     const auto leaf = f.node(0, {{0, c, 16}});
                     return f.node(1, {{0, leaf}, {4, leaf}});
                 }),
                 "B-tree node visited twice"});
    r.push_back({"more chunks than the data holds", tree([](Hdf5Bytes& f, std::uint64_t c) {
                     return f.node(0, {{0, c, 16, 2}, {4, c, 16, 2}, {8, c, 16, 2}});
                 }),
                 "too many chunks"});
    r.push_back({"more nodes than the data needs", tree([](Hdf5Bytes& f, std::uint64_t c) {
                     // 13 empty leaves: two chunks need fewer than 2 · 2 + 8 nodes.
                     std::vector<Hdf5Bytes::Entry> leaves;
                     for (int i = 0; i < 13; ++i)
                         leaves.push_back({0, f.node(0, {})});
                     (void)c;
                     return f.node(1, leaves);
                 }),
                 "too many B-tree nodes"});
    r.push_back({"filter 4 needed", tree([](Hdf5Bytes& f, std::uint64_t c) {
                     return f.node(0, {{0, c, 16, 1}});
                 }),
                 "filter 4 not supported"});
    r.push_back({"Fletcher chunk of 3 bytes",
                 [] {
                     Hdf5Bytes f;
                     const auto chunk = f.bytes({1, 2, 3});
                     const auto btree = f.node(0, {{0, chunk, 3}});
                     f.rootLinks(f.header({dataspace(4), datatype(), chunked(btree, 4), pipeline({3})}),
                                 f.header({dataspace(4), datatype(), chunked(btree, 4), pipeline({3})}));
                     return f.b;
                 }(),
                 "truncated checksummed chunk"});
    r.push_back({"deflated chunk of 2 bytes",
                 [] {
                     Hdf5Bytes f;
                     const auto chunk = f.bytes({0x78, 0x9C});
                     const auto btree = f.node(0, {{0, chunk, 2}});
                     const auto d = f.header({dataspace(4), datatype(), chunked(btree, 4), pipeline({1})});
                     f.rootLinks(d, d);
                     return f.b;
                 }(),
                 "empty chunk"});
    r.push_back({"deflated chunk of garbage",
                 [] {
                     Hdf5Bytes f;
                     const auto chunk = f.bytes({0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF});
                     const auto btree = f.node(0, {{0, chunk, 6}});
                     const auto d = f.header({dataspace(4), datatype(), chunked(btree, 4), pipeline({1})});
                     f.rootLinks(d, d);
                     return f.b;
                 }(),
                 "inflate failed"});
    return r;
}

TEST(GLMReaderFile, RefusesEachStructureOutsideTheSubset) {
    for (const auto& [name, file, message] : fileRefusals())
        EXPECT_EQ(failureOf(file), message) << name;
}

TEST(GLMReaderDataset, RefusesEachDatasetOutsideTheSubset) {
    for (const auto& [name, file, message] : datasetRefusals())
        EXPECT_EQ(failureOf(file), message) << name;
}

// ---- hand-made files that read

GLMReader::Flashes read(const Bytes& file) {
    Memory memory(file);
    return GLMReader::flashes(memory.read());
}

bool isNaN(float f) {
    return std::bit_cast<std::uint32_t>(f) == 0x7FC00000;
}

Bytes deflated(const Bytes& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, raw.data(), uLong(raw.size())), Z_OK);
    out.resize(size);
    return out;
}

Bytes bytesOf(const std::vector<float>& v) {
    Bytes b(v.size() * 4);
    std::memcpy(b.data(), v.data(), b.size());
    return b;
}

TEST(GLMReaderDataset, ChunksFillTheirPlacesAndLeaveTheRestNaN) {
    Hdf5Bytes f;
    // Chunks of 4: the first, a partial last one at 8 (two of its four values inside), one past
    // the end; elements 4 to 7 are in no chunk.
    const auto a = f.floats({1, 2, 3, 4}), b = f.floats({9, 10, 11, 12}), c = f.floats({7, 7, 7, 7});
    const auto btree = f.node(0, {{0, a, 16}, {8, b, 16}, {12, c, 16}});
    const auto d = f.header({dataspace(10), datatype(), chunked(btree, 4)});
    f.rootLinks(d, d);
    const auto lat = read(f.b).lat;
    ASSERT_EQ(lat.size(), 10u);
    EXPECT_EQ(std::vector<float>(lat.begin(), lat.begin() + 4), (std::vector<float>{1, 2, 3, 4}));
    for (int i = 4; i < 8; ++i)
        EXPECT_TRUE(isNaN(lat[std::size_t(i)])) << i;
    EXPECT_EQ(lat[8], 9);
    EXPECT_EQ(lat[9], 10);
}

TEST(GLMReaderDataset, FilterMasksAndUnknownFilters) {
    Hdf5Bytes f;
    // Pipeline shuffle, deflate, filter 4: the chunk masks filter 4 (bit 2) and deflate (bit 1).
    const std::vector<float> v{1.5f, -2.25f, 3.0f, 1e6f};
    const Bytes raw = bytesOf(v);
    Bytes shuffled(16);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            shuffled[std::size_t(i * 4 + j)] = raw[std::size_t(j * 4 + i)];
    const auto plain = f.bytes(shuffled);
    const auto packed = f.bytes(deflated(shuffled));
    const auto skipAll = f.node(0, {{0, plain, 16, 0b110}});
    const auto inflateToo = f.node(0, {{0, packed, std::uint64_t(deflated(shuffled).size()), 0b100}});
    f.rootLinks(f.header({dataspace(4), datatype(), chunked(skipAll, 4), pipeline({2, 1, 4})}),
                f.header({dataspace(4), datatype(), chunked(inflateToo, 4), pipeline({2, 1, 4})}));
    const auto flashes = read(f.b);
    EXPECT_EQ(flashes.lat, v);
    EXPECT_EQ(flashes.lon, v);
}

TEST(GLMReaderDataset, EdgesOfLength) {
    Hdf5Bytes f;
    // Length 0 is empty whatever the layout says.
    Message compact = contiguous(0);
    compact.data[1] = 0;
    const auto empty = f.header({dataspace(0), datatype(), compact});
    // A Fletcher-32 chunk of exactly its checksum copies nothing.
    const auto sum = f.bytes({1, 2, 3, 4});
    const auto btree = f.node(0, {{0, sum, 4}});
    const auto checksummed = f.header({dataspace(2), datatype(), chunked(btree, 2), pipeline({3})});
    f.rootLinks(empty, checksummed);
    const auto flashes = read(f.b);
    EXPECT_TRUE(flashes.lat.empty());
    ASSERT_EQ(flashes.lon.size(), 2u);
    EXPECT_TRUE(isNaN(flashes.lon[0]) && isNaN(flashes.lon[1]));

    // 1,000,000 values are allowed: the reader gets as far as the data read.
    EXPECT_EQ(failureOf(withDataset({dataspace(1000000), datatype(), contiguous(48)})), "invalid range");
}

TEST(GLMReaderFile, HeaderReadsAndContinuations) {
    Hdf5Bytes f;
    const auto data = f.floats({4, 5, 6});
    // The dataset header: Dataspace in chunk 0, after 5,000 bytes of padding; the rest in a
    // continuation block written before it.
    const auto block = f.block({datatype(), contiguous(data, 12)});
    const std::uint64_t blockSize = f.here() - block;
    const auto d = f.header({dataspace(3), continuation(block, blockSize)}, 0x01, 5000);
    f.rootLinks(d, d);
    Memory memory(f.b);
    const GLMReader::File file(memory.read());
    memory.reads.clear();
    EXPECT_EQ(file.floats(std::int64_t(d)), (std::vector<float>{4, 5, 6}));
    ASSERT_EQ(memory.reads.size(), 4u);
    const std::int64_t chunk0 = (4 + 12) + (4 + 16) + 5000;
    EXPECT_EQ(memory.reads[0], (std::pair<std::int64_t, std::int64_t>(std::int64_t(d), 4096)));
    EXPECT_EQ(memory.reads[1], (std::pair<std::int64_t, std::int64_t>(std::int64_t(d), 8 + chunk0 + 4)));
    EXPECT_EQ(memory.reads[2], (std::pair<std::int64_t, std::int64_t>(std::int64_t(block), blockSize)));
    EXPECT_EQ(memory.reads[3], (std::pair<std::int64_t, std::int64_t>(std::int64_t(data), 12)));
}

TEST(GLMReaderFile, HeapSearchSkipsImpossibleAddresses) {
    // A direct root block holding "flash_lat" first with address 0, then 2^40, then a real one.
    Hdf5Bytes f;
    const auto d = f.header(contiguousOf(f, {8, 9}));
    Bytes block;
    put(block, "FHDB");
    for (std::uint64_t address : {std::uint64_t(0), std::uint64_t(1) << 40, d}) {
        block.push_back(9), put(block, "flash_lat"), put(block, address, 8);
        block.push_back(9), put(block, "flash_lon"), put(block, address, 8);
    }
    block.resize(512);
    const auto at = f.bytes(block);
    Bytes h;
    put(h, "FRHP");
    h.resize(146);
    const auto heap = f.bytes(h);
    f.patch(heap + 110, 4, 2), f.patch(heap + 112, 512, 8), f.patch(heap + 120, 65536, 8);
    f.patch(heap + 128, 32, 2), f.patch(heap + 132, at, 8), f.patch(heap + 140, 0, 2);
    f.root(f.header({linkInfo(heap)}));
    const auto flashes = read(f.b);
    EXPECT_EQ(flashes.lat, (std::vector<float>{8, 9}));
    EXPECT_EQ(flashes.lon, (std::vector<float>{8, 9}));
}

// ---- the pieces

TEST(GLMReaderPieces, FieldsFiltersAndBuffers) {
    const Bytes b{1, 2, 3, 4, 5, 6, 7, 8, 0xFF};
    EXPECT_EQ(GLMReader::uint(b, 0, 2), 0x0201);
    EXPECT_EQ(GLMReader::uint(b, 7, 2), 0xFF08);
    EXPECT_EQ(GLMReader::uint(b, 8, 2), 0); // past the end
    EXPECT_EQ(GLMReader::uint(b, -1, 1), 0);
    EXPECT_EQ(GLMReader::uint(b, 0, 0), 0);
    EXPECT_EQ(GLMReader::uint(Bytes(8, 0xFF), 0, 8), std::numeric_limits<std::int64_t>::max());

    // Version 1 descriptions carry names padded to 8 and pad odd parameter counts.
    Bytes v1{1, 3, 0, 0, 0, 0, 0, 0};
    put(v1, 2, 2), put(v1, 8, 2), put(v1, 0, 2), put(v1, 1, 2), put(v1, "shuffle"), v1.push_back(0);
    put(v1, 4, 4), put(v1, 0, 4);
    put(v1, 1, 2), put(v1, 0, 2), put(v1, 0, 2), put(v1, 1, 2), put(v1, 6, 4), put(v1, 0, 4);
    put(v1, 3, 2), put(v1, 0, 2), put(v1, 0, 2), put(v1, 0, 2);
    EXPECT_EQ(GLMReader::filterIDs(v1), (std::vector<int>{2, 1, 3}));
    // Version 2 names only filters of 256 and more.
    Bytes v2{2, 3};
    put(v2, 300, 2), put(v2, 3, 2), put(v2, 0, 2), put(v2, 2, 2), put(v2, "abc"), put(v2, 0, 8);
    put(v2, 1, 2), put(v2, 0, 2), put(v2, 1, 2), put(v2, 6, 4);
    put(v2, 3, 2), put(v2, 0, 2), put(v2, 0, 2);
    EXPECT_EQ(GLMReader::filterIDs(v2), (std::vector<int>{300, 1, 3}));
    EXPECT_TRUE(GLMReader::filterIDs(Bytes{2}).empty());
    EXPECT_TRUE(GLMReader::filterIDs(Bytes{2, 0}).empty());

    EXPECT_EQ(GLMReader::unshuffle(Bytes{1, 4, 2, 5, 3, 6}, 3), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(GLMReader::unshuffle(Bytes{1, 3, 2, 4, 9}, 2), (Bytes{1, 2, 3, 4, 9}));
    EXPECT_EQ(GLMReader::unshuffle(Bytes{1, 2, 3}, 4), (Bytes{1, 2, 3}));

    std::vector<float> result(3, 0.0f);
    GLMReader::copyFloats(bytesOf({1, 2, 3, 4}), result, 1);
    EXPECT_EQ(result, (std::vector<float>{0, 1, 2}));
    GLMReader::copyFloats(bytesOf({5}), result, 3);
    GLMReader::copyFloats(bytesOf({5}), result, -1);
    EXPECT_EQ(result, (std::vector<float>{0, 1, 2}));

    const Bytes raw = bytesOf({1, 2, 3, 4});
    EXPECT_EQ(GLMReader::inflate(deflated(raw), 16), raw);
    EXPECT_EQ(GLMReader::inflate(deflated(raw), 8), Bytes(raw.begin(), raw.begin() + 8));
    EXPECT_THROW(GLMReader::inflate(deflated(raw), 0), Failure);

    // A link's name must be UTF-8 and its address must fit.
    EXPECT_EQ(GLMReader::linkMessage(link("flash_lat", 77).data),
              (std::pair<std::string, std::int64_t>{"flash_lat", 77}));
    EXPECT_FALSE(GLMReader::linkMessage(link("\xC3(", 77).data));
    Bytes cut = link("flash_lat", 77).data;
    cut.pop_back();
    EXPECT_FALSE(GLMReader::linkMessage(cut));
    Bytes soft{1, 0x08, 1, 3};
    put(soft, "abc"), put(soft, 0, 8);
    EXPECT_FALSE(GLMReader::linkMessage(soft));
}

// ---- byte ranges over HTTP

class Ranges : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 100000; ++i)
            file.push_back(char(i * 7));
        server.serveRanges("/file", file, [this](const httplib::Request& req) {
            ++requests;
            lastRange = req.get_header_value("Range");
            lastEncoding = req.get_header_value("Accept-Encoding");
        });
        server.server().Get("/whole", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(file, "application/octet-stream");
        });
        server.server().Get("/elsewhere", [](const httplib::Request&, httplib::Response& res) {
            res.status = 206;
            res.set_header("Content-Range", "bytes 5-9/100");
            res.set_content("abcde", "application/octet-stream");
        });
        server.server().Get("/more", [](const httplib::Request&, httplib::Response& res) {
            res.status = 206;
            res.set_header("Content-Range", "bytes 0-19/100");
            res.set_content(std::string(20, 'x'), "application/octet-stream");
        });
        server.server().Get("/short", [](const httplib::Request&, httplib::Response& res) {
            res.status = 206;
            res.set_header("Content-Range", "bytes 0-9/100");
            res.set_content_provider(10, "application/octet-stream",
                                     [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         sink.write("abc", 3);
                                         return false;
                                     });
        });
        server.server().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            server.stall(std::chrono::milliseconds(10000));
            res.status = 206;
            res.set_header("Content-Range", "bytes 0-9/100");
            res.set_content(std::string(10, 'x'), "application/octet-stream");
        });
        server.start();
    }

    std::string file;
    Loopback server;
    std::atomic<int> requests{0};
    std::string lastRange, lastEncoding;
};

TEST_F(Ranges, ReadsRangesAndCountsTheirBytes) {
    GLMReader::HTTPRange range(server.base() + "/file");
    EXPECT_EQ(range.read(10, 5), Bytes(file.begin() + 10, file.begin() + 15));
    EXPECT_EQ(lastRange, "bytes=10-14");
    EXPECT_EQ(lastEncoding, "identity");
    EXPECT_EQ(range.read(0, 65536).size(), 65536u);
    // A range across the end of the file answers the remainder.
    EXPECT_EQ(range.read(99990, 100), Bytes(file.begin() + 99990, file.end()));
    EXPECT_EQ(range.bytes(), 5 + 65536 + 10);
}

TEST_F(Ranges, RefusesOutOfBoundsRangesWithoutAsking) {
    GLMReader::HTTPRange range(server.base() + "/file");
    for (auto [offset, count] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {0, 65537}, {0, 0}, {std::int64_t(1) << 40, 1}, {-1, 1}}) {
        try {
            range.read(offset, count);
            ADD_FAILURE() << offset << " " << count;
        } catch (const Failure& f) {
            EXPECT_EQ(f.description, "invalid range");
        }
    }
    EXPECT_EQ(requests, 0);
}

TEST_F(Ranges, RefusesWrongAnswers) {
    const auto failure = [&](const std::string& path, std::int64_t offset, std::int64_t count) {
        GLMReader::HTTPRange range(server.base() + path);
        try {
            range.read(offset, count);
        } catch (const Failure& f) {
            EXPECT_EQ(range.bytes(), 0);
            return f.description;
        }
        return std::string();
    };
    EXPECT_EQ(failure("/whole", 0, 10), "invalid range response");    // 200 with the whole file
    EXPECT_EQ(failure("/elsewhere", 0, 5), "invalid range response"); // another start
    EXPECT_EQ(failure("/more", 0, 10), "invalid range response");     // more than asked
    EXPECT_EQ(failure("/missing", 0, 10), "invalid range response");  // 404
    EXPECT_EQ(failure("/short", 0, 10), "incomplete range");
}

TEST_F(Ranges, AStallEndsAtTheIdleTimeOutAndTheFileDeadline) {
    const auto timed = [&](GLMReader::HTTPRange& range) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_ANY_THROW(range.read(0, 10));
        return std::chrono::steady_clock::now() - start;
    };
    GLMReader::HTTPRange idle(server.base() + "/stall", std::chrono::seconds(60), std::chrono::seconds(1));
    EXPECT_LT(timed(idle), std::chrono::milliseconds(5000));
    GLMReader::HTTPRange deadline(server.base() + "/stall", std::chrono::seconds(1));
    try {
        deadline.read(0, 10);
        ADD_FAILURE();
    } catch (const Failure& f) {
        EXPECT_EQ(f.description, "file deadline passed");
    }
    // Later reads of the same file fail at once.
    EXPECT_LT(timed(deadline), std::chrono::milliseconds(100));
}

TEST_F(Ranges, CancellationEndsAStalledRead) {
    GLMReader::HTTPRange range(server.base() + "/stall");
    std::stop_source stop;
    std::jthread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(range.read(0, 10, stop.get_token()), Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));
    EXPECT_THROW(range.read(0, 10, stop.get_token()), Cancelled);
}

TEST_F(Fixtures, FlashesOverHttpReadOnlyWhatLeadsToThem) {
    const Bytes bytes = slurp(folder() / "fletcher_first.nc");
    const std::string file(bytes.begin(), bytes.end());
    Loopback server;
    std::atomic<int> requests{0};
    server.serveRanges("/OR_GLM.nc", file, [&](const httplib::Request&) { ++requests; });
    server.start();
    GLMReader::HTTPRange range(server.base() + "/OR_GLM.nc");
    const auto flashes =
        GLMReader::flashes([&](std::int64_t offset, std::int64_t count, std::stop_token stop) {
            return range.read(offset, count, stop);
        });
    EXPECT_EQ(flashes.lat, floatsOf(folder() / "fletcher_first.lat"));
    EXPECT_EQ(flashes.lon, floatsOf(folder() / "fletcher_first.lon"));
    // The superblock, the root group's header and its continuation block, then per dataset its
    // header and continuation block, its B-tree node of three entries (read twice: speculatively,
    // then whole) and its three chunks.
    EXPECT_EQ(requests, 1 + 2 + 2 * (2 + 2 + 3));
    Memory memory(bytes);
    GLMReader::flashes(memory.read());
    EXPECT_EQ(range.bytes(), memory.fetched());
}

} // namespace
} // namespace velmo
