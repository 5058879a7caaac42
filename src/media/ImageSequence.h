#pragma once
// Still and animated images decoded whole into BGRA pixel buffers (premultiplied alpha), with
// each frame's end time: PNG, JPEG (turned by its EXIF orientation), GIF, TIFF and still WebP
// through Qt's readers, animated PNG through FFmpeg, animated WebP through libwebp, HEIC through
// libheif. Sizes are read from the header before anything is decoded.

#include "media/PixelBuffer.h"
#include "support/Expected.h"

#include <stop_token>
#include <string>
#include <vector>

namespace velmo {

struct ImageSequence {
    enum class Failure { unreadable, tooLarge, cancelled };

    static constexpr std::size_t maxFrames = 2000;
    static constexpr int maxSide = 6144;
    static constexpr std::size_t maxBytes = 167'772'160; // 160 MiB of decoded pixels

    std::vector<PixelBufferRef> frames;
    std::vector<double> ends; // ends[i]: the sum of the delays of frames 0 to i
    double duration = 0;

    // Decodes the file at `path` (a local regular file); stops with `cancelled` when asked.
    static Expected<ImageSequence, Failure> decode(const std::string& path, std::stop_token stop = {});
};

} // namespace velmo
