#pragma once
// Identifiers of surfaces and corners: random UUIDs, written in upper case, read in either case.

#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    // A new random identifier.
    static Uuid make();
    // The identifier a text names, or none when it is not a UUID in the 8-4-4-4-12 form.
    static std::optional<Uuid> parse(std::string_view text);

    // The 36-character upper-case form.
    std::string text() const;
    bool null() const;

    // Byte order, the order of the texts. Compared as two big-endian words: identifiers key the
    // document's tables, so this runs in every lookup.
    std::strong_ordering operator<=>(const Uuid& other) const {
        const auto a = words(), b = other.words();
        if (a[0] != b[0]) return a[0] <=> b[0];
        return a[1] <=> b[1];
    }
    bool operator==(const Uuid& other) const = default;

    // The two words of the identifier, most significant first.
    std::array<std::uint64_t, 2> words() const {
        std::array<std::uint64_t, 2> w;
        std::memcpy(w.data(), bytes.data(), sizeof w);
        if constexpr (std::endian::native == std::endian::little)
            for (auto& x : w)
                x = __builtin_bswap64(x);
        return w;
    }
};

} // namespace velmo

template<> struct std::hash<velmo::Uuid> {
    // Both words through a 64-bit finaliser (splitmix64's).
    std::size_t operator()(const velmo::Uuid& id) const noexcept {
        const auto mix = [](std::uint64_t x) {
            x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
            x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
            return x ^ (x >> 31);
        };
        const auto w = id.words();
        return std::size_t(mix(w[0] ^ mix(w[1])));
    }
};
