#pragma once
// Grey values from an uncompressed camera picture: one byte of luminance per pixel, full range,
// for the scanner. Compressed pictures are decoded first (FrameConverter).

#include "media/CameraFrame.h"
#include "media/RawFrame.h"

#include <array>
#include <optional>

namespace velmo::LumaExtractor {

// The frame's luminance, `width` × `height` bytes without padding, stamped `time`; none for a
// format without a luma plane here, a zero size, rows narrower than the picture or fewer bytes
// than the rows need. Video-range luma is stretched to full range.
std::optional<CameraFrame> extract(const RawFrame& raw, double time);

// Entry i is round(255 × (i − 16) / 219), clamped to 0…255.
const std::array<std::uint8_t, 256>& videoRangeLUT();

} // namespace velmo::LumaExtractor
