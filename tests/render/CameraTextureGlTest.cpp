// Camera and media pictures on the GPU: BGRA rows arrive as RGBA texels in place, padded rows are
// skipped, and buffers that claim more than they hold are refused.

#include "harness/GlContext.h"
#include "render/CameraTexture.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using CameraTextureGl = test::GlTest;

TEST_F(CameraTextureGl, UploadsRowsTopFirstSkippingPadding) {
    PixelBuffer buffer{2, 2, 12, {}, true};
    // Row 0: blue pixel, red pixel, 4 bytes of padding; row 1: green pixel, white pixel, padding.
    buffer.bytes = {255, 0,   0, 255, 0,   0,   255, 255, 9, 9, 9, 9,
                    0,   255, 0, 255, 255, 255, 255, 128, 9, 9, 9, 9};
    const auto texture = CameraTexture::make(buffer);
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->straightAlpha());
    EXPECT_EQ(texture->width(), 2);
    const auto pixels = test::readTexture(texture->texture(), 2, 2);
    EXPECT_EQ(pixels, (std::vector<unsigned char>{0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255, 255, 255,
                                                  255, 128}));
}

TEST_F(CameraTextureGl, RefusesInconsistentBuffers) {
    const std::vector<std::uint8_t> sixteen(16, 0);
    EXPECT_FALSE(CameraTexture::make(PixelBuffer{0, 2, 8, sixteen, false}));
    EXPECT_FALSE(CameraTexture::make(PixelBuffer{2, 2, 4, sixteen, false})); // rows narrower than the width
    EXPECT_FALSE(CameraTexture::make(PixelBuffer{2, 3, 8, sixteen, false})); // fewer bytes than rows
    EXPECT_FALSE(CameraTexture::make(PixelBuffer{2, 2, 10, std::vector<std::uint8_t>(20), false}));
    EXPECT_TRUE(CameraTexture::make(PixelBuffer{2, 2, 8, sixteen, false}));
    // A width whose row of four-byte pixels does not fit an int is refused, not wrapped around.
    EXPECT_FALSE(CameraTexture::make(PixelBuffer{0x40000001, 1, 4, std::vector<std::uint8_t>(4), false}));
}

} // namespace
} // namespace velmo
