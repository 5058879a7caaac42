/*
 * Turns byte-range reads of an HDF5 file into two float arrays. flashes() opens a File, which
 * checks the superblock and keeps the root group's address, then gets the two dataset addresses
 * from linkNames() and runs floats() on both at once. floats() parses an object header through
 * messages(), then either copies one contiguous block or walks the chunk B-tree and undoes the
 * filters chunk by chunk. A File gets its bytes through fetch(), which tests the stop token and
 * the range first, and its methods leave it unchanged, so they can run in parallel. Refusals leave
 * as exceptions through fail().
 */
#include "earth/GLMReader.h"

#include "earth/Http.h"
#include "earth/Utf8.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <future>
#include <limits>
#include <string_view>
#include <zlib.h>

namespace velmo::GLMReader {

namespace {

// A header that fits in this first read costs one request; messages() fetches again only when
// chunk 0 is longer.
constexpr std::int64_t speculativeHeader = 4096;
constexpr std::int64_t maxHeaderChunk = 65536;
constexpr int maxContinuations = 64;
// Larger values are taken as "no block here", which includes the all-ones undefined address once
// uint() has saturated it.
constexpr std::int64_t lastAddress = (std::int64_t(1) << 62) - 2;
// HDF5 marks an undefined address with all bits set, and uint() turns that into the largest int64,
// so this is the value to compare with.
constexpr std::int64_t undefinedAddress = std::numeric_limits<std::int64_t>::max();
// Bounds what a length field can make floats() allocate: a million elements are 4 MB.
constexpr std::int64_t maxElements = 1000000;

[[noreturn]] void fail(std::string text) {
    throw Failure(std::move(text));
}

bool startsWith(std::span<const std::uint8_t> b, std::string_view tag) {
    return b.size() >= tag.size() && std::memcmp(b.data(), tag.data(), tag.size()) == 0;
}

// A count of zero is refused too, so a zero length taken from the file fails here. With offsets
// below 2^40 and counts of at most 65536, offset + count can't overflow.
void checkRange(std::int64_t offset, std::int64_t count) {
    if (offset < 0 || offset >= HTTPRange::maxOffset || count < 1 || count > HTTPRange::maxCount)
        fail("invalid range");
}

// The byte positions of a v2 object header's size-of-chunk-0 field.
struct HeaderPrefix {
    int flags = 0;
    std::int64_t sizeAt = 0;
    int sizeBytes = 0;
};

// Reads b[5], so the caller must have checked the length. The low two flag bits give the width of
// the size field (1, 2, 4 or 8 bytes), and two optional fields push it back. With flags 0x21 the
// width is 2 and the position 6 + 16 = 22, so the messages start at 24.
HeaderPrefix prefixOf(std::span<const std::uint8_t> b) {
    HeaderPrefix p;
    p.flags = b[5];
    p.sizeBytes = 1 << (p.flags & 3);
    p.sizeAt = 6 + ((p.flags & 0x20) ? 16 : 0) + ((p.flags & 0x10) ? 4 : 0);
    return p;
}

// The pointer goes into the caller's vector, so that vector must outlive it unchanged. Null means
// no message of this type.
const Message* first(const std::vector<Message>& messages, std::uint8_t type) {
    for (const auto& m : messages)
        if (m.type == type) return &m;
    return nullptr;
}

} // namespace

std::int64_t uint(std::span<const std::uint8_t> buffer, std::int64_t at, int bytes) {
    // Comparing with size - bytes rather than adding to `at` keeps a huge position from
    // overflowing.
    if (at < 0 || bytes <= 0 || bytes > 8 || at > std::int64_t(buffer.size()) - bytes) return 0;
    std::uint64_t v = 0;
    // Goes from the last byte to the first: the bytes 34 12 give 0x12, then 0x1234.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | buffer[std::size_t(at + i)];
    return v > std::uint64_t(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : std::int64_t(v);
}

// ---- byte ranges

HTTPRange::HTTPRange(std::string url, std::chrono::seconds deadline, std::chrono::seconds idle)
    : url_(std::move(url)), deadline_(std::chrono::steady_clock::now() + deadline), idle_(idle) {}

std::int64_t HTTPRange::bytes() const {
    std::lock_guard guard(lock_);
    return bytes_;
}

// Sends one GET and takes the body only if the headers and the length agree with the request. The
// accept callback leaves the promised length in `expected`, which the received body is then
// measured against.
Bytes HTTPRange::read(std::int64_t offset, std::int64_t count, std::stop_token stop) {
    if (stop.stop_requested()) throw Cancelled();
    checkRange(offset, count);
    if (std::chrono::steady_clock::now() >= deadline_) fail("file deadline passed");

    // The trailing dash matters: without it, a reply starting at 100 would match a request for
    // offset 10.
    const std::string start = "bytes " + std::to_string(offset) + "-";
    HttpRequest request;
    request.url = url_;
    // The end of an HTTP range is inclusive, so 48 bytes from 0 are "0-47". The identity encoding
    // keeps the received bytes the same as the file's.
    request.headers = {"Range: bytes=" + std::to_string(offset) + "-" + std::to_string(offset + count - 1),
                       "Accept-Encoding: identity"};
    request.idle = idle_;
    request.deadline = deadline_;
    request.redirects = "https";
    request.stop = stop;
    std::int64_t expected = 0;
    request.accept = [&](long status, const HttpRequest::Headers& headers) -> std::optional<std::size_t> {
        const auto range = headers.find("content-range");
        const auto length = headers.find("content-length");
        if (status != 206 || range == headers.end() || !range->second.starts_with(start) ||
            length == headers.end())
            return std::nullopt;
        const std::string& text = length->second;
        // Six digits are enough for 65536, and digits alone at this length can't make stoll throw.
        if (text.empty() || text.size() > 6 ||
            !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        expected = std::stoll(text);
        // Fewer bytes than asked are fine, since the range may run past the end of the file; more
        // are not.
        if (expected < 1 || expected > count) return std::nullopt;
        return std::size_t(expected);
    };

    HttpResponse response;
    try {
        response = httpGet(request);
    } catch (const HttpError&) {
        // The transfer's time-out is the deadline itself; its timer may fire a little early.
        if (std::chrono::steady_clock::now() + std::chrono::milliseconds(100) >= deadline_)
            fail("file deadline passed");
        throw;
    }
    if (response.refused || response.status != 206) fail("invalid range response");
    if (response.overflow || response.truncated || std::int64_t(response.body.size()) != expected)
        fail("incomplete range");
    {
        // Reads may run on several threads, so the shared counter changes under the lock. Only
        // complete bodies are counted.
        std::lock_guard guard(lock_);
        bytes_ += std::int64_t(response.body.size());
    }
    return std::move(response.body);
}

// ---- file structure

File::File(Read read, std::stop_token stop) : read_(std::move(read)), stop_(std::move(stop)) {
    static constexpr std::uint8_t signature[8] = {0x89, 0x48, 0x44, 0x46, 0x0D, 0x0A, 0x1A, 0x0A};
    // With 8-byte addresses this superblock is 48 bytes long: the root address at 36 to 43, then a
    // 4-byte checksum.
    const Bytes b = fetch(0, 48);
    if (b.size() < 48 || std::memcmp(b.data(), signature, 8) != 0) fail("not an HDF5 file");
    if (b[8] != 2 && b[8] != 3) fail("superblock version " + std::to_string(b[8]) + " not supported");
    // The rest of the reader takes addresses and lengths as 8-byte fields, so other widths would
    // shift every position after them.
    if (b[9] != 8 || b[10] != 8) fail("offset/length size not 8");
    root_ = uint(b, 36, 8);
}

File::File(Read read, std::int64_t root, std::stop_token stop)
    : read_(std::move(read)), root_(root), stop_(std::move(stop)) {}

// Uses the private constructor, so the superblock isn't read again.
File File::withStop(std::stop_token stop) const {
    return File(read_, root_, std::move(stop));
}

// The result may be shorter than `count` at the end of the file, so callers check its size or read
// it through uint(), which gives 0 outside the buffer.
Bytes File::fetch(std::int64_t offset, std::int64_t count) const {
    if (stop_.stop_requested()) throw Cancelled();
    checkRange(offset, count);
    return read_(offset, count, stop_);
}

// Appends the messages found from `p` on, where `h` is the length of each message header. A header
// must end by headerEnd and its body by bodyEnd; the first that doesn't ends the walk without an
// error. With p = 8, h = 4 and a size of 10, the body is bytes 12 to 21 and the next header starts
// at 22.
void File::walk(const Bytes& b, std::int64_t p, std::int64_t headerEnd, std::int64_t bodyEnd, int h,
                std::vector<Message>& out, std::vector<std::pair<std::int64_t, std::int64_t>>& queue) const {
    const auto length = std::int64_t(b.size());
    // The declared ends may lie beyond the bytes received; clamping them keeps the indexing below
    // inside the buffer.
    headerEnd = std::min(headerEnd, length);
    bodyEnd = std::min(bodyEnd, length);
    while (p + h <= headerEnd) {
        const auto type = b[std::size_t(p)];
        const std::int64_t size = uint(b, p + 1, 2);
        const std::int64_t from = p + h, to = from + size;
        if (to > bodyEnd) break;
        Message m{type, Bytes(b.begin() + from, b.begin() + to)};
        // Type 16 points to a further block by address and length. It is only queued here, so that
        // messages() can limit how many are followed.
        if (type == 16 && size >= 16) queue.emplace_back(uint(m.data, 0, 8), uint(m.data, 8, 8));
        out.push_back(std::move(m));
        p = to;
    }
}

// Returns the messages of chunk 0 followed by those of the continuation blocks, in the order the
// blocks were queued.
std::vector<Message> File::messages(std::int64_t a) const {
    Bytes b = fetch(a, speculativeHeader);
    if (b.size() < 16 || !startsWith(b, "OHDR") || b[4] != 2)
        fail("object header at " + std::to_string(a) + " not v2");
    const HeaderPrefix prefix = prefixOf(b);
    const std::int64_t chunk0 = uint(b, prefix.sizeAt, prefix.sizeBytes);
    if (chunk0 > maxHeaderChunk) fail("invalid object header length");
    const std::int64_t start = prefix.sizeAt + prefix.sizeBytes, end = start + chunk0;
    // The extra 4 bytes hold the checksum after the messages.
    if (std::int64_t(b.size()) < end) b = fetch(a, end + 4);
    // Flag bit 2 means creation order is tracked, which adds 2 bytes to each message header.
    const int h = (prefix.flags & 0x04) ? 6 : 4;

    std::vector<Message> out;
    std::vector<std::pair<std::int64_t, std::int64_t>> queue;
    walk(b, start, end, std::int64_t(b.size()), h, out, queue);

    std::vector<std::int64_t> visited;
    // walk() appends to the queue during this loop. That is why it goes by index and copies the
    // pair: a reference or iterator could dangle when the vector grows.
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const auto [offset, length] = queue[next];
        // A block that points back to an earlier one would otherwise keep the loop going for ever.
        if (visited.size() >= maxContinuations ||
            std::find(visited.begin(), visited.end(), offset) != visited.end())
            fail("invalid continuation chain");
        visited.push_back(offset);
        const Bytes block = fetch(offset, length);
        if (!startsWith(block, "OCHK")) fail("bad continuation chunk");
        // The 4-byte signature and the 4-byte checksum frame the messages: in a block of 100
        // bytes, headers lie between 4 and 96.
        walk(block, 4, length - 4, length, h, out, queue);
    }
    return out;
}

// Accepts version 1 hard links only. With flags 0 and the name "flash_lat", the length byte is at
// 2, the name at 3 to 11 and the address at 12 to 19, 20 bytes in all.
std::optional<std::pair<std::string, std::int64_t>> linkMessage(std::span<const std::uint8_t> body) {
    if (body.size() < 4 || body[0] != 1) return std::nullopt;
    const int flags = body[1];
    int type = 0;
    std::int64_t p = 2;
    if (flags & 0x08) {
        type = body[2];
        p = 3;
    }
    // The optional fields come in a fixed order, type, creation order, character set, and each one
    // present moves the name length along.
    if (flags & 0x04) p += 8;
    if (flags & 0x10) p += 1;
    const int lengthBytes = 1 << (flags & 3);
    const std::int64_t nameLength = uint(body, p, lengthBytes);
    const std::int64_t nameStart = p + lengthBytes;
    const auto size = std::int64_t(body.size());
    // nameLength is tested alone first, because a saturated length would overflow the sum. A
    // cut-off length field reads as 0, but then nameStart is already past the end and the body is
    // refused.
    if (type != 0 || nameLength > size || nameStart + nameLength + 8 > size) return std::nullopt;
    const auto name = body.subspan(std::size_t(nameStart), std::size_t(nameLength));
    if (!validUtf8(name)) return std::nullopt;
    return std::pair{std::string(name.begin(), name.end()), uint(body, nameStart + nameLength, 8)};
}

// Looks first at link messages in the root header, then, if names are still missing, in the
// fractal heap where large groups keep their links. Names not found are left out of the map, so
// the caller must check. `wanted` must hold no duplicates, since completeness is judged by
// comparing counts.
std::map<std::string, std::int64_t> File::linkNames(const std::vector<std::string>& wanted) const {
    const auto all = messages(root_);
    std::map<std::string, std::int64_t> found;
    const auto complete = [&] { return found.size() == wanted.size(); };
    for (const auto& m : all) {
        if (m.type != 6) continue;
        if (auto link = linkMessage(m.data);
            link && std::find(wanted.begin(), wanted.end(), link->first) != wanted.end())
            found[link->first] = link->second;
    }
    if (complete()) return found;

    const Message* info = first(all, 2);
    if (!info || info->data.size() < 10) fail("no link info");
    // With flag bit 0 set, an 8-byte creation index sits before the heap address and moves it from
    // 2 to 10.
    const std::int64_t heap = uint(info->data, (info->data[1] & 0x01) ? 10 : 2, 8);
    // Compact groups keep a Link Info message too, with no heap behind it.
    if (heap == undefinedAddress) return found;

    const Bytes header = fetch(heap, 146);
    if (header.size() < 142 || !startsWith(header, "FRHP")) fail("no fractal heap");
    const std::int64_t width = uint(header, 110, 2), startSize = uint(header, 112, 8),
                       maxDirect = uint(header, 120, 8), heapBits = uint(header, 128, 2),
                       rootBlock = uint(header, 132, 8), rows = uint(header, 140, 2);
    // Keeps the row arithmetic below meaningful: startSize is at least 1 for the logarithm, and
    // maxDirect is no smaller, so the row count is at least 2 before it is capped by `rows`.
    if (startSize < 1 || maxDirect < startSize || maxDirect > 16777216 || width < 1 || width > 256)
        fail("invalid heap geometry");

    std::vector<std::pair<std::int64_t, std::int64_t>> blocks;
    if (rows == 0) {
        // With no rows, the root block is itself a direct block of the starting size.
        blocks.emplace_back(rootBlock, startSize);
    } else {
        // Counts the rows that hold direct blocks. With a starting size of 512 and a maximum of
        // 65536, that is 16 - 9 + 2 = 9 rows.
        const auto directRows = std::min<std::int64_t>(
            std::int64_t(std::trunc(std::log2(double(maxDirect)) - std::log2(double(startSize)))) + 2, rows);
        // The 13 bytes are the signature, version and heap header address. The block offset
        // follows, rounded up to whole bytes: 40 heap bits take 5, so the children start at 18.
        const std::int64_t childAt = 13 + (heapBits + 7) / 8;
        const Bytes indirect = fetch(rootBlock, childAt + width * directRows * 8);
        if (!startsWith(indirect, "FHIB")) fail("bad indirect block");
        for (std::int64_t r = 0; r < directRows; ++r) {
            // The first two rows share the starting size and each later row doubles it: 512, 512,
            // 1024, up to 512 << 7 = 65536 in row 8.
            const std::int64_t size = r < 2 ? startSize : startSize << (r - 1);
            for (std::int64_t c = 0; c < width; ++c) {
                const std::int64_t at = childAt + (r * width + c) * 8;
                if (at + 8 > std::int64_t(indirect.size())) continue;
                const std::int64_t address = uint(indirect, at, 8);
                if (address == 0 || address > lastAddress) continue;
                blocks.emplace_back(address, size);
            }
        }
    }

    for (const auto& [address, size] : blocks) {
        const Bytes block = fetch(address, size);
        for (const auto& name : wanted) {
            // The search pattern holds the length in one byte, so a longer name can't be
            // expressed.
            if (found.contains(name) || name.size() > 255) continue;
            // The heap's objects aren't parsed; the block is searched for the bytes a link stores:
            // length, name, then address. The length byte keeps "flash_lat" (9) from matching the
            // start of a longer name.
            std::string pattern(1, char(name.size()));
            pattern += name;
            const std::string_view text(reinterpret_cast<const char*>(block.data()), block.size());
            for (auto at = text.find(pattern); at != std::string_view::npos;
                 at = text.find(pattern, at + 1)) {
                const auto e = std::int64_t(at + pattern.size());
                if (e + 8 > std::int64_t(block.size())) continue;
                const std::int64_t target = uint(block, e, 8);
                // A match followed by an implausible address is taken as chance, and the search
                // goes on one byte later.
                if (target >= 1 && target < HTTPRange::maxOffset) {
                    found[name] = target;
                    break;
                }
            }
        }
        if (complete()) break;
    }
    return found;
}

// ---- datasets

std::vector<int> filterIDs(std::span<const std::uint8_t> body) {
    std::vector<int> ids;
    if (body.size() < 2 || body[1] == 0) return ids;
    const int version = body[0];
    // Version 1 has six reserved bytes after the count, so its first filter starts at 8 instead of
    // 2.
    std::int64_t p = version == 1 ? 8 : 2;
    for (int i = 0; i < body[1]; ++i) {
        const std::int64_t id = uint(body, p, 2);
        std::int64_t next = p + 2, nameLength = 0;
        // Version 2 leaves out the name length for identifiers below 256. A filter with one value
        // then takes 2 + 2 + 2 + 4 = 10 bytes.
        if (version == 1 || id >= 256) {
            nameLength = uint(body, p + 2, 2);
            next = p + 4;
        }
        const std::int64_t values = uint(body, next + 2, 2);
        next += 4;
        // Version 1 pads names to a multiple of 8 and, below, an odd number of 4-byte values with
        // 4 more bytes.
        next += version == 1 ? (nameLength + 7) / 8 * 8 : nameLength;
        next += values * 4;
        if (version == 1 && values % 2) next += 4;
        // In a truncated body the identifier reads as 0, which floats() refuses when it has to
        // undo that filter.
        ids.push_back(int(id));
        p = next;
    }
    return ids;
}

void copyFloats(std::span<const std::uint8_t> buffer, std::vector<float>& result, std::int64_t start) {
    if (start < 0 || start >= std::int64_t(result.size())) return;
    // The last chunk may reach past the dataset: with 10 elements in chunks of 4, the chunk at 8
    // holds 4 values but only 2 are copied.
    const std::size_t n = std::min(result.size() - std::size_t(start), buffer.size() / 4);
    if (n) std::memcpy(result.data() + start, buffer.data(), n * 4);
}

Bytes inflate(std::span<const std::uint8_t> chunk, std::int64_t capacity) {
    if (chunk.size() <= 2 || capacity <= 0) fail("empty chunk");
    Bytes out(static_cast<std::size_t>(capacity));
    z_stream s{};
    // Negative window bits select raw deflate, so the 2-byte zlib header is skipped by hand and
    // the trailing checksum isn't read.
    if (inflateInit2(&s, -15) != Z_OK) fail("inflate failed");
    s.next_in = const_cast<Bytef*>(chunk.data() + 2);
    s.avail_in = uInt(chunk.size() - 2);
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    const int status = ::inflate(&s, Z_FINISH);
    const auto produced = s.total_out;
    inflateEnd(&s);
    // Z_BUF_ERROR means the output was full or the input ran out; whatever was decoded until then
    // is kept, as long as there is some.
    if ((status != Z_STREAM_END && status != Z_BUF_ERROR) || produced == 0) fail("inflate failed");
    out.resize(produced);
    return out;
}

// Shuffled data holds the first bytes of all elements, then all second bytes, and so on. Two
// 4-byte elements stored as a0 b0 a1 b1 a2 b2 a3 b3 become a0 a1 a2 a3 b0 b1 b2 b3. Starting from
// a copy leaves an incomplete last element as it was.
Bytes unshuffle(std::span<const std::uint8_t> buffer, int elementSize) {
    Bytes out(buffer.begin(), buffer.end());
    if (elementSize < 2 || buffer.size() < std::size_t(elementSize)) return out;
    const std::size_t es = std::size_t(elementSize), m = buffer.size() / es;
    for (std::size_t i = 0; i < es; ++i)
        for (std::size_t j = 0; j < m; ++j)
            out[j * es + i] = buffer[i * m + j];
    return out;
}

std::vector<File::Chunk> File::chunks(std::int64_t btree, int dims, int parentLevel, Budget& budget) const {
    std::vector<Chunk> out;
    collectChunks(btree, dims, parentLevel, budget, out);
    return out;
}

// Goes depth first and left to right, which gives key order. The one budget is shared by the whole
// recursion, so its limits hold for the tree and not per branch.
void File::collectChunks(std::int64_t btree, int dims, int parentLevel, Budget& budget,
                         std::vector<Chunk>& out) const {
    if (btree == 0 || btree > lastAddress) fail("invalid chunk address");
    if (std::find(budget.visited.begin(), budget.visited.end(), btree) != budget.visited.end())
        fail("B-tree node visited twice");
    if (--budget.nodes < 0) fail("too many B-tree nodes");
    budget.visited.push_back(btree);

    // A key is the chunk's size and filter mask (4 bytes each) and one 8-byte offset per
    // dimension. `dims` includes the element-size dimension, so one-dimensional data has 2 and a
    // key of 24 bytes.
    const std::int64_t k = 8 + 8 * std::int64_t(dims);
    // Room for one entry, 80 bytes with dims = 2; a fuller node is fetched again at its real size.
    Bytes b = fetch(btree, 24 + 2 * k + 8);
    if (b.size() < 24 || !startsWith(b, "TREE") || b[4] != 1) fail("bad chunk B-tree");
    const int level = b[5];
    // The level must fall at every step, which bounds the recursion depth whatever the file says.
    if (level >= parentLevel) fail("invalid B-tree depth");
    const std::int64_t entries = uint(b, 6, 2);
    // A node has one key more than it has children: 2 entries with k = 24 make 24 + 2 * 32 + 24 =
    // 112 bytes.
    const std::int64_t nodeSize = 24 + entries * (k + 8) + k;
    if (std::int64_t(b.size()) < nodeSize) {
        b = fetch(btree, nodeSize);
        if (std::int64_t(b.size()) < nodeSize) fail("truncated B-tree");
    }
    // Only leaf entries are chunks, and they are charged before any is added.
    if (level == 0 && (budget.chunks -= entries) < 0) fail("too many chunks");
    for (std::int64_t i = 0; i < entries; ++i) {
        const std::int64_t key = 24 + i * (k + 8);
        const std::int64_t child = uint(b, key + k, 8);
        if (level == 0) {
            out.push_back({uint(b, key + 8, 8), child, uint(b, key, 4), std::uint32_t(uint(b, key + 4, 4))});
        } else {
            collectChunks(child, dims, level, budget, out);
        }
    }
}

std::vector<float> File::floats(std::int64_t address) const {
    const auto all = messages(address);
    const Message *space = first(all, 1), *type = first(all, 3), *layout = first(all, 8);
    if (!space || !type || !layout) fail("dataset messages missing");
    if (space->data.size() < 12 || type->data.size() < 8 || layout->data.size() < 2)
        fail("truncated dataset message");
    const Bytes& ds = space->data;
    if (ds[1] != 1) fail("rank " + std::to_string(ds[1]));
    // The dimension follows an 8-byte head in version 1 and a 4-byte head otherwise.
    const std::int64_t dimAt = ds[0] == 1 ? 8 : 4;
    if (std::int64_t(ds.size()) < dimAt + 8) fail("truncated dataspace");
    const std::int64_t n = uint(ds, dimAt, 8);
    // Floating point, 4 bytes, little-endian (bit 0 of the class bits is the byte order).
    if ((type->data[0] & 0x0F) != 1 || uint(type->data, 4, 4) != 4 || (type->data[1] & 0x01))
        fail("not float32");
    // Returns before the layout is examined, so an empty dataset needs no valid storage address.
    if (n == 0) return {};
    if (n > maxElements) fail("invalid dataset length " + std::to_string(n));
    const Message* pipeline = first(all, 11);
    const std::vector<int> filters = pipeline ? filterIDs(pipeline->data) : std::vector<int>{};
    const Bytes& lay = layout->data;
    if (lay[0] != 3) fail("layout version " + std::to_string(lay[0]));
    // Starts as quiet NaN, so elements that no chunk covers can't be mistaken for a real 0.
    std::vector<float> result(std::size_t(n), std::bit_cast<float>(std::uint32_t(0x7FC00000)));

    switch (lay[1]) {
    case 1: {
        if (lay.size() < 10) fail("truncated contiguous layout");
        // One read must cover the whole array, so checkRange() limits this layout to 65536 / 4 =
        // 16384 elements.
        copyFloats(fetch(uint(lay, 2, 8), n * 4), result, 0);
        return result;
    }
    case 2: {
        if (lay.size() < 15) fail("truncated chunked layout");
        const std::int64_t chunkElements = uint(lay, 11, 4);
        if (lay[2] != 2 || chunkElements < 1 || chunkElements > maxElements) fail("invalid chunk dimensions");
        // A well-formed tree of C chunks needs C chunk records and fewer than 2C + 8 nodes.
        const std::int64_t count = (n + chunkElements - 1) / chunkElements;
        Budget budget{2 * count + 8, count, {}};
        for (const Chunk& chunk : chunks(uint(lay, 3, 8), 2, 8, budget)) {
            Bytes data = fetch(chunk.addr, chunk.size);
            // Filters are undone last to first, the reverse of how they were applied. Testing
            // before the decrement lets the unsigned index end at 0 and handles an empty pipeline.
            for (std::size_t i = filters.size(); i-- > 0;) {
                // The mask has 32 bits, so the index is tested first: a shift by 32 or more would
                // be undefined.
                if (i <= 31 && (chunk.mask >> i) & 1) continue;
                switch (filters[i]) {
                case 3:
                    if (data.size() < 4) fail("truncated checksummed chunk");
                    data.resize(data.size() - 4);
                    break;
                case 2:
                    data = unshuffle(data, 4);
                    break;
                case 1: {
                    // Each checksum applied before compression is compressed with the chunk.
                    std::int64_t sums = 0;
                    for (std::size_t j = 0; j < i; ++j)
                        sums += filters[j] == 3 && !(j <= 31 && (chunk.mask >> j) & 1);
                    // For the pipeline 2, 3, 1 and chunks of 1000 elements the limit is 4004
                    // bytes; without the extra 4 the checksum would be cut off and its removal
                    // would take real data.
                    data = inflate(data, chunkElements * 4 + 4 * sums);
                    break;
                }
                default:
                    fail("filter " + std::to_string(filters[i]) + " not supported");
                }
            }
            copyFloats(data, result, chunk.offset);
        }
        return result;
    }
    default:
        fail("layout class " + std::to_string(lay[1]) + " not supported");
    }
}

// Longitudes are read on a second thread and latitudes on this one. The task refers to `file` and
// `lonStop`, which are declared before `lon`: the future from std::async waits in its destructor,
// so both outlive the task.
Flashes flashes(const Read& read, std::stop_token stop) {
    const File file(read, stop);
    const auto links = file.linkNames({"flash_lat", "flash_lon"});
    if (!links.contains("flash_lat") || !links.contains("flash_lon")) fail("flash datasets not found");

    std::stop_source lonStop;
    // Passes an outer stop on to the second read, at once if it was already requested. The
    // separate source lets a failed latitude read stop the longitudes without touching the
    // caller's token.
    const std::stop_callback forward(stop, [&] { lonStop.request_stop(); });
    auto lon = std::async(std::launch::async, [&, address = links.at("flash_lon")] {
        return file.withStop(lonStop.get_token()).floats(address);
    });
    Flashes result;
    try {
        result.lat = file.floats(links.at("flash_lat"));
    } catch (...) {
        // Without the stop request, the wait would last until the longitudes were read in full.
        // The latitude error is the one rethrown.
        lonStop.request_stop();
        lon.wait();
        throw;
    }
    // Rethrows here whatever the longitude task threw.
    result.lon = lon.get();
    return result;
}

} // namespace velmo::GLMReader
