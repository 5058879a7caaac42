#pragma once
// A reader of the small part of HDF5 that satellite lightning files use: it finds the datasets
// "flash_lat" and "flash_lon" in the root group and reads them as float32 arrays, fetching only
// the structures that lead there through byte-range reads of at most 64 KiB. Anything outside
// that subset is refused with a one-line Failure.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace velmo::GLMReader {

using Bytes = std::vector<std::uint8_t>;

// The reader's refusal; `description` is the whole message.
struct Failure : std::exception {
    explicit Failure(std::string text) : description(std::move(text)) {}
    const char* what() const noexcept override { return description.c_str(); }
    std::string description;
};

// Reads `count` bytes at `offset` of the file (fewer where the file ends first). Throws Failure,
// Cancelled (earth/Http.h) or a transport error. Called from several threads at once.
using Read = std::function<Bytes(std::int64_t offset, std::int64_t count, std::stop_token stop)>;

// The unsigned little-endian field of `bytes` bytes (1 to 8) at `at`: 0 when it lies outside the
// buffer, the largest int64 for values of 2^63 and more.
std::int64_t uint(std::span<const std::uint8_t> buffer, std::int64_t at, int bytes);

// Byte ranges of one remote file over HTTP: each read is one GET with a Range header answered by
// 206 and the matching Content-Range. The whole file must be read before `deadline` runs out.
class HTTPRange {
public:
    static constexpr std::int64_t maxCount = 65536;
    static constexpr std::int64_t maxOffset = std::int64_t(1) << 40;

    explicit HTTPRange(std::string url, std::chrono::seconds deadline = std::chrono::seconds(60),
                       std::chrono::seconds idle = std::chrono::seconds(20));

    Bytes read(std::int64_t offset, std::int64_t count, std::stop_token stop = {});
    // Body bytes received so far.
    std::int64_t bytes() const;
    const std::string& url() const { return url_; }

private:
    std::string url_;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::seconds idle_;
    mutable std::mutex lock_;
    std::int64_t bytes_ = 0;
};

// One object header message: its type and body.
struct Message {
    std::uint8_t type = 0;
    Bytes data;
};

// A hard link's name and target address, or nothing for any other Link message body.
std::optional<std::pair<std::string, std::int64_t>> linkMessage(std::span<const std::uint8_t> body);

// The filter identifiers of a Filter Pipeline message body, in pipeline order.
std::vector<int> filterIDs(std::span<const std::uint8_t> body);

// Copies whole 4-byte values of `buffer` into `result` from `start`; nothing outside it.
void copyFloats(std::span<const std::uint8_t> buffer, std::vector<float>& result, std::int64_t start);

// A zlib-wrapped deflate chunk decoded into at most `capacity` bytes.
Bytes inflate(std::span<const std::uint8_t> chunk, std::int64_t capacity);

// Undoes the byte shuffle of elements of `elementSize` bytes; trailing bytes stay in place.
Bytes unshuffle(std::span<const std::uint8_t> buffer, int elementSize);

// One open file: the superblock has been checked and the root group located.
class File {
public:
    struct Chunk {
        std::int64_t offset = 0; // first element
        std::int64_t addr = 0;
        std::int64_t size = 0;  // stored (filtered) bytes
        std::uint32_t mask = 0; // bit i: filter i skipped
        bool operator==(const Chunk&) const = default;
    };

    // Reads and checks the superblock. `stop` cancels every read of this file.
    explicit File(Read read, std::stop_token stop = {});

    std::int64_t root() const { return root_; }

    std::vector<Message> messages(std::int64_t address) const;
    // The root group's links among `wanted`, name to object header address.
    std::map<std::string, std::int64_t> linkNames(const std::vector<std::string>& wanted) const;
    // The values of a one-dimensional float32 dataset.
    std::vector<float> floats(std::int64_t address) const;
    // The chunks under a version 1 B-tree node, in key order. `budget` counts down the nodes
    // and chunk records the dataset may still have.
    struct Budget {
        std::int64_t nodes = 0;
        std::int64_t chunks = 0;
        std::vector<std::int64_t> visited;
    };
    std::vector<Chunk> chunks(std::int64_t btree, int dims, int parentLevel, Budget& budget) const;

    // The same file read under another stop token.
    File withStop(std::stop_token stop) const;

private:
    File(Read read, std::int64_t root, std::stop_token stop);
    Bytes fetch(std::int64_t offset, std::int64_t count) const;
    void walk(const Bytes& buffer, std::int64_t from, std::int64_t headerEnd, std::int64_t bodyEnd,
              int headerSize, std::vector<Message>& out,
              std::vector<std::pair<std::int64_t, std::int64_t>>& queue) const;
    void collectChunks(std::int64_t btree, int dims, int parentLevel, Budget& budget,
                       std::vector<Chunk>& out) const;

    Read read_;
    std::int64_t root_ = 0;
    std::stop_token stop_;
};

struct Flashes {
    std::vector<float> lat;
    std::vector<float> lon;
};

// The flash latitudes and longitudes of a lightning file, read concurrently. Throws as the
// reads do; any failure abandons the whole file.
Flashes flashes(const Read& read, std::stop_token stop = {});

} // namespace velmo::GLMReader
