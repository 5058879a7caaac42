/*
 * Opens a movie with FFmpeg and decodes it on a thread of its own into a short queue of timed BGRA
 * pictures. The caller's thread takes pictures that are due and leaves its position behind, which
 * tells the decoder what is already too late to convert. The mutex guards the queue, the pending
 * seek, the wanted position and the failure flag; the codec state belongs to the decoder thread
 * once that runs. Each end of file rewinds and raises the loop count, so that times keep growing.
 */
#include "media/MoviePlayer.h"

#include "media/ImageDelays.h"
#include "media/MediaFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>

namespace velmo {

// Owns the FFmpeg objects. The destructor copes with those still null, so open can return at any
// step and leave the cleanup to it.
struct MoviePlayer::Codec {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scale = nullptr;
    int stream = -1;
    double timeBase = 0;
    std::int64_t start = 0;
    double frameTime = 1.0 / 30;
    bool draining = false;

    ~Codec() {
        sws_freeContext(scale);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }

    // 1: a frame in `frame`; 0: the end of the movie; −1: an error.
    int next() {
        // Asks the decoder first and feeds it a packet only when it wants more, since one packet
        // may yield no frame or several.
        for (;;) {
            const int received = avcodec_receive_frame(decoder, frame);
            if (received == 0) return 1;
            if (received == AVERROR_EOF) return 0;
            if (received != AVERROR(EAGAIN)) return -1;
            const int read = av_read_frame(format, packet);
            if (read == AVERROR_EOF) {
                if (draining) return 0;
                // A null packet makes the decoder hand out the frames it still holds back; without
                // it the last pictures of each loop would be lost.
                draining = true;
                if (avcodec_send_packet(decoder, nullptr) < 0) return -1;
                continue;
            }
            if (read < 0) return -1;
            // Packets of other streams count as sent and are passed over.
            const int sent = packet->stream_index == stream ? avcodec_send_packet(decoder, packet) : 0;
            av_packet_unref(packet);
            // A damaged packet is skipped and decoding goes on; other errors end it.
            if (sent < 0 && sent != AVERROR_INVALIDDATA) return -1;
        }
    }

    bool rewind() {
        draining = false;
        // A drained decoder takes no more packets until it is flushed. The flush also drops frames
        // left over from before the seek.
        avcodec_flush_buffers(decoder);
        return av_seek_frame(format, stream, start, AVSEEK_FLAG_BACKWARD) >= 0;
    }

    PixelBufferRef convert() {
        // Reuses the context while size and format stay the same and replaces it when they change
        // in mid-stream. Source and target sizes are equal, so only the pixel format is converted.
        scale = sws_getCachedContext(scale, frame->width, frame->height, AVPixelFormat(frame->format),
                                     frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr,
                                     nullptr, nullptr);
        if (!scale) return nullptr;
        const int* coefficients =
            sws_getCoefficients(frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
        // The source range follows the frame, the output is full range. Brightness 0 and 1 << 16
        // for contrast and saturation, which is 1.0 in 16.16 fixed point, leave the picture
        // unadjusted.
        sws_setColorspaceDetails(scale, coefficients, frame->color_range == AVCOL_RANGE_JPEG, coefficients, 1,
                                 0, 1 << 16, 1 << 16);
        auto picture = std::make_shared<PixelBuffer>();
        picture->width = frame->width;
        picture->height = frame->height;
        // Rows are packed without padding: 1920 pixels take 7680 bytes.
        picture->bytesPerRow = 4 * frame->width;
        picture->bytes.resize(std::size_t(picture->bytesPerRow) * std::size_t(frame->height));
        std::uint8_t* planes[4] = {picture->bytes.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {picture->bytesPerRow, 0, 0, 0};
        if (sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides) !=
            frame->height)
            return nullptr;
        return picture;
    }
};

std::unique_ptr<MoviePlayer> MoviePlayer::open(const std::string& path) {
    if (!MediaFile::readable(path) || !MediaFile::isMovie(path)) return nullptr;
    auto codec = std::make_unique<Codec>();
    if (!codec->packet || !codec->frame) return nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // "file:" keeps the path a path: nothing in it can name another protocol.
    const int opened =
        avformat_open_input(&codec->format, ("file:" + path).c_str(), av_find_input_format("mov"), &options);
    av_dict_free(&options);
    if (opened < 0) return nullptr;
    if (avformat_find_stream_info(codec->format, nullptr) < 0) return nullptr;

    AVStream* video = nullptr;
    for (unsigned i = 0; i < codec->format->nb_streams; ++i) {
        AVStream* s = codec->format->streams[i];
        // Takes the first video stream that is not an attached picture such as cover art; the
        // demuxer drops the packets of all the others, further video tracks included.
        if (!video && s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            video = s;
        else
            s->discard = AVDISCARD_ALL; // muted: sound is never read
    }
    if (!video) return nullptr;
    Movie movie;
    // The container's duration counts in units of AV_TIME_BASE, so 12500000 is 12.5 seconds; the
    // track's own duration is the fallback.
    movie.duration = codec->format->duration != AV_NOPTS_VALUE
                         ? double(codec->format->duration) / AV_TIME_BASE
                     : video->duration != AV_NOPTS_VALUE ? double(video->duration) * av_q2d(video->time_base)
                                                         : 0;
    // decode divides by the duration and adds it once per loop, so it must be finite and above
    // zero.
    if (!std::isfinite(movie.duration) || movie.duration <= 0) return nullptr;
    std::size_t sideSize = 0;
    if (const auto* matrix = av_stream_get_side_data(video, AV_PKT_DATA_DISPLAYMATRIX, &sideSize);
        matrix && sideSize >= 9 * sizeof(std::int32_t)) {
        std::int32_t m[9];
        std::memcpy(m, matrix, sizeof m);
        movie.orientation = orientationOf(std::span<const std::int32_t, 9>(m, 9));
    }

    const AVCodec* decoder = avcodec_find_decoder(video->codecpar->codec_id);
    if (!decoder || !(codec->decoder = avcodec_alloc_context3(decoder))) return nullptr;
    if (avcodec_parameters_to_context(codec->decoder, video->codecpar) < 0) return nullptr;
    codec->decoder->thread_count = 0; // as many as the machine has
    if (avcodec_open2(codec->decoder, decoder, nullptr) < 0) return nullptr;
    movie.width = codec->decoder->width;
    movie.height = codec->decoder->height;
    if (movie.width <= 0 || movie.height <= 0) return nullptr;
    codec->stream = video->index;
    codec->timeBase = av_q2d(video->time_base);
    codec->start = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
    // A rate of 25/1 gives 0.04 seconds per frame; without a usable rate the default of 1/30
    // stays.
    if (video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0)
        codec->frameTime = 1 / av_q2d(video->avg_frame_rate);

    std::unique_ptr<MoviePlayer> player(new MoviePlayer(std::move(codec)));
    // Must be set before the thread starts, because decode reads the duration without the lock.
    player->movie_ = movie;
    player->thread_ = std::jthread([p = player.get()](std::stop_token stop) { p->decode(stop); });
    return player;
}

MoviePlayer::MoviePlayer(std::unique_ptr<Codec> codec) : codec_(std::move(codec)) {}

// Only asks the thread to stop. The join follows when thread_ is destroyed, ahead of the codec and
// queue that decode still uses.
MoviePlayer::~MoviePlayer() {
    thread_.request_stop();
    wake_.notify_all();
}

// Runs until a stop or an error: waits for room or a seek, decodes one frame without the lock,
// then queues it with its time counted across loops.
void MoviePlayer::decode(std::stop_token stop) {
    constexpr std::size_t ahead = 3;
    Codec& c = *codec_;
    const double duration = movie_.duration;
    double loop = 0;
    double skipBefore = 0;
    bool decodedThisLoop = false;
    while (!stop.stop_requested()) {
        double wanted;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, stop, [&] { return seekTo_ || queue_.size() < ahead; });
            if (stop.stop_requested()) return;
            if (seekTo_) {
                const double target = std::max(*seekTo_, 0.0);
                seekTo_.reset();
                queue_.clear();
                // Released while the file is repositioned, so that frame never waits for the disk.
                lock.unlock();
                // A seek to 25 in a 10-second movie gives loop 2. Decoding restarts at the
                // beginning, with times from 20, and skipBefore discards what ends by 25.
                loop = std::floor(target / duration);
                skipBefore = target;
                if (!c.rewind()) break;
                lock.lock();
            }
            wanted = std::max(wanted_, skipBefore);
        }
        const int got = c.next();
        if (got < 0) break;
        if (got == 0) {
            // Without this check, a file that yields no pictures would be rewound for ever.
            if (!decodedThisLoop) break; // a whole pass without a picture
            decodedThisLoop = false;
            loop += 1;
            if (!c.rewind()) break;
            continue;
        }
        decodedThisLoop = true;
        const std::int64_t pts =
            c.frame->best_effort_timestamp != AV_NOPTS_VALUE ? c.frame->best_effort_timestamp : c.start;
        // With a time base of 1/600, a start of 0 and a duration of 10, pts 300 in loop 2 becomes
        // 20.5. A timestamp before the start counts as the start.
        const double time = loop * duration + std::max(0.0, double(pts - c.start) * c.timeBase);
        // A frame a later one replaces before it is shown is not converted.
        if (time + c.frameTime <= wanted) {
            av_frame_unref(c.frame);
            continue;
        }
        PixelBufferRef picture = c.convert();
        av_frame_unref(c.frame);
        if (!picture) break;
        std::lock_guard lock(mutex_);
        if (seekTo_) continue; // decoded before the seek: dropped
        queue_.push_back({time, std::move(picture)});
        wake_.notify_all();
    }
    std::lock_guard lock(mutex_);
    // The loop is left by a break only on failure, but a stop that arrives meanwhile is not
    // reported as one.
    failed_ = !stop.stop_requested();
    wake_.notify_all();
}

PixelBufferRef MoviePlayer::frame(double position) {
    std::lock_guard lock(mutex_);
    wanted_ = position;
    bool taken = false;
    // Takes every frame that is due and keeps the last. With 1.00, 1.04 and 1.08 queued, position
    // 1.05 discards the first and shows the second.
    while (!queue_.empty() && queue_.front().time <= position) {
        current_ = std::move(queue_.front().picture);
        queue_.pop_front();
        taken = true;
    }
    if (taken) wake_.notify_all();
    return current_;
}

void MoviePlayer::seek(double position) {
    std::lock_guard lock(mutex_);
    seekTo_ = position;
    // Without this, a restart from 30 seconds would have the decoder skip the opening frames as
    // too late until the next call to frame.
    wanted_ = position;
    queue_.clear();
    wake_.notify_all();
}

void MoviePlayer::waitFor(double position) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] {
        // A full queue also ends the wait, since the decoder adds nothing until a frame is taken;
        // the 3 must match ahead in decode.
        return failed_ || (!queue_.empty() && queue_.front().time <= position) || queue_.size() >= 3;
    });
}

bool MoviePlayer::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

} // namespace velmo
