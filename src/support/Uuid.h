#pragma once
// Identifiers of surfaces and corners: random UUIDs, written in upper case, read in either case.

#include <array>
#include <compare>
#include <cstdint>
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

    auto operator<=>(const Uuid&) const = default;
};

} // namespace velmo

template<> struct std::hash<velmo::Uuid> {
    std::size_t operator()(const velmo::Uuid& id) const noexcept {
        std::size_t h = 1469598103934665603ull;
        for (auto b : id.bytes) h = (h ^ b) * 1099511628211ull;
        return h;
    }
};
