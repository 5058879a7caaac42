// Builds the globe's pictures from the day and night maps of xplanet-images:
//   make_atlas <day.jpg> <night.jpg> <folder>
// writes day.jpg and night.jpg (as they are), normal.jpg (a relief from the land's brightness),
// specular.jpg (the water, which shines) and clouds.png (a cloud cover in the alpha channel,
// banded like the planet's own: the doldrums, the storm tracks, few over deserts).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <jpeglib.h>
#include <png.h>
#include <vector>

namespace {

// An image of three bytes a pixel, with rows from the top and no padding. Lookups wrap x round the
// globe and clamp y at the poles: with a width of 100, x = -1 reads column 99.
struct Rgb {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    const std::uint8_t* at(int x, int y) const {
        x = (x % width + width) % width;
        y = std::clamp(y, 0, height - 1);
        return &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
    }
};

bool readJpeg(const char* path, Rgb& out) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    // The standard error handler exits the process on a fatal decoding error, so a false return
    // only means that the file did not open.
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Has to stand between reading the header, which picks a default, and starting the
    // decompression. It gives the three bytes a pixel that the buffer below is sized for.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = int(info.output_width);
    out.height = int(info.output_height);
    out.pixels.resize(std::size_t(out.width) * std::size_t(out.height) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &out.pixels[std::size_t(info.output_scanline) * std::size_t(out.width) * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}

bool writeJpeg(const std::filesystem::path& path, const Rgb& image) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set before, and they would
    // overwrite the quality, so that is set after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg takes rows through a non-const pointer but only reads them when compressing.
        auto* row = const_cast<JSAMPROW>(
            &image.pixels[std::size_t(info.next_scanline) * std::size_t(image.width) * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Closing flushes the last buffered bytes, so a full disk may show only here.
    return std::fclose(file) == 0;
}

bool copy(const char* from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

// Water is dark and blue in the day map.
bool water(const std::uint8_t* p) {
    // (10, 30, 60) passes: 60 > 22, 60 >= 30 and the sum is 100. Pale ice such as (200, 210, 230)
    // is bluish too, but its sum of 640 keeps it land.
    return p[2] > p[0] + 12 && p[2] >= p[1] && p[0] + p[1] + p[2] < 330;
}

// Smooth value noise on the wrapped map, for the cloud cover.
struct Noise {
    std::vector<float> lattice;
    int size;
    explicit Noise(int n, std::uint32_t seed) : lattice(std::size_t(n) * std::size_t(n)), size(n) {
        for (auto& v : lattice) {
            // A linear congruential step with 32-bit wrap-around, so a given seed yields the same
            // clouds on every build. The upper 24 bits fit a float exactly and give a value from 0
            // up to but not including 1.
            seed = seed * 1664525u + 1013904223u;
            v = float(seed >> 8) / float(1u << 24);
        }
    }
    float at(float x, float y, int period) const { // x wraps at `period`, y clamps
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const float fx = x - float(x0), fy = y - float(y0);
        const auto v = [&](int i, int j) {
            i = (i % period + period) % period;
            j = std::clamp(j, 0, size - 1);
            return lattice[std::size_t(j) * std::size_t(size) + std::size_t(i)];
        };
        // Smoothstep weights have no slope at the lattice points, which hides the creases that
        // plain linear blending would show.
        const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const float a = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * sx;
        const float b = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * sx;
        return a + (b - a) * sy;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_atlas <day.jpg> <night.jpg> <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[3];
    std::filesystem::create_directories(folder);
    Rgb day;
    // The maps below take x as 360° and y as 180° at equal degrees a pixel, which needs a width of
    // twice the height.
    if (!readJpeg(argv[1], day) || day.width != 2 * day.height) {
        std::fprintf(stderr, "make_atlas: %s is not an equirectangular JPEG\n", argv[1]);
        return 1;
    }
    if (!copy(argv[1], folder / "day.jpg") || !copy(argv[2], folder / "night.jpg")) return 1;
    const int w = day.width, h = day.height;

    // Height: the land's brightness, flattened where the day map shows water.
    std::vector<float> height(std::size_t(w) * std::size_t(h));
    Rgb specular{w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 3)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto* p = day.at(x, y);
            const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
            const bool sea = water(p);
            // The weights add up to 1, so the height stays between 0 and 1; a grey of 128 gives
            // about 0.5.
            height[i] = sea ? 0.f : (0.3f * float(p[0]) + 0.59f * float(p[1]) + 0.11f * float(p[2])) / 255.f;
            const std::uint8_t shine = sea ? 255 : 24;
            std::fill_n(&specular.pixels[i * 3], 3, shine);
        }
    // Normals in the map's own frame (x east, y north, z up), packed as 0.5 + n / 2.
    Rgb normal{w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 3)};
    const auto hAt = [&](int x, int y) {
        x = (x % w + w) % w;
        y = std::clamp(y, 0, h - 1);
        return height[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    };
    constexpr float relief = 3.f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Central differences between the two neighbours. Rows run southwards, so dy takes the
            // row above minus the row below to be positive towards north.
            const float dx = (hAt(x + 1, y) - hAt(x - 1, y)) * relief;
            const float dy = (hAt(x, y - 1) - hAt(x, y + 1)) * relief;
            const float len = std::sqrt(dx * dx + dy * dy + 1);
            auto* out = &normal.pixels[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3];
            // A normal leans away from the rising side, hence the minus signs. Flat ground has dx
            // = dy = 0 and len = 1, which packs to (128, 128, 255).
            out[0] = std::uint8_t(std::lround((0.5f - 0.5f * dx / len) * 255));
            out[1] = std::uint8_t(std::lround((0.5f - 0.5f * dy / len) * 255));
            out[2] = std::uint8_t(std::lround((0.5f + 0.5f / len) * 255));
        }
    if (!writeJpeg(folder / "normal.jpg", normal) || !writeJpeg(folder / "specular.jpg", specular)) return 1;

    // Clouds: fractal noise thresholded by a cover that follows latitude, thinned over the
    // deserts (bright, reddish land) of the day map.
    const Noise noise(256, 20240620u);
    // Every byte starts at 255, so the colour stays white and the loop only has to write alpha.
    std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4, 255);
    for (int y = 0; y < h; ++y) {
        // Taken at the pixel's centre: with 180 rows, the first is 89.5° and the last -89.5°.
        const float lat = 90.f - (float(y) + 0.5f) / float(h) * 180.f;
        const float a = std::abs(lat);
        // Comes to about 0.80 at the equator and at 55° on either side, and to about 0.20 at 25°.
        const float band = 0.45f + 0.35f * std::exp(-lat * lat / 60.f) +
                           0.35f * std::exp(-(a - 55) * (a - 55) / 150.f) -
                           0.25f * std::exp(-(a - 25) * (a - 25) / 60.f);
        for (int x = 0; x < w; ++x) {
            const float u = float(x) / float(w) * 256.f, v = float(y) / float(h) * 128.f;
            // The six weights run from 1/2 to 1/64, so each finer octave counts half as much as
            // the one before. At a scale of 1/8 the first spans 256 / 8 = 32 cells, its period.
            float f = 0, amp = 0.5f, scale = 1.f / 8;
            for (int octave = 0; octave < 6; ++octave, amp *= 0.5f, scale *= 2) {
                // Each octave wraps at its own period, so the cover has no seam at 180°.
                f += amp * noise.at(u * scale, v * scale * 1.6f + float(octave) * 17, 32 << octave);
            }
            const auto* p = day.at(x, y);
            const bool desert = !water(p) && p[0] > 150 && p[0] > p[2] + 40;
            // For f = 0.5, a band of 0.80 gives (0.5 + 0.44 - 0.78) * 3.2 = 0.51, and 0.13 over
            // desert; a band of 0.20 goes negative and clamps to a clear sky.
            const float cover =
                std::clamp((f + band * 0.55f - 0.78f + (desert ? -0.12f : 0.f)) * 3.2f, 0.f, 1.f);
            rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + 3] =
                std::uint8_t(std::lround(cover * 255));
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGBA;
    // The row stride of 0 tells libpng that the rows are packed without gaps.
    if (!png_image_write_to_file(&image, (folder / "clouds.png").c_str(), 0, rgba.data(), 0, nullptr))
        return 1;
    return 0;
}
