// Stills and animations decoded whole: frame delays exactly as the files store them, the frame,
// size and byte limits, sizes read from the header before decoding, and orientation parsing.

#include "media/ImageSequence.h"

#include "MediaFixtures.h"
#include "media/ImageDelays.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A GIF of 1 × 1 images on a `width` × `height` screen, one per delay (centiseconds, or none
// for an image without a graphic control extension).
Bytes gif(int width, int height, const std::vector<std::optional<int>>& delays) {
    // The screen size is stored low byte first: a width of 4096 becomes 0, 16.
    Bytes b{'G',
            'I',
            'F',
            '8',
            '9',
            'a',
            std::uint8_t(width),
            std::uint8_t(width >> 8),
            std::uint8_t(height),
            std::uint8_t(height >> 8),
            0x80,
            0,
            0,
            0,
            0,
            0,
            255,
            255,
            255};
    for (const auto& delay : delays) {
        // An absent delay leaves out the whole block, which is a different file from one that
        // stores a delay of 0. The delay is also low byte first, so 250 becomes 250, 0.
        if (delay)
            b.insert(b.end(), {0x21, 0xF9, 4, 0, std::uint8_t(*delay), std::uint8_t(*delay >> 8), 0, 0});
        b.insert(b.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0});
    }
    b.push_back(0x3B);
    return b;
}

// Writes the bytes into the fixture folder and returns the full path. The stream is a temporary,
// closed at the end of its statement, so the file is complete before a caller decodes it.
std::string write(const std::string& name, const Bytes& bytes) {
    const auto path = test::fixtureFolder() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

// `ends` holds the time at which each frame stops, counted from the start, so the last one must
// equal the duration. The expected list must not be empty, as its last element is read.
void expectEnds(const ImageSequence& s, const std::vector<double>& ends) {
    ASSERT_EQ(s.ends.size(), ends.size());
    for (std::size_t i = 0; i < ends.size(); ++i)
        EXPECT_NEAR(s.ends[i], ends[i], 1e-9) << i;
    EXPECT_NEAR(s.duration, ends.back(), 1e-9);
}

TEST(ImageSequence, GifDelaysBelowOneHundredthOrAbsentPlayForATenth) {
    const auto decoded = ImageSequence::decode(write("delays.gif", gif(2, 2, {0, 1, 10, std::nullopt, 250})));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->frames.size(), 5u);
    // Running sums of the delays: 0 plays for 0.1 s, 1 is kept as 0.01 s, 10 adds 0.1 s, the
    // absent one counts as 0.1 s, and 250 adds 2.5 s to reach 2.81.
    expectEnds(*decoded, {0.1, 0.11, 0.21, 0.31, 2.81});
    EXPECT_EQ(decoded->frames[0]->width, 2);
    EXPECT_FALSE(decoded->frames[0]->straightAlpha);
}

TEST(ImageSequence, AnimatedPngAndWebpKeepTheirOwnDelays) {
    // The frame rate sets the stored delay: 200 frames a second gives 0.005 s, while the 20 used
    // for the next two files gives 0.05 s.
    const auto fast =
        test::ffmpeg("-f lavfi -i color=red:s=4x4:r=200 -frames:v 3 -plays 0 -f apng", "fast.png");
    const auto slow =
        test::ffmpeg("-f lavfi -i color=red:s=4x4:r=20 -frames:v 3 -plays 0 -f apng", "slow.png");
    const auto webp =
        test::ffmpeg("-f lavfi -i testsrc=s=8x8:r=20 -frames:v 3 -c:v libwebp_anim -loop 0", "anim.webp");
    ASSERT_FALSE(fast.empty() || slow.empty() || webp.empty());
    const auto a = ImageSequence::decode(fast);
    ASSERT_TRUE(a);
    expectEnds(*a, {0.1, 0.2, 0.3}); // 0.005 s is below the least delay
    const auto b = ImageSequence::decode(slow);
    ASSERT_TRUE(b);
    expectEnds(*b, {0.05, 0.1, 0.15});
    EXPECT_GE(b->frames[0]->bytes[2], 250); // red, BGRA in memory
    EXPECT_LE(b->frames[0]->bytes[0], 5);
    const auto w = ImageSequence::decode(webp);
    ASSERT_TRUE(w);
    expectEnds(*w, {0.05, 0.1, 0.15});
    EXPECT_EQ(w->frames[0]->width, 8);
}

TEST(ImageSequence, AJpegIsTurnedByItsExifOrientation) {
    const auto plain = test::ffmpeg("-f lavfi -i color=red:s=6x2 -frames:v 1", "plain.jpg");
    ASSERT_FALSE(plain.empty());
    Bytes jpeg = test::bytesOf(plain);
    // An Exif segment whose one tag says "turn a quarter clockwise" (orientation 6).
    const Bytes exif{0xFF, 0xE1, 0, 34,   'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 0x2A, 0, 0, 0, 8,
                     0,    1,    1, 0x12, 0,   3,   0,   0,   0, 1, 0,   6,   0, 0,    0, 0, 0, 0};
    // Goes in after the two-byte start marker, ahead of the other segments. The segment's length
    // field of 34 counts itself and what follows but not its two marker bytes, so the array is 36
    // bytes long.
    jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
    const auto decoded = ImageSequence::decode(write("turned.jpg", jpeg));
    ASSERT_TRUE(decoded);
    // The 6 × 2 picture comes out as 2 × 6, so the sizes reported are those after turning.
    EXPECT_EQ(decoded->frames[0]->width, 2);
    EXPECT_EQ(decoded->frames[0]->height, 6);
}

TEST(ImageSequence, EveryImageOfAHeifFileIsAFrame) {
    const auto path = test::fixtureFolder() / "pair.heic";
    const std::string make =
        "convert -size 8x4 xc:red -size 8x4 xc:blue '" + path.string() + "' > /dev/null 2>&1";
    // Needs a `convert` command that can write HEIC; where it fails, the test stops here rather
    // than at the decoder.
    ASSERT_EQ(std::system(make.c_str()), 0);
    const auto decoded = ImageSequence::decode(path.string());
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->frames.size(), 2u);
    expectEnds(*decoded, {0.1, 0.2}); // the images store no durations
    EXPECT_EQ(decoded->frames[0]->width, 8);
    EXPECT_GE(decoded->frames[0]->bytes[2], 240); // red
    EXPECT_GE(decoded->frames[1]->bytes[0], 240); // blue
}

// The frames are 1 × 1, so their pixels take a few kilobytes and the frame count is what decides.
// The two files differ by a single frame, which fixes the limit at exactly 2000.
TEST(ImageSequence, TwoThousandFramesLoadAndOneMoreIsTooLarge) {
    const auto two =
        ImageSequence::decode(write("2000.gif", gif(1, 1, std::vector<std::optional<int>>(2000, 4))));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->frames.size(), 2000u);
    const auto more =
        ImageSequence::decode(write("2001.gif", gif(1, 1, std::vector<std::optional<int>>(2001, 4))));
    ASSERT_FALSE(more);
    EXPECT_EQ(more.error(), ImageSequence::Failure::tooLarge);
}

TEST(ImageSequence, DecodedBytesStayWithinTheBudget) {
    // Three 4096 × 4096 frames are 192 MiB of pixels.
    const auto large = ImageSequence::decode(write("budget.gif", gif(4096, 4096, {5, 5, 5})));
    ASSERT_FALSE(large);
    EXPECT_EQ(large.error(), ImageSequence::Failure::tooLarge);
}

TEST(ImageSequence, TheLongestSideIsScaledTo6144) {
    const auto wide = test::ffmpeg("-f lavfi -i color=blue:s=6200x8 -frames:v 1", "wide.png");
    ASSERT_FALSE(wide.empty());
    const auto decoded = ImageSequence::decode(wide);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->frames[0]->width, 6144);
    // The height shrinks by the same factor: 8 × 6144 / 6200 = 7.93, which rounds back to 8.
    EXPECT_EQ(decoded->frames[0]->height, 8);
    expectEnds(*decoded, {0.1});
}

// The CRC-32 that PNG chunks carry, worked out bit by bit from the low end. `0u - (c & 1)` is all
// ones when the low bit is set and 0 otherwise, so the polynomial is applied just for set bits.
std::uint32_t crc(const std::uint8_t* data, std::size_t size) {
    std::uint32_t c = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

TEST(ImageSequence, AHugeHeaderIsRefusedBeforeDecoding) {
    const auto small = test::ffmpeg("-f lavfi -i color=white:s=2x2 -frames:v 1", "small.png");
    ASSERT_FALSE(small.empty());
    Bytes png = test::bytesOf(small);
    // Confirms that the header chunk is where the fixed offsets below expect it.
    ASSERT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    // Writes a number high byte first, as PNG stores it: 50000 becomes 0, 0, 195, 80.
    const auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
    };
    put(16, 50000);
    put(20, 50000);
    // Must follow both size changes. The checksum covers the chunk's type and its 13 data bytes,
    // 17 in all from byte 12, and is stored right after them at byte 29. With a stale checksum the
    // file could be refused as damaged instead of too large.
    put(29, crc(&png[12], 17));
    const auto decoded = ImageSequence::decode(write("huge.png", png));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), ImageSequence::Failure::tooLarge);
}

TEST(ImageSequence, OnlyTheNamedLocalFileIsRead) {
    // This file must exist: a reader that expanded the pattern below would find it and succeed,
    // and the test would show the mistake.
    ASSERT_FALSE(test::ffmpeg("-f lavfi -i color=red:s=2x2 -frames:v 1", "frame001.png").empty());
    // Besides files that hold no image, the list has a missing file, a folder, a device whose data
    // has no end and a path that is not absolute. They must all give the same failure.
    const std::vector<std::string> refused{
        write("frame%03d.png", {'n', 'o', 't'}), // a pattern is a name, not frame001.png
        write("fake.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}),
        (test::fixtureFolder() / "missing.png").string(),
        test::fixtureFolder().string(),
        "/dev/zero",
        "relative.png",
    };
    for (const auto& path : refused) {
        const auto decoded = ImageSequence::decode(path);
        ASSERT_FALSE(decoded) << path;
        EXPECT_EQ(decoded.error(), ImageSequence::Failure::unreadable) << path;
    }
}

TEST(ImageSequence, ACancelledDecodeStops) {
    std::stop_source stop;
    // Stopping before the decode begins leaves nothing to timing. The file is a valid two-frame
    // GIF, so the token is the reason for the failure.
    stop.request_stop();
    const auto decoded = ImageSequence::decode(write("cancel.gif", gif(1, 1, {5, 5})), stop.get_token());
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), ImageSequence::Failure::cancelled);
}

TEST(ImageDelays, DamagedFilesGiveNothing) {
    const Bytes good = gif(1, 1, {5, 7});
    EXPECT_EQ(gifDelays(good), (std::vector<std::optional<double>>{0.05, 0.07}));
    // The header and colour table take 19 bytes, so this cut falls just inside the first frame's
    // block.
    EXPECT_FALSE(gifDelays(Bytes(good.begin(), good.begin() + 20)));
    EXPECT_FALSE(gifDelays(Bytes{'G', 'I', 'F'}));
    EXPECT_FALSE(gifDelays(gif(1, 1, {}))); // no image at all
    EXPECT_FALSE(apngDelays(good));
    EXPECT_EQ(frameDelay(std::nullopt), 0.1);
    // The least delay is inclusive: 0.0099 s is replaced by 0.1 s, while 0.01 s is kept.
    EXPECT_EQ(frameDelay(0.0099), 0.1);
    EXPECT_EQ(frameDelay(0.01), 0.01);
}

TEST(ImageDelays, OnlyQuarterTurnsAndMirrorsOrientAMovie) {
    constexpr std::int32_t one = 65536;
    // The matrix is in fixed point with 65536 as 1, and the result takes its entries 0, 1, 3 and 4
    // as plain numbers: 0, 65536, −65536, 0 becomes 0, 1, −1, 0. Scaled, slanted or all-zero
    // matrices give the identity 1, 0, 0, 1, so the picture stays as stored.
    const std::vector<std::pair<std::array<std::int32_t, 9>, std::array<float, 4>>> cases{
        {{0, one, 0, -one, 0, 0, 0, 0, 1 << 30}, {0, 1, -1, 0}},            // a quarter turn
        {{-one, 0, 0, 0, -one, 0, 0, 0, 1 << 30}, {-1, 0, 0, -1}},          // half a turn
        {{-one, 0, 0, 0, one, 0, 0, 0, 1 << 30}, {-1, 0, 0, 1}},            // mirrored
        {{2 * one, 0, 0, 0, 2 * one, 0, 0, 0, 1 << 30}, {1, 0, 0, 1}},      // scaled: ignored
        {{46341, 46341, 0, -46341, 46341, 0, 0, 0, 1 << 30}, {1, 0, 0, 1}}, // 45 degrees: ignored
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 1}},
    };
    for (const auto& [matrix, turn] : cases)
        EXPECT_EQ(orientationOf(matrix), turn);
}

} // namespace
} // namespace velmo
