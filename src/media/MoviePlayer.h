#pragma once
// A looping, muted movie player over FFmpeg for one surface: the file is opened as a local file
// with the demuxer its extension names, and a decoder thread keeps a small queue of BGRA frames
// (libswscale) ahead of the position the surface asks for. Looping is a seek back to the start;
// times run on from loop to loop, so the position only moves back on a restart.

#include "media/PixelBuffer.h"
#include "support/Expected.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace velmo {

class MoviePlayer {
public:
    // What loading learns of a movie before it plays.
    struct Movie {
        double duration = 0;
        std::array<float, 4> orientation{1, 0, 0, 1};
        int width = 0;
        int height = 0;
    };

    // Opens the movie at `path` (a local regular file named .mov, .mp4 or .m4v) and starts
    // decoding; none when it is no movie with a finite positive duration and a video track this
    // build decodes. Blocks while it reads the header: call it off the main thread.
    static std::unique_ptr<MoviePlayer> open(const std::string& path);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    const Movie& movie() const { return movie_; }

    // The newest frame due at `position` seconds (counted on across loops), the same buffer as
    // last time while no newer one is due; none before the first frame is decoded.
    PixelBufferRef frame(double position);
    // Starts decoding again from `position`, for a restart; the last frame stays until then.
    void seek(double position);
    // Waits until a frame due at `position` is decoded or decoding failed (for tests and
    // benchmarks; the frame loop never waits).
    void waitFor(double position);
    // Decoding stopped on an error.
    bool failed() const;

private:
    struct Codec;
    struct Queued {
        double time;
        PixelBufferRef picture;
    };
    explicit MoviePlayer(std::unique_ptr<Codec> codec);
    void decode(std::stop_token stop);

    std::unique_ptr<Codec> codec_;
    Movie movie_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Queued> queue_;
    std::optional<double> seekTo_;
    double wanted_ = 0;
    bool failed_ = false;
    PixelBufferRef current_;
    std::jthread thread_; // last: stops before the rest goes
};

} // namespace velmo
