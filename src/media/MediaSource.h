#pragma once
// The player of one surface's movie or image file. It loads the file in the background once,
// then plays it on a clock of its own (origin, phase, rate): movies through MoviePlayer, stills
// and animations from frames decoded up front. The renderer asks for the picture once a frame.
// Main thread only.

#include "media/ImageSequence.h"
#include "media/MoviePlayer.h"
#include "media/PixelBuffer.h"
#include "support/MainThread.h"
#include "support/TaskPool.h"

#include <QObject>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmo {

class MediaSource : public QObject {
    Q_OBJECT
public:
    struct Status {
        enum Kind { loading, still, loop, failed };
        Kind kind = loading;
        std::string message; // failed: what the user reads

        bool operator==(const Status&) const = default;
    };
    using Clock = std::function<double()>; // host seconds

    static constexpr const char* unreadable =
        "Can\u2019t read this file. Locate it or choose a supported image or movie.";
    static constexpr const char* tooLarge = "Image sequence too large. Export it as a movie.";
    static constexpr const char* playbackFailed = "Playback failed. Try another local movie.";

    // A source without a file: it never has a picture.
    MediaSource();
    // Starts loading the file at `path` at once.
    MediaSource(std::string path, Clock clock, QObject* parent = nullptr);
    ~MediaSource() override;

    const std::string& path() const { return path_; }
    const Status& status() const { return status_; }

    // The picture to show at host time `time`, or none while there is none (loading, failed, no
    // file). The same buffer again means the picture has not changed.
    PixelBufferRef frame(double time);
    // Ends playback and releases everything it holds; the source is then inert.
    void stop();

    // The clock: the position at host time T is phase + max(T − origin, 0) × rate.
    double origin = 0;
    double phase = 0;
    float rate = 1; // 0 while paused
    // Changes the rate, keeping the position where it is now.
    void setRate(float newRate);
    // Back to the first frame.
    void restart();

    // How the stored picture is turned for display, as the 2 × 2 matrix (a, b, c, d) that takes
    // stored pixel offsets to displayed ones: (1, 0, 0, 1) unturned.
    std::array<float, 4> orientation{1, 0, 0, 1};

signals:
    void changed();

private:
    struct Loaded {
        std::unique_ptr<MoviePlayer> player;
        std::optional<ImageSequence> images;
        std::optional<ImageSequence::Failure> failure;
    };
    void finishLoading(Loaded loaded);
    void fail(const char* message);
    double position(double time) const { return phase + std::max(time - origin, 0.0) * double(rate); }

    std::string path_;
    Clock clock_;
    Status status_;
    MainThread::Lifeline<MediaSource> life_{this};
    TaskPool::Ticket loading_;
    std::unique_ptr<MoviePlayer> player_;
    std::optional<ImageSequence> images_;
    PixelBufferRef current_;
};

} // namespace velmo
