// Movie playback against the ffmpeg command line, side by side in one run: a 1080p H.264 movie
// decoded, turned into BGRA and uploaded as camera textures, frame by frame, versus ffmpeg
// decoding the same file to null. Counters: frames a second of each, and their ratio.

#include "harness/EglContext.h"
#include "media/MediaFixtures.h"
#include "media/MoviePlayer.h"
#include "render/CameraTexture.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <epoxy/gl.h>
#include <memory>
#include <string>

namespace velmo {
namespace {

constexpr int frames = 90; // three seconds at 30 frames a second

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void decodeAndUpload1080p(benchmark::State& state) {
    static const std::string movie =
        test::ffmpeg("-f lavfi -i testsrc2=s=1920x1080:r=30 -frames:v " + std::to_string(frames) +
                         " -c:v libx264 -preset veryfast -pix_fmt yuv420p",
                     "1080p.mp4")
            .string();
    if (movie.empty()) return state.SkipWithError("ffmpeg could not make the movie");
    static std::string error;
    static const auto context = test::GlContext::create(error);
    if (!context) return state.SkipWithError("no OpenGL 4.5 context");
    const std::string reference = "ffmpeg -nostdin -loglevel error -i '" + movie + "' -f null -";
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto player = MoviePlayer::open(movie);
        if (!player) return state.SkipWithError("the movie does not open");
        PixelBufferRef last;
        for (int k = 0; k < frames; ++k) {
            const double time = k / 30.0;
            player->waitFor(time);
            PixelBufferRef picture = player->frame(time);
            if (!picture || picture == last) return state.SkipWithError("a frame was missed");
            benchmark::DoNotOptimize(CameraTexture::make(*picture));
            last = std::move(picture);
        }
        glFinish();
        ours += seconds(start);

        start = std::chrono::steady_clock::now();
        if (std::system(reference.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
        theirs += seconds(start);
    }
    const double n = double(state.iterations()) * frames;
    state.counters["velmo_fps"] = n / ours;
    state.counters["ffmpeg_fps"] = n / theirs;
    state.counters["ratio"] = theirs / ours; // our rate over ffmpeg's
}
BENCHMARK(decodeAndUpload1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
} // namespace velmo
