// Movie playback against the ffmpeg command line, side by side in one run: a 1080p H.264 movie
// decoded, turned into BGRA and uploaded as camera textures, frame by frame, versus ffmpeg
// decoding the same file to null. Counters: frames a second of each, and their ratio.

#include "media/MoviePlayer.h"
#include "render/CameraTexture.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <epoxy/egl.h>
#include <filesystem>
#include <memory>
#include <string>

namespace velmo {
namespace {

constexpr int frames = 90; // three seconds at 30 frames a second

struct Fixture {
    std::filesystem::path folder;
    std::string movie;
    Fixture() {
        std::string name = (std::filesystem::temp_directory_path() / "velmo-bench-XXXXXX").string();
        if (!::mkdtemp(name.data())) return;
        folder = name;
        movie = (folder / "1080p.mp4").string();
        const std::string make =
            "ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc2=s=1920x1080:r=30 -frames:v " +
            std::to_string(frames) + " -c:v libx264 -preset veryfast -pix_fmt yuv420p '" + movie + "'";
        if (std::system(make.c_str()) != 0) movie.clear();
    }
    ~Fixture() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
};

// A headless OpenGL 4.5 core context for the uploads.
bool makeContext() {
    EGLDisplay display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API))
        return false;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 4,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 5,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    return context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void decodeAndUpload1080p(benchmark::State& state) {
    static const Fixture fixture;
    if (fixture.movie.empty()) return state.SkipWithError("ffmpeg could not make the movie");
    if (!makeContext()) return state.SkipWithError("no OpenGL 4.5 context");
    const std::string reference = "ffmpeg -nostdin -loglevel error -i '" + fixture.movie + "' -f null -";
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto player = MoviePlayer::open(fixture.movie);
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
