#pragma once
// Turns camera pictures into what the rest of Velmo reads: BGRA pixel buffers for the live feed
// and grey frames for the scanner. Motion-JPEG is decoded first (libavcodec); the other formats
// are converted by libswscale. One converter per capture stream, used from one thread.

#include "media/CameraFrame.h"
#include "media/PixelBuffer.h"
#include "media/RawFrame.h"

#include <memory>
#include <optional>

namespace velmo {

class FrameConverter {
public:
    FrameConverter();
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // The picture as BGRA, rows tight; none when its bytes cannot be read.
    PixelBufferRef bgra(const RawFrame& raw);
    // The picture's grey values (LumaExtractor), a Motion-JPEG picture decoded first; with the
    // BGRA picture as the frame's colour too when `withColor` (one decode serves both).
    std::optional<CameraFrame> grey(const RawFrame& raw, double time, bool withColor = false);

private:
    struct Codec;
    std::unique_ptr<Codec> codec_;
};

} // namespace velmo
