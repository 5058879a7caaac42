/*
 * Turns captured pictures into BGRA buffers or grey frames. Motion-JPEG goes through the
 * libavcodec decoder; uncompressed pictures are only measured and split into planes. Both then
 * share one swscale step for colour and `LumaExtractor` for grey. Decoder, packet, decoded picture
 * and scaler are kept from one call to the next, so a converter must not be used by two threads at
 * once.
 */
#include "media/FrameConverter.h"

#include "media/LumaExtractor.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <array>

namespace velmo {

// Owns the libav objects. They are made when first needed, and the free functions accept null, so
// a converter that never saw a JPEG is destroyed the same way. `decoded` holds the last picture
// until the next `decode`.
struct FrameConverter::Codec {
    AVCodecContext* jpeg = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* decoded = nullptr;
    SwsContext* scale = nullptr;

    ~Codec() {
        sws_freeContext(scale);
        av_frame_free(&decoded);
        av_packet_free(&packet);
        avcodec_free_context(&jpeg);
    }

    // Decodes one Motion-JPEG picture into `decoded`.
    bool decode(std::span<const std::uint8_t> bytes) {
        // The packet size is an int, so longer input is refused before the cast.
        if (bytes.empty() || bytes.size() > std::size_t(INT32_MAX)) return false;
        if (!jpeg) {
            const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
            if (!codec || !(jpeg = avcodec_alloc_context3(codec))) return false;
            // Frame threading would hold pictures back; with one thread a packet can give its
            // picture in the same call.
            jpeg->thread_count = 1;
            if (avcodec_open2(jpeg, codec, nullptr) < 0) {
                // Also sets `jpeg` back to null, so the next picture tries to open the decoder
                // afresh.
                avcodec_free_context(&jpeg);
                return false;
            }
            packet = av_packet_alloc();
            decoded = av_frame_alloc();
            if (!packet || !decoded) return false;
        }
        // The decoder may read past the end: give it a padded copy.
        if (av_new_packet(packet, int(bytes.size())) < 0) return false;
        std::copy(bytes.begin(), bytes.end(), packet->data);
        const int sent = avcodec_send_packet(jpeg, packet);
        // Drops only the data; the packet itself is used again for the next picture.
        av_packet_unref(packet);
        if (sent < 0) return false;
        return avcodec_receive_frame(jpeg, decoded) >= 0 && decoded->width > 0 && decoded->height > 0;
    }

    // The decoded picture as BGRA.
    PixelBufferRef decodedBgra();

    // Full range spreads luma over 0 to 255, limited range over 16 to 235, so a wrong answer would
    // wash out or crush the picture. The YUVJ formats imply full range even when the colour range
    // field is not set.
    bool fullRange() const {
        const auto f = AVPixelFormat(decoded->format);
        return decoded->color_range == AVCOL_RANGE_JPEG || f == AV_PIX_FMT_YUVJ420P ||
               f == AV_PIX_FMT_YUVJ422P || f == AV_PIX_FMT_YUVJ444P || f == AV_PIX_FMT_YUVJ440P;
    }
};

namespace {

// Both planar 4:2:0 formats map to the same value; `planesOf` sorts out their plane order. Formats
// with a padding byte map to BGR0, which makes `toBgra` fill in the alpha. Anything else, JPEG
// included, gives NONE.
AVPixelFormat avFormat(std::uint32_t format) {
    using namespace PixelFormat;
    switch (format) {
    case grey:
        return AV_PIX_FMT_GRAY8;
    case nv12:
        return AV_PIX_FMT_NV12;
    case nv21:
        return AV_PIX_FMT_NV21;
    case yu12:
    case yv12:
        return AV_PIX_FMT_YUV420P;
    case yuyv:
        return AV_PIX_FMT_YUYV422;
    case yvyu:
        return AV_PIX_FMT_YVYU422;
    case uyvy:
        return AV_PIX_FMT_UYVY422;
    case bgra:
        return AV_PIX_FMT_BGRA;
    case bgrx:
    case bgr32:
        return AV_PIX_FMT_BGR0;
    case bgr24:
        return AV_PIX_FMT_BGR24;
    default:
        return AV_PIX_FMT_NONE;
    }
}

// The planes of an uncompressed picture laid out one after the other in `raw.bytes`.
struct Planes {
    // Pointers into someone else's bytes, which must outlive this struct. Unused slots stay null
    // with stride 0.
    std::array<const std::uint8_t*, 4> data{};
    std::array<int, 4> stride{};
};

// Finds where each plane starts, or gives none when the sizes are impossible or the bytes too few.
// For 640 × 480 with 640 bytes per line, NV12 has 307200 bytes of luma and then 240 rows of 640
// for the chroma; YU12 has two chroma planes of 240 rows of 320. Both come to 460800 bytes.
std::optional<Planes> planesOf(const RawFrame& raw, AVPixelFormat format) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (!desc || raw.width <= 0 || raw.height <= 0 || raw.bytesPerLine <= 0) return std::nullopt;
    // The least a row can take up: 1280 bytes for 640 pixels of YUYV. Longer, padded rows are
    // fine.
    const int minimum = av_image_get_linesize(format, raw.width, 0);
    if (minimum <= 0 || raw.bytesPerLine < minimum) return std::nullopt;
    Planes planes;
    std::size_t offset = 0;
    const auto stride0 = std::size_t(raw.bytesPerLine);
    const bool semiPlanar = format == AV_PIX_FMT_NV12 || format == AV_PIX_FMT_NV21;
    const int planeCount = format == AV_PIX_FMT_YUV420P ? 3 : semiPlanar ? 2 : 1;
    for (int p = 0; p < planeCount; ++p) {
        const std::size_t stride = p == 0 || semiPlanar ? stride0 : stride0 / 2;
        // Chroma rows are rounded up, so an odd height of 481 has 241 of them.
        const std::size_t rows = p == 0 ? std::size_t(raw.height) : (std::size_t(raw.height) + 1) / 2;
        // Checked before the pointer is formed, so no plane reaches past the end of the input.
        if (raw.bytes.size() < offset + stride * rows) return std::nullopt;
        planes.data[std::size_t(p)] = raw.bytes.data() + offset;
        planes.stride[std::size_t(p)] = int(stride);
        offset += stride * rows;
    }
    if (raw.format == PixelFormat::yv12) { // V before U
        std::swap(planes.data[1], planes.data[2]);
    }
    return planes;
}

bool isJpeg(std::uint32_t format) {
    return format == PixelFormat::mjpeg || format == PixelFormat::jpeg;
}

// The picture in `planes` as BGRA, rows tight.
PixelBufferRef toBgra(SwsContext*& scale, const Planes& planes, AVPixelFormat source, int width, int height,
                      bool full) {
    // Reuses the context while size and format stay the same, and otherwise replaces it, which is
    // why `scale` is a reference. The picture is never resized.
    scale = sws_getCachedContext(scale, width, height, source, width, height, AV_PIX_FMT_BGRA, SWS_POINT,
                                 nullptr, nullptr, nullptr);
    if (!scale) return nullptr;
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    // Set on each call, because `full` is not among the values the cached context is matched by.
    // The output is full range; 0 leaves the brightness alone, and 1 << 16 is 1.0 in 16.16 fixed
    // point for contrast and saturation.
    sws_setColorspaceDetails(scale, coefficients, full ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);

    auto buffer = std::make_shared<PixelBuffer>();
    buffer->width = width;
    buffer->height = height;
    buffer->bytesPerRow = 4 * width;
    buffer->bytes.resize(std::size_t(buffer->bytesPerRow) * std::size_t(height));
    std::uint8_t* out[4] = {buffer->bytes.data(), nullptr, nullptr, nullptr};
    const int outStride[4] = {buffer->bytesPerRow, 0, 0, 0};
    if (sws_scale(scale, planes.data.data(), planes.stride.data(), 0, height, out, outStride) != height)
        return nullptr;
    if (source == AV_PIX_FMT_BGR0) // the padding byte is no alpha
        for (std::size_t i = 3; i < buffer->bytes.size(); i += 4)
            buffer->bytes[i] = 255;
    return buffer;
}

} // namespace

// Valid only after a successful `decode`. It reads the kept picture, so it costs no second
// decoding.
PixelBufferRef FrameConverter::Codec::decodedBgra() {
    Planes planes;
    for (std::size_t p = 0; p < 4; ++p) {
        planes.data[p] = decoded->data[p];
        planes.stride[p] = decoded->linesize[p];
    }
    return toBgra(scale, planes, AVPixelFormat(decoded->format), decoded->width, decoded->height,
                  fullRange());
}

FrameConverter::FrameConverter() : codec_(std::make_unique<Codec>()) {}
FrameConverter::~FrameConverter() = default;

PixelBufferRef FrameConverter::bgra(const RawFrame& raw) {
    if (isJpeg(raw.format)) return codec_->decode(raw.bytes) ? codec_->decodedBgra() : nullptr;
    const AVPixelFormat source = avFormat(raw.format);
    // An unknown format and a picture that is too short both end as no planes, and so as a null
    // result.
    const auto planes = source == AV_PIX_FMT_NONE ? std::nullopt : planesOf(raw, source);
    if (!planes) return nullptr;
    return toBgra(codec_->scale, *planes, source, raw.width, raw.height, raw.fullRange);
}

std::optional<CameraFrame> FrameConverter::grey(const RawFrame& raw, double time, bool withColor) {
    if (!isJpeg(raw.format)) {
        auto frame = LumaExtractor::extract(raw, time);
        // The colour picture is an extra: if its conversion fails, the grey frame is still
        // returned without it.
        if (frame && withColor)
            if (PixelBufferRef picture = bgra(raw)) frame->color = ColorSample{std::move(picture)};
        return frame;
    }
    if (!codec_->decode(raw.bytes)) return std::nullopt;
    const AVFrame* f = codec_->decoded;
    if (f->linesize[0] <= 0) return std::nullopt;
    // Counts whole rows with the decoder's padding, since `linesize` may be larger than the width.
    const auto size = std::size_t(f->linesize[0]) * std::size_t(f->height);
    // The decoder's first plane is wrapped as a grey picture, without copying, so that JPEG and
    // uncompressed pictures go through the same extraction.
    auto frame = LumaExtractor::extract(
        RawFrame{
            PixelFormat::grey, f->width, f->height, f->linesize[0], {f->data[0], size}, codec_->fullRange()},
        time);
    if (frame && withColor)
        if (PixelBufferRef picture = codec_->decodedBgra()) frame->color = ColorSample{std::move(picture)};
    return frame;
}

} // namespace velmo
