/*
 * Loads one movie or image file on a background task, then answers each request for a picture from
 * the position of its own clock. The constructor starts the job, which posts its result back to
 * finishLoading; that sets the status and restarts the clock. From then on frame picks an image by
 * its end time or asks the movie player, and a playback failure releases everything and ends in
 * the failed status.
 */
#include "media/MediaSource.h"

#include "media/MediaFile.h"
#include "support/MainThread.h"

#include <algorithm>
#include <cmath>

namespace velmo {

MediaSource::MediaSource() : status_{Status::failed, unreadable} {}

MediaSource::MediaSource(std::string path, Clock clock, QObject* parent)
    : QObject(parent), path_(std::move(path)), clock_(std::move(clock)) {
    origin = clock_();
    if (!MediaFile::readable(path_)) {
        status_ = {Status::failed, unreadable};
        return;
    }
    // The job holds only the path; the result finds the source through `life`, or finds it gone.
    loading_ = TaskPool::shared().run([life = life_.link(), path = path_](std::stop_token stop) {
        auto loaded = std::make_shared<Loaded>();
        if (MediaFile::isMovie(path)) {
            loaded->player = MoviePlayer::open(path);
            // The player gives no reason when it cannot open a file, so every such case counts as
            // unreadable.
            if (!loaded->player) loaded->failure = ImageSequence::Failure::unreadable;
        } else {
            auto decoded = ImageSequence::decode(path, stop);
            if (decoded)
                loaded->images = std::move(decoded.value());
            else
                loaded->failure = decoded.error();
        }
        if (stop.stop_requested()) return;
        life.post([loaded](MediaSource& source) { source.finishLoading(std::move(*loaded)); });
    });
}

MediaSource::~MediaSource() = default;

void MediaSource::finishLoading(Loaded loaded) {
    if (!loading_.active()) return; // stopped meanwhile
    loading_.release();
    if (loaded.failure) {
        if (*loaded.failure != ImageSequence::Failure::cancelled)
            fail(*loaded.failure == ImageSequence::Failure::tooLarge ? tooLarge : unreadable);
        return;
    }
    // Playback counts from here, not from construction, so a slow load does not skip the
    // beginning.
    origin = clock_();
    phase = 0;
    if (loaded.player) {
        player_ = std::move(loaded.player);
        orientation = player_->movie().orientation;
        status_ = {Status::loop, {}};
    } else {
        images_ = std::move(loaded.images);
        current_ = images_->frames.front();
        status_ = {images_->frames.size() > 1 ? Status::loop : Status::still, {}};
    }
    emit changed();
}

void MediaSource::fail(const char* message) {
    status_ = {Status::failed, message};
    emit changed();
}

PixelBufferRef MediaSource::frame(double time) {
    if (images_ && images_->frames.size() > 1) {
        // The ends are running totals, and the first one after t marks the frame. With ends 0.1
        // and 0.3 and a duration of 0.3, position 0.35 wraps to 0.05 and gives frame 0, while
        // exactly 0.1 already gives frame 1.
        const double t = std::fmod(position(time), images_->duration);
        const auto due = std::upper_bound(images_->ends.begin(), images_->ends.end(), t);
        const auto index = due == images_->ends.end() ? 0 : std::size_t(due - images_->ends.begin());
        current_ = images_->frames[index];
    } else if (player_) {
        if (player_->failed()) {
            // With the player gone, later calls return no picture and do not report the failure
            // again.
            stop();
            fail(playbackFailed);
            return nullptr;
        }
        if (PixelBufferRef picture = player_->frame(position(time))) current_ = std::move(picture);
    }
    return current_;
}

void MediaSource::stop() {
    loading_.cancel();
    loading_ = {};
    player_.reset();
    images_.reset();
    current_.reset();
}

void MediaSource::setRate(float newRate) {
    if (newRate == rate) return;
    // A source without a file has no clock, and calling an empty std::function throws.
    const double now = clock_ ? clock_() : 0;
    // Banks the time played at the old rate before the origin moves. From origin 10 at rate 1, a
    // change to 0.5 at 14 makes the phase 4, so the position at 16 is 5.
    phase += std::max(now - origin, 0.0) * double(rate);
    origin = now;
    rate = newRate;
}

void MediaSource::restart() {
    origin = clock_ ? clock_() : 0;
    phase = 0;
    // Images need no seek, since frame finds them from the position alone.
    if (player_) player_->seek(0);
}

} // namespace velmo
