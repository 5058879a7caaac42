/*
 * Decodes an image file whole into premultiplied BGRA buffers with running end times.
 * ImageSequence::decode picks one of four decoders, by extension for HEIF and by content for the
 * rest, and hands it a Builder. Each decoder looks at the declared size, then for each frame polls
 * the stop token, charges the frame to the byte budget with admit, converts it through fromImage
 * and stores it with add; finish closes the sequence. A Failure returned on the way drops the
 * frames gathered so far.
 */
#include "media/ImageSequence.h"

#include "media/ImageDelays.h"
#include "media/MediaFile.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <libheif/heif.h>
#include <webp/decode.h>
#include <webp/demux.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace velmo {
namespace {

using Failure = ImageSequence::Failure;
using Result = Expected<ImageSequence, Failure>;

// The longest compressed file decoded from memory.
constexpr std::uintmax_t maxFileBytes = 256u << 20;

// Collects frames while keeping to the limits.
struct Builder {
    std::stop_token stop;
    ImageSequence sequence;
    std::size_t bytes = 0;
    double total = 0;

    // Counts a frame of this size against the byte budget; false over it.
    bool admit(int width, int height) {
        // The running sum is never lowered: 6144 × 6144 × 4 is 150,994,944 bytes, so a single
        // frame of the largest size fits and a second one is over the limit.
        bytes += std::size_t(width) * std::size_t(height) * 4;
        return bytes <= ImageSequence::maxBytes;
    }
    void add(PixelBufferRef frame, std::optional<double> delay) {
        // Delays are normalised before summing, so each end lies at least 0.01 s after the one
        // before: delays none, 0.05 and 0 give ends 0.1, 0.15 and 0.25.
        total += frameDelay(delay);
        sequence.ends.push_back(total);
        sequence.frames.push_back(std::move(frame));
    }
    // Moves the sequence out, so it is called once, as the last step. No frames at all counts as
    // unreadable.
    Result finish() {
        if (sequence.frames.empty()) return Unexpected{Failure::unreadable};
        sequence.duration = total;
        return std::move(sequence);
    }
};

// The size a picture is decoded at: its own, or scaled down to the longest side allowed.
std::pair<int, int> fitted(int width, int height) {
    const int side = std::max(width, height);
    if (side <= ImageSequence::maxSide) return {width, height};
    // 12288 × 3000 has scale 0.5 and becomes 6144 × 1500. The lower bound of 1 matters for thin
    // pictures: 61440 × 1 would otherwise round to height 0.
    const double scale = double(ImageSequence::maxSide) / side;
    return {std::max(1, int(std::lround(width * scale))), std::max(1, int(std::lround(height * scale)))};
}

// Tests the picture at full size, for decoders that must hold it whole before scaling: 8000 × 6000
// needs 192,000,000 bytes and is refused, though its fitted size would pass. long long keeps the
// product from overflowing int.
bool tooLargeWhole(long long width, long long height) {
    return width * height * 4 > (long long)ImageSequence::maxBytes;
}

// Premultiplied BGRA rows from a QImage, scaled down when above the longest side.
PixelBufferRef fromImage(QImage image) {
    const auto [w, h] = fitted(image.width(), image.height());
    if (w != image.width() || h != image.height())
        image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied); // BGRA in memory here
    // Scaling and conversion give a null image when memory runs out, so this one test covers both.
    if (image.isNull()) return nullptr;
    auto buffer = std::make_shared<PixelBuffer>();
    buffer->width = image.width();
    buffer->height = image.height();
    buffer->bytesPerRow = 4 * image.width();
    buffer->bytes.resize(std::size_t(buffer->bytesPerRow) * std::size_t(buffer->height));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(buffer->bytes.data() + std::size_t(y) * std::size_t(buffer->bytesPerRow),
                    image.constScanLine(y), std::size_t(buffer->bytesPerRow));
    return buffer;
}

// Straight-alpha RGBA rows into premultiplied BGRA.
PixelBufferRef fromRgba(const std::uint8_t* rgba, int stride, int width, int height) {
    // This QImage only wraps the caller's memory. fromImage converts to another format and copies
    // the rows out, so the caller may reuse or free its pixels once this returns.
    QImage image(rgba, width, height, stride, QImage::Format_RGBA8888);
    return fromImage(image);
}

std::optional<std::vector<std::uint8_t>> readAll(const std::string& path) {
    std::error_code error;
    // The size is checked before memory is reserved. An empty file passes as an empty vector and
    // is turned down later, when no reader accepts it.
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > maxFileBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) return std::nullopt;
    return bytes;
}

// Through Qt's readers, from the file's bytes: still images, GIF, TIFF pages.
Result decodeWithQt(const std::vector<std::uint8_t>& bytes, Builder& out) {
    QBuffer file;
    // fromRawData does not copy, so `bytes` has to outlive the reader.
    file.setData(
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    file.open(QIODevice::ReadOnly);
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    if (!reader.canRead()) return Unexpected{Failure::unreadable};
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return Unexpected{Failure::unreadable};
    // The frame count and delays come from gifDelays instead of the reader. It accepts only input
    // of at least 13 bytes, which makes the reads of bytes 6 to 9 valid; 0x40 0x01 there is a
    // width of 320.
    const auto gif = gifDelays(bytes);
    if (gif) // every frame is drawn on the whole logical screen
        size = size.expandedTo(QSize(bytes[6] | bytes[7] << 8, bytes[8] | bytes[9] << 8));
    const std::size_t count = gif ? gif->size() : std::size_t(std::max(reader.imageCount(), 1));
    if (count > ImageSequence::maxFrames) return Unexpected{Failure::tooLarge};
    const auto [w, h] = fitted(size.width(), size.height());
    // JPEG decodes straight at a smaller size; the other readers decode whole, then scale.
    if (w != size.width() && reader.format() == "jpeg")
        reader.setScaledSize(QSize(w, h));
    else if (tooLargeWhole(size.width(), size.height()))
        return Unexpected{Failure::tooLarge};
    for (std::size_t i = 0; i < count; ++i) {
        if (out.stop.stop_requested()) return Unexpected{Failure::cancelled};
        if (!out.admit(w, h)) return Unexpected{Failure::tooLarge};
        const QImage image = reader.read();
        if (image.isNull()) return Unexpected{Failure::unreadable};
        PixelBufferRef frame = fromImage(image);
        if (!frame) return Unexpected{Failure::unreadable};
        // w × h was charged already, so only the excess area is added. Comparing areas, not sides,
        // lets a picture turned by 90 degrees pass without an extra charge.
        if (const long long extra = 1LL * frame->width * frame->height - 1LL * w * h; extra > 0)
            if (!out.admit(int(extra), 1))
                return Unexpected{Failure::tooLarge}; // larger than the header said
        out.add(std::move(frame), gif ? (*gif)[i] : std::nullopt);
    }
    return out.finish();
}

// Animated PNG through FFmpeg's demuxer and decoder, which compose the frames.
Result decodeApng(const std::string& path, const std::vector<std::optional<double>>& delays, Builder& out) {
    if (delays.size() > ImageSequence::maxFrames) return Unexpected{Failure::tooLarge};
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    // The forced format, the "file:" prefix and the whitelist keep the path from choosing another
    // protocol or demuxer.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened =
        avformat_open_input(&format, ("file:" + path).c_str(), av_find_input_format("apng"), &options);
    av_dict_free(&options);
    // On failure avformat_open_input has freed the context itself, so the closing guard is set up
    // only after this test.
    if (opened < 0) return Unexpected{Failure::unreadable};
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> closeFormat(
        format, [](AVFormatContext* f) { avformat_close_input(&f); });
    if (format->nb_streams < 1) return Unexpected{Failure::unreadable};
    const AVCodecParameters* parameters = format->streams[0]->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0) return Unexpected{Failure::unreadable};
    if (tooLargeWhole(parameters->width, parameters->height)) return Unexpected{Failure::tooLarge};
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> freeDecoder(
        decoder, [](AVCodecContext* c) { avcodec_free_context(&c); });
    if (!decoder || avcodec_parameters_to_context(decoder, parameters) < 0 ||
        avcodec_open2(decoder, codec, nullptr) < 0)
        return Unexpected{Failure::unreadable};
    // These three are raw pointers, so from here to the free calls nothing may return early;
    // errors travel through `failure`.
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scale = nullptr;
    std::vector<std::uint8_t> rgba;
    std::optional<Failure> failure;
    const auto take = [&]() {
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            if (out.stop.stop_requested()) return void(failure = Failure::cancelled);
            if (out.sequence.frames.size() >= ImageSequence::maxFrames)
                return void(failure = Failure::tooLarge);
            const auto [w, h] = fitted(frame->width, frame->height);
            if (!out.admit(w, h)) return void(failure = Failure::tooLarge);
            // Source and target sizes match, so this step only changes the pixel format; scaling
            // is left to fromImage. The context is reused until the size or format changes.
            scale = sws_getCachedContext(scale, frame->width, frame->height, AVPixelFormat(frame->format),
                                         frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_POINT, nullptr,
                                         nullptr, nullptr);
            if (!scale) return void(failure = Failure::unreadable);
            rgba.resize(std::size_t(frame->width) * std::size_t(frame->height) * 4);
            std::uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
            const int strides[4] = {4 * frame->width, 0, 0, 0};
            sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides);
            // Read before add appends the frame, so it is this frame's index. Frames beyond the
            // stored delays get none, hence 0.1 s.
            const std::size_t index = out.sequence.frames.size();
            out.add(fromRgba(rgba.data(), 4 * frame->width, frame->width, frame->height),
                    index < delays.size() ? delays[index] : std::nullopt);
            av_frame_unref(frame);
        }
    };
    while (!failure && av_read_frame(format, packet) >= 0) {
        // A packet that the decoder refuses is skipped, and each packet read is released whether
        // it was sent or not.
        if (packet->stream_index == 0 && avcodec_send_packet(decoder, packet) >= 0) take();
        av_packet_unref(packet);
    }
    if (!failure) {
        // A null packet puts the decoder in draining mode, and take collects the frames it still
        // held back.
        avcodec_send_packet(decoder, nullptr);
        take();
    }
    sws_freeContext(scale);
    av_frame_free(&frame);
    av_packet_free(&packet);
    if (failure) return Unexpected{*failure};
    return out.finish();
}

// WebP, still or animated, through libwebp's demuxer; delays from the frames' timestamps.
Result decodeWebp(const std::vector<std::uint8_t>& bytes, Builder& out) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
        return Unexpected{Failure::unreadable};
    if (features.width <= 0 || features.height <= 0) return Unexpected{Failure::unreadable};
    if (tooLargeWhole(features.width, features.height)) return Unexpected{Failure::tooLarge};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return Unexpected{Failure::unreadable};
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    // Neither WebPData nor the decoder copies the file, so `bytes` must stay alive until the
    // decoder is gone.
    const WebPData data{bytes.data(), bytes.size()};
    std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> decoder(WebPAnimDecoderNew(&data, &options),
                                                                         WebPAnimDecoderDelete);
    WebPAnimInfo info;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info)) return Unexpected{Failure::unreadable};
    if (info.frame_count > ImageSequence::maxFrames) return Unexpected{Failure::tooLarge};
    const bool animated = features.has_animation;
    int previous = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
        if (out.stop.stop_requested()) return Unexpected{Failure::cancelled};
        const auto [w, h] = fitted(int(info.canvas_width), int(info.canvas_height));
        if (!out.admit(w, h)) return Unexpected{Failure::tooLarge};
        std::uint8_t* pixels = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder.get(), &pixels, &timestamp))
            return Unexpected{Failure::unreadable};
        const int width = int(info.canvas_width);
        // A timestamp marks the end of its frame in milliseconds, so the difference is the delay:
        // 100 then 250 gives 0.1 and 0.15 s. `pixels` belongs to the decoder and holds until the
        // next call, which fits because fromRgba copies.
        out.add(fromRgba(pixels, 4 * width, width, int(info.canvas_height)),
                animated ? std::optional<double>((timestamp - previous) / 1000.0) : std::nullopt);
        previous = timestamp;
    }
    return out.finish();
}

// HEIC and HEIF: every top-level image in file order, each turned as the file asks.
Result decodeHeif(const std::string& path, Builder& out) {
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), heif_context_free);
    if (!context || heif_context_read_from_file(context.get(), path.c_str(), nullptr).code != heif_error_Ok)
        return Unexpected{Failure::unreadable};
    const int count = heif_context_get_number_of_top_level_images(context.get());
    if (count < 1) return Unexpected{Failure::unreadable};
    if (std::size_t(count) > ImageSequence::maxFrames) return Unexpected{Failure::tooLarge};
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    heif_context_get_list_of_top_level_image_IDs(context.get(), ids.data(), count);
    for (const heif_item_id id : ids) {
        if (out.stop.stop_requested()) return Unexpected{Failure::cancelled};
        heif_image_handle* handle = nullptr;
        if (heif_context_get_image_handle(context.get(), id, &handle).code != heif_error_Ok)
            return Unexpected{Failure::unreadable};
        std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> keep(
            handle, heif_image_handle_release);
        const int width = heif_image_handle_get_width(handle);
        const int height = heif_image_handle_get_height(handle);
        if (width <= 0 || height <= 0) return Unexpected{Failure::unreadable};
        if (tooLargeWhole(width, height)) return Unexpected{Failure::tooLarge};
        const auto [w, h] = fitted(width, height);
        if (!out.admit(w, h)) return Unexpected{Failure::tooLarge};
        heif_image* image = nullptr;
        // Null options keep libheif's defaults, under which the stored rotations and mirrorings
        // are applied while decoding.
        if (heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
                .code != heif_error_Ok)
            return Unexpected{Failure::unreadable};
        std::unique_ptr<heif_image, void (*)(const heif_image*)> release(image, heif_image_release);
        int stride = 0;
        const std::uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
        if (!plane) return Unexpected{Failure::unreadable};
        // The stride can exceed 4 × width, so it is passed along, and the size is taken from the
        // decoded plane. Without a delay, three images end at 0.1, 0.2 and 0.3 s.
        out.add(fromRgba(plane, stride, heif_image_get_width(image, heif_channel_interleaved),
                         heif_image_get_height(image, heif_channel_interleaved)),
                std::nullopt);
    }
    return out.finish();
}

} // namespace

Expected<ImageSequence, Failure> ImageSequence::decode(const std::string& path, std::stop_token stop) {
    if (!MediaFile::readable(path)) return Unexpected{Failure::unreadable};
    Builder out{std::move(stop), {}, 0, 0};
    const std::string kind = MediaFile::extension(path);
    // HEIF is recognised by extension alone and read by libheif from the path; from here on the
    // content decides and the name no longer matters.
    if (kind == "heic" || kind == "heif") return decodeHeif(path, out);
    const auto bytes = readAll(path);
    if (!bytes) return Unexpected{Failure::unreadable};
    if (bytes->size() >= 12 && std::memcmp(bytes->data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes->data() + 8, "WEBP", 4) == 0)
        return decodeWebp(*bytes, out);
    // A still PNG yields no delays, so it falls through to Qt.
    if (const auto delays = apngDelays(*bytes)) return decodeApng(path, *delays, out);
    return decodeWithQt(*bytes, out);
}

} // namespace velmo
