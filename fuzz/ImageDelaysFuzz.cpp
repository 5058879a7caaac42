// The frame-delay parsers of GIF and animated PNG files and the movie orientation parser, over
// arbitrary bytes: they must never read outside the input, and whatever they answer must hold.

#include "media/ImageDelays.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const auto& delays : {velmo::gifDelays(bytes), velmo::apngDelays(bytes)}) {
        if (!delays) continue;
        if (delays->empty()) std::abort();
        for (const auto& d : *delays)
            if (d && !(*d >= 0 && std::isfinite(*d))) std::abort();
    }
    if (size >= 9 * sizeof(std::int32_t)) {
        std::int32_t matrix[9];
        std::memcpy(matrix, data, sizeof matrix);
        const auto turn = velmo::orientationOf(std::span<const std::int32_t, 9>(matrix, 9));
        const float determinant = turn[0] * turn[3] - turn[1] * turn[2];
        if (determinant != 1 && determinant != -1) std::abort();
    }
    return 0;
}
