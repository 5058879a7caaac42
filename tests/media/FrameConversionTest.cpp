// Camera pictures to grey values and to BGRA: every format a camera gives, small known frames,
// the video-range table, and Motion-JPEG decoded first.

#include "MediaFixtures.h"
#include "media/FrameConverter.h"
#include "media/LumaExtractor.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One picture and the grey values expected from it. `stride` is the bytes from one row to the
// next, and an empty `luma` means the extractor must refuse the picture.
struct LumaCase {
    const char* name;
    std::uint32_t format;
    int width, height, stride;
    Bytes bytes;
    bool fullRange;
    std::optional<Bytes> luma;
};

TEST(LumaExtractor, EveryCameraFormat) {
    using namespace PixelFormat;
    // Four grey values followed by neutral chroma, so the 4:2:0 layouts can share these bytes. In
    // video range 16 to 235 is stretched to 0 to 255: 100 gives (100 − 16) × 255 / 219 = 97.8, so
    // 98, and 50 gives 39.6, so 40.
    const Bytes planes420{16, 235, 100, 50, /* chroma */ 128, 128, 128, 128};
    // The padded GREY case has a stride of 3 for a width of 2, so 99 is skipped, and its last row
    // may end without padding. BGRA is weighted by the Rec. 709 factors: green gives 0.7152 × 255
    // = 182, red 54 and blue 18. The BGRA case is marked as video range yet its values are not
    // stretched. The refused cases include a YUYV row of 3 bytes where two pixels need 4.
    const std::vector<LumaCase> cases{
        {"GREY rows padded", grey, 2, 2, 3, {1, 2, 99, 3, 4}, true, Bytes{1, 2, 3, 4}},
        {"NV12 video range", nv12, 2, 2, 2, planes420, false, Bytes{0, 255, 98, 40}},
        {"NV12 full range", nv12, 2, 2, 2, planes420, true, Bytes{16, 235, 100, 50}},
        {"NV21", nv21, 2, 2, 2, planes420, true, Bytes{16, 235, 100, 50}},
        {"YU12", yu12, 2, 2, 2, planes420, true, Bytes{16, 235, 100, 50}},
        {"YV12", yv12, 2, 2, 2, planes420, true, Bytes{16, 235, 100, 50}},
        {"YUYV", yuyv, 2, 2, 4, {10, 128, 20, 128, 30, 128, 40, 128}, true, Bytes{10, 20, 30, 40}},
        {"YVYU", yvyu, 2, 2, 4, {10, 128, 20, 128, 30, 128, 40, 128}, true, Bytes{10, 20, 30, 40}},
        {"UYVY", uyvy, 2, 2, 4, {128, 10, 128, 20, 128, 30, 128, 40}, true, Bytes{10, 20, 30, 40}},
        {"YUYV video range", yuyv, 2, 1, 4, {16, 128, 235, 128}, false, Bytes{0, 255}},
        {"BGRA white black green red",
         bgra,
         2,
         2,
         8,
         {255, 255, 255, 255, 0, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255},
         false,
         Bytes{255, 0, 182, 54}},
        {"BGR24 blue, padded", bgr24, 1, 2, 4, {255, 0, 0, 9, 255, 255, 255}, true, Bytes{18, 255}},
        {"4:2:2 planar is not read", fourcc('4', '2', '2', 'P'), 2, 1, 2, {1, 2, 3, 4}, true, std::nullopt},
        {"rows narrower than the picture", yuyv, 2, 1, 3, {1, 2, 3, 4}, true, std::nullopt},
        {"fewer bytes than the rows", grey, 2, 2, 2, {1, 2, 3}, true, std::nullopt},
        {"no width", grey, 0, 2, 2, {1, 2, 3, 4}, true, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto frame = LumaExtractor::extract(
            RawFrame{c.format, c.width, c.height, c.stride, c.bytes, c.fullRange}, 4.5);
        // Comparing presence first makes it sound to read `*c.luma` below, once a missing frame
        // has been skipped.
        ASSERT_EQ(frame.has_value(), c.luma.has_value()) << c.name;
        if (!frame) continue;
        EXPECT_EQ(frame->luma, *c.luma) << c.name;
        EXPECT_EQ(frame->width, c.width);
        EXPECT_EQ(frame->time, 4.5);
        EXPECT_FALSE(frame->color);
    }
}

// The table maps v to (v − 16) × 255 / 219, rounded and held within 0 to 255. So 17 gives 1.16 and
// becomes 1, 128 gives 130.4 and becomes 130, and 234 gives 253.8 and becomes 254. Values outside
// 16 to 235 land on the ends.
TEST(LumaExtractor, VideoRangeTable) {
    const auto& lut = LumaExtractor::videoRangeLUT();
    for (int i = 0; i <= 16; ++i)
        EXPECT_EQ(lut[std::size_t(i)], 0);
    EXPECT_EQ(lut[17], 1);
    EXPECT_EQ(lut[128], 130);
    EXPECT_EQ(lut[234], 254);
    for (int i = 235; i <= 255; ++i)
        EXPECT_EQ(lut[std::size_t(i)], 255);
}

// The size check comes first so that the loop cannot index past `want`. A failed ASSERT leaves
// this helper but not the test that called it.
void expectNear(const Bytes& got, const Bytes& want, int tolerance, const char* name) {
    ASSERT_EQ(got.size(), want.size()) << name;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(int(got[i]), int(want[i]), tolerance) << name << " byte " << i;
}

TEST(FrameConverter, ColourPicturesBecomeBgra) {
    using namespace PixelFormat;
    struct Case {
        const char* name;
        RawFrame raw;
        Bytes bgra;
    };
    // Two pixels with neutral chroma: luma 235 is video-range white and 16 is black.
    const Bytes yuyvBytes{235, 128, 16, 128};
    const Bytes nv12Bytes{128, 128, 128, 128, 128, 128};
    const Bytes greyBytes{7, 200};
    const Bytes bgrxBytes{1, 2, 3, 0};
    const Bytes bgr24Bytes{1, 2, 3};
    const std::vector<Case> cases{
        {"YUYV video range", {yuyv, 2, 1, 4, yuyvBytes, false}, {255, 255, 255, 255, 0, 0, 0, 255}},
        {"NV12 full-range grey", {nv12, 2, 2, 2, nv12Bytes, true}, Bytes(16, 128)},
        {"GREY", {grey, 2, 1, 2, greyBytes, true}, {7, 7, 7, 255, 200, 200, 200, 255}},
        {"BGRX padding becomes opaque", {bgrx, 1, 1, 4, bgrxBytes, true}, {1, 2, 3, 255}},
        {"BGR24", {bgr24, 1, 1, 3, bgr24Bytes, true}, {1, 2, 3, 255}},
    };
    FrameConverter converter;
    for (const auto& c : cases) {
        const auto buffer = converter.bgra(c.raw);
        ASSERT_TRUE(buffer) << c.name;
        EXPECT_EQ(buffer->bytesPerRow, 4 * c.raw.width);
        Bytes want = c.bgra;
        // The expected bytes for this case were filled with 128 throughout, so every fourth one,
        // the alpha, is set to 255 here.
        if (std::string(c.name).starts_with("NV12"))
            for (std::size_t i = 3; i < want.size(); i += 4)
                want[i] = 255;
        expectNear(buffer->bytes, want, 2, c.name);
    }
    // A 2 × 2 NV12 picture needs 4 luma and 2 chroma bytes; these 4 hold the luma alone.
    EXPECT_FALSE(converter.bgra(RawFrame{nv12, 2, 2, 2, Bytes{1, 2, 3, 4}, true})) << "chroma plane missing";
}

TEST(FrameConverter, MotionJpegIsDecodedFirst) {
    const auto white = test::ffmpeg("-f lavfi -i color=c=white:s=16x8 -frames:v 1 -f mjpeg", "white.jpg");
    ASSERT_FALSE(white.empty());
    const Bytes bytes = test::bytesOf(white);
    // The stride is 0 because compressed data has no rows of fixed length.
    const RawFrame raw{PixelFormat::mjpeg, 16, 8, 0, bytes, false};
    FrameConverter converter;
    const auto grey = converter.grey(raw, 1.0);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->width, 16);
    EXPECT_EQ(grey->height, 8);
    expectNear(grey->luma, Bytes(16 * 8, 255), 2, "grey");
    const auto colour = converter.bgra(raw);
    ASSERT_TRUE(colour);
    expectNear(colour->bytes, Bytes(16 * 8 * 4, 255), 3, "colour");

    // Forty bytes end before a JPEG's first full quantisation table, so there is no picture to
    // decode and the result must be empty.
    Bytes broken(bytes.begin(), bytes.begin() + 40);
    EXPECT_FALSE(converter.grey(RawFrame{PixelFormat::mjpeg, 16, 8, 0, broken, false}, 1.0));
}

} // namespace
} // namespace velmo
