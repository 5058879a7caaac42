#pragma once
// Hand-made HDF5 bytes for the cases no library writes: each structure the lightning reader
// walks, built field by field, so a test can break exactly one of them. Also an in-memory file
// that records every read.

#include "earth/GLMReader.h"

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace velmo::test {

using GLMReader::Bytes;
using GLMReader::Message;

inline void put(Bytes& b, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i)
        b.push_back(i < 8 ? std::uint8_t(v >> (8 * i)) : 0);
}
inline void put(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
}
inline void put(Bytes& b, const Bytes& s) {
    b.insert(b.end(), s.begin(), s.end());
}

// Messages.
inline Message dataspace(std::uint64_t n, int version = 2, int rank = 1) {
    Bytes d{std::uint8_t(version), std::uint8_t(rank), 0, std::uint8_t(version == 1 ? 0 : 1)};
    if (version == 1) put(d, 0, 4); // reserved
    for (int i = 0; i < std::max(rank, 1); ++i)
        put(d, n, 8);
    return {1, d};
}
inline Message datatype(int typeClass = 1, int size = 4, int bits = 0x20) {
    Bytes d{std::uint8_t(0x10 | typeClass), std::uint8_t(bits), 0x1F, 0};
    put(d, std::uint64_t(size), 4);
    put(d, 0, 2), put(d, 32, 2), d.insert(d.end(), {23, 8, 0, 23}), put(d, 127, 4);
    return {3, d};
}
inline Message contiguous(std::uint64_t address, std::uint64_t size = 0) {
    Bytes d{3, 1};
    put(d, address, 8), put(d, size, 8);
    return {8, d};
}
inline Message chunked(std::uint64_t btree, std::uint32_t elements, int dims = 2) {
    Bytes d{3, 2, std::uint8_t(dims)};
    put(d, btree, 8), put(d, elements, 4), put(d, 4, 4);
    return {8, d};
}
// A version 2 pipeline: each filter with flags 0 and no parameters.
inline Message pipeline(const std::vector<int>& ids) {
    Bytes d{2, std::uint8_t(ids.size())};
    for (int id : ids) {
        put(d, std::uint64_t(id), 2);
        if (id >= 256) put(d, 0, 2);
        put(d, 0, 2), put(d, 0, 2);
    }
    return {11, d};
}
inline Message link(const std::string& name, std::uint64_t address) {
    Bytes d{1, 0, std::uint8_t(name.size())};
    put(d, name), put(d, address, 8);
    return {6, d};
}
inline Message linkInfo(std::uint64_t heap) {
    Bytes d{0, 0};
    put(d, heap, 8), put(d, ~std::uint64_t(0), 8);
    return {2, d};
}
inline Message continuation(std::uint64_t offset, std::uint64_t length) {
    Bytes d;
    put(d, offset, 8), put(d, length, 8);
    return {16, d};
}

struct Hdf5Bytes {
    Bytes b;

    explicit Hdf5Bytes(int version = 2) {
        b = {0x89, 0x48, 0x44, 0x46, 0x0D, 0x0A, 0x1A, 0x0A, std::uint8_t(version), 8, 8, 0};
        b.resize(48);
    }
    std::uint64_t here() const { return b.size(); }
    void root(std::uint64_t address) { patch(36, address, 8); }
    void patch(std::size_t at, std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    }

    // An object header with a 2-byte chunk size field (flags 0x01) unless told, and a null
    // message of `pad` bytes in all at its end.
    std::uint64_t header(std::vector<Message> messages, int flags = 0x01, std::size_t pad = 0) {
        const auto at = here();
        if (pad) messages.push_back({0, Bytes(pad - ((flags & 0x04) ? 6 : 4))});
        Bytes body;
        for (const auto& m : messages) {
            body.push_back(m.type), put(body, m.data.size(), 2), body.push_back(0);
            if (flags & 0x04) put(body, 0, 2);
            put(body, m.data);
        }
        put(b, "OHDR"), b.push_back(2), b.push_back(std::uint8_t(flags));
        if (flags & 0x20) put(b, 0, 16);
        if (flags & 0x10) put(b, 0, 4);
        put(b, body.size(), 1 << (flags & 3));
        put(b, body), put(b, 0, 4);
        return at;
    }
    std::uint64_t block(const std::vector<Message>& messages) {
        const auto at = here();
        put(b, "OCHK");
        for (const auto& m : messages)
            b.push_back(m.type), put(b, m.data.size(), 2), b.push_back(0), put(b, m.data);
        put(b, 0, 4);
        return at;
    }
    std::uint64_t bytes(const Bytes& data) {
        const auto at = here();
        put(b, data);
        return at;
    }
    std::uint64_t floats(const std::vector<float>& v) {
        Bytes d(v.size() * 4);
        std::memcpy(d.data(), v.data(), d.size());
        return bytes(d);
    }
    // A chunk B-tree node: at level 0 the children are chunks (offset, address, size, mask).
    struct Entry {
        std::uint64_t offset, child, size = 0;
        std::uint32_t mask = 0;
    };
    std::uint64_t node(int level, const std::vector<Entry>& entries) {
        const auto at = here();
        put(b, "TREE"), b.push_back(1), b.push_back(std::uint8_t(level));
        put(b, entries.size(), 2), put(b, ~std::uint64_t(0), 8), put(b, ~std::uint64_t(0), 8);
        for (const auto& e : entries) {
            put(b, e.size, 4), put(b, e.mask, 4), put(b, e.offset, 8), put(b, 0, 8);
            put(b, e.child, 8);
        }
        put(b, 0, 24);
        return at;
    }
    // A root group linking both flash names to `lat` and `lon`, as the file's root.
    void rootLinks(std::uint64_t lat, std::uint64_t lon) {
        root(header({link("flash_lat", lat), link("flash_lon", lon)}));
    }
};

// A file in memory that records every (offset, count) asked of it.
struct Memory {
    Bytes file;
    std::vector<std::pair<std::int64_t, std::int64_t>> reads;
    std::mutex mutex;

    explicit Memory(Bytes bytes) : file(std::move(bytes)) {}
    GLMReader::Read read() {
        return [this](std::int64_t offset, std::int64_t count, std::stop_token) {
            std::lock_guard guard(mutex);
            reads.emplace_back(offset, count);
            if (offset >= std::int64_t(file.size())) return Bytes{};
            const auto end = std::min<std::int64_t>(offset + count, std::int64_t(file.size()));
            return Bytes(file.begin() + offset, file.begin() + end);
        };
    }
    std::int64_t fetched() {
        std::lock_guard guard(mutex);
        std::int64_t total = 0;
        for (auto [offset, count] : reads)
            total += std::max<std::int64_t>(
                0, std::min<std::int64_t>(offset + count, std::int64_t(file.size())) - offset);
        return total;
    }
};

} // namespace velmo::test
