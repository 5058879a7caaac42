/*
 * Decodes one code point at a time from its lead byte and stops at the first malformed one; an
 * empty span is valid.
 */
#pragma once
// Whether outside bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).

#include <cstdint>
#include <span>

namespace velmo {

inline bool validUtf8(std::span<const std::uint8_t> s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const std::uint8_t c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        std::uint32_t cp = 0, least = 0;
        if ((c & 0xE0) == 0xC0) {
            more = 1, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, cp = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // The lead byte and all its followers must fit in what is left, which keeps the reads
        // below in bounds.
        if (s.size() - i <= std::size_t(more)) return false;
        for (int k = 1; k <= more; ++k) {
            if ((s[i + std::size_t(k)] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + std::size_t(k)] & 0x3F);
        }
        // C0 80 decodes to 0, below its least value 0x80, so it fails as overlong.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += std::size_t(more) + 1;
    }
    return true;
}

} // namespace velmo
