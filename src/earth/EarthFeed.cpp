/*
 * Keeps a globe's live pictures fresh with one loop per needed layer. `sync` starts a loop with
 * `step`, which sleeps or fetches; `finish` passes the answer to `apply`, which swaps the held
 * picture and status and notifies observers, then sleeps until the next `step`. With the default
 * services, fetching and decoding run on the task pool while callbacks return to the main thread,
 * so the maps carry no lock. Loops make no GL calls: new pictures wait in `textures_` and retired
 * texture names in `released_` until `bind` runs with a current context.
 */
#include "earth/EarthFeed.h"

#include "document/Face.h"
#include "earth/EarthAtlas.h"
#include "earth/EarthData.h"
#include "support/MainThread.h"
#include "support/TaskPool.h"

#include <QDateTime>
#include <QLocale>
#include <QSocketNotifier>
#include <algorithm>
#include <cmath>
#include <png.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace velmo {

namespace {

// Both are in seconds: the first is how long a cloud picture counts as fresh, the second how long
// it may still be shown while newer fetches fail.
constexpr double threeHours = 10'800;
constexpr double oneDay = 86'400;

// A one-shot timer on CLOCK_BOOTTIME, so a sleep keeps counting while the computer is suspended,
// read by the event loop: no thread waits for hours.
class BootTimer {
public:
    BootTimer(double seconds, std::function<void()> wake) : wake_(std::move(wake)) {
        fd_ = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd_ < 0) return;
        // A timerfd armed with a zero time is disarmed and would never fire, so zero and negative
        // waits become one millisecond. A wait of 1.5 is split into 1 second and 500,000,000
        // nanoseconds.
        const double s = std::max(seconds, 1e-3);
        itimerspec spec{};
        spec.it_value.tv_sec = time_t(s);
        spec.it_value.tv_nsec = long((s - std::floor(s)) * 1e9);
        timerfd_settime(fd_, 0, &spec, nullptr);
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            std::uint64_t expirations = 0;
            // The descriptor is non-blocking, so a wake-up without an expiry fails the read and
            // leaves the timer armed.
            if (read(fd_, &expirations, sizeof expirations) <= 0) return;
            notifier_->setEnabled(false);
            // The callback is moved to a local first, because running it usually replaces the
            // `Pending` that owns this timer and so destroys the object. Nothing after the call
            // may touch a member.
            if (auto wake = std::exchange(wake_, {})) wake();
        });
    }
    ~BootTimer() {
        // The notifier must go before the descriptor is closed, or the event loop would still
        // watch a number the system may hand out again.
        notifier_.reset();
        if (fd_ >= 0) close(fd_);
    }
    BootTimer(const BootTimer&) = delete;
    BootTimer& operator=(const BootTimer&) = delete;

private:
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> wake_;
};

// Groups digits as the user's locale does, so 1234 reads "1,234" in US English.
QString localNumber(std::size_t n) {
    return QLocale().toString(qulonglong(n));
}

} // namespace

// One layer's refresh loop: whatever it waits for (a sleep or a fetch). Dropping it cancels the
// wait, and the weak handles its callbacks hold then find nothing.
struct EarthFeed::Loop {
    // Each stage of the loop overwrites this handle, which releases the wait that has just ended.
    Pending waiting;
};

EarthFeed::EarthFeed(Services services) : services_(std::move(services)) {
    if (!services_.clock) services_.clock = EarthData::wallClock;
    if (!services_.sleep) {
        services_.sleep = [](double seconds, std::function<void()> wake) -> Pending {
            return std::make_shared<BootTimer>(seconds, std::move(wake));
        };
    }
    if (!services_.fetch) {
        services_.fetch = [](EarthLayer layer, std::function<void(std::optional<Result>)> done) -> Pending {
            // The ticket is the `Pending` of the fetch, so dropping the loop drops it as well. A
            // job that sees the stop request posts nothing. If the stop comes after the post,
            // `done` still runs, and the weak loop handle inside it makes it do nothing.
            auto ticket = std::make_shared<TaskPool::Ticket>(
                TaskPool::shared().run([layer, done = std::move(done)](std::stop_token stop) mutable {
                    auto result = fetch(layer, EarthData::Sources{}, stop);
                    if (stop.stop_requested()) return;
                    MainThread::post([done = std::move(done), result = std::move(result)]() mutable {
                        done(std::move(result));
                    });
                }));
            return ticket;
        };
    }
}

EarthFeed::~EarthFeed() {
    // Loops end first, so that no callback can reach the feed while its textures are being
    // collected and deleted.
    tasks_.clear();
    for (auto& [layer, held] : textures_)
        if (held.texture) released_.push_back(held.texture);
    if (!released_.empty()) glDeleteTextures(GLsizei(released_.size()), released_.data());
    atlas_.reset();
}

std::set<EarthLayer> EarthFeed::needed(std::span<const Face> faces) {
    std::set<EarthLayer> layers;
    for (const Face& f : faces) {
        // Unset options count as on: a globe face with no settings needs all four layers. Clouds
        // are skipped when their opacity is set to 0, and lightning has no switch of its own but
        // follows the storms.
        if (!f.visible || f.library() != MaterialLibrary::effects || f.effect != Effect::blueMarble) continue;
        if (f.weather.value_or(true) && (!f.cloudOpacity || *f.cloudOpacity > 0))
            layers.insert(EarthLayer::weather);
        if (f.storms.value_or(true)) layers.insert({EarthLayer::storms, EarthLayer::lightning});
        if (f.fires.value_or(true)) layers.insert(EarthLayer::fires);
    }
    return layers;
}

std::set<EarthLayer> EarthFeed::running() const {
    std::set<EarthLayer> layers;
    for (const auto& [layer, loop] : tasks_)
        layers.insert(layer);
    return layers;
}

void EarthFeed::sync(std::span<const Face> faces) {
    const auto wanted = needed(faces);
    bool changed = false;
    for (const EarthLayer layer :
         {EarthLayer::weather, EarthLayer::storms, EarthLayer::fires, EarthLayer::lightning}) {
        const bool held = tasks_.contains(layer);
        if (wanted.contains(layer) && !held) {
            // The loop must be in the map before `step` runs, since `step` looks it up there and
            // returns when it is absent.
            tasks_[layer] = std::make_shared<Loop>();
            step(layer);
        } else if (!wanted.contains(layer) && held) {
            tasks_.erase(layer);
            // Clouds keep their picture, status and check time when no face needs them. If a globe
            // returns within three hours, `step` then waits out the rest instead of downloading
            // again.
            if (layer != EarthLayer::weather) {
                drop(layer);
                changed |= status_.erase(layer) > 0;
            }
        }
    }
    if (changed) publish();
}

double EarthFeed::interval(EarthLayer layer) {
    switch (layer) {
    case EarthLayer::weather:
        return threeHours;
    case EarthLayer::storms:
        return 1'800;
    case EarthLayer::fires:
        return 3'600;
    case EarthLayer::lightning:
        return 60;
    }
    return 300;
}

// Gives 300 seconds for clouds, storms and fires, and 60 for lightning, so a failure never waits
// longer than a success.
double EarthFeed::failurePause(EarthLayer layer) {
    return std::min(interval(layer), 300.0);
}

// Steps 1 to 3 of a loop: the clouds' three-hour rule, then the fetch.
void EarthFeed::step(EarthLayer layer) {
    const auto found = tasks_.find(layer);
    if (found == tasks_.end()) return;
    const std::weak_ptr<Loop> loop = found->second;
    if (layer == EarthLayer::weather && cloudCheck_) {
        // A picture checked 1,000 seconds ago makes the loop sleep 9,800 more. From three hours up
        // to a day the old picture stays on screen during the fetch. A negative age means the wall
        // clock was set back, so the age can't be relied on and the clouds are cleared, as they
        // are after a full day.
        const double age = services_.clock() - *cloudCheck_;
        if (age >= 0 && age < threeHours) {
            found->second->waiting = services_.sleep(threeHours - age, [this, layer, loop] {
                if (loop.lock()) step(layer);
            });
            return;
        }
        if (age < 0 || age >= oneDay) {
            clearClouds();
            publish();
        }
    }
    found->second->waiting = services_.fetch(layer, [this, layer, loop](std::optional<Result> result) {
        if (loop.lock()) finish(layer, std::move(result));
    });
}

void EarthFeed::finish(EarthLayer layer, std::optional<Result> result) {
    const bool succeeded = result.has_value();
    apply(layer, std::move(result));
    // Looked up again because `apply` notifies observers, and one of them may call `sync` and end
    // this loop.
    const auto found = tasks_.find(layer);
    if (found == tasks_.end()) return;
    const std::weak_ptr<Loop> loop = found->second;
    found->second->waiting =
        services_.sleep(succeeded ? interval(layer) : failurePause(layer), [this, layer, loop] {
            if (loop.lock()) step(layer);
        });
}

void EarthFeed::apply(EarthLayer layer, std::optional<Result> result) {
    if (layer == EarthLayer::weather) {
        // Only the picture is passed on; the status text of a weather result is ignored, as
        // `applyClouds` chooses its own.
        applyClouds(result ? std::optional(std::move(result->picture)) : std::nullopt, services_.clock());
    } else {
        if (result) {
            hold(layer, std::move(result->picture));
            status_[layer] = std::move(result->status);
        } else {
            // Point layers get no grace period: one failed fetch removes the old points at once,
            // unlike the clouds, which may stay for a day.
            drop(layer);
            status_[layer] = "Unavailable";
        }
        publish();
    }
}

void EarthFeed::applyClouds(std::optional<EarthPicture> clouds, double now) {
    if (clouds) {
        cloudCheck_ = now;
        hold(EarthLayer::weather, std::move(*clouds));
        // A failure leaves `cloudCheck_` alone, so the age keeps growing from the last success and
        // the next `step` tries again after the failure pause. With a check 20,000 seconds old the
        // status is "Cached"; at 86,400 the picture is dropped and "Built-in" is shown.
        status_[EarthLayer::weather] = "Live";
    } else if (cloudCheck_ && now - *cloudCheck_ >= 0 && now - *cloudCheck_ < oneDay) {
        status_[EarthLayer::weather] = "Cached";
    } else {
        clearClouds();
        status_[EarthLayer::weather] = "Built-in";
    }
    publish();
}

// Doesn't notify observers; callers publish once they have settled the new status. Without a check
// time, the next `step` fetches without sleeping.
void EarthFeed::clearClouds() {
    cloudCheck_.reset();
    drop(EarthLayer::weather);
    status_.erase(EarthLayer::weather);
}

void EarthFeed::hold(EarthLayer layer, EarthPicture picture) {
    drop(layer);
    // The size is stored apart from the picture, because `texture` discards the picture after
    // upload and `cloudReport` still needs the numbers.
    Held& held = textures_[layer];
    held.width = picture.width;
    held.height = picture.height;
    held.picture = std::move(picture);
}

void EarthFeed::drop(EarthLayer layer) {
    const auto found = textures_.find(layer);
    if (found == textures_.end()) return;
    // Results arrive without a current GL context, so the name is only queued here for deletion.
    if (found->second.texture) released_.push_back(found->second.texture);
    textures_.erase(found);
}

std::optional<std::string> EarthFeed::cloudReport() const {
    const auto held = textures_.find(EarthLayer::weather);
    if (!cloudCheck_ || held == textures_.end()) return std::nullopt;
    const auto checked = QDateTime::fromMSecsSinceEpoch(std::int64_t(*cloudCheck_ * 1000)).toLocalTime();
    return std::to_string(held->second.width) + " × " + std::to_string(held->second.height) + " · Checked " +
           QLocale().toString(checked.time(), QLocale::ShortFormat).toStdString();
}

std::shared_ptr<void> EarthFeed::observe(std::function<void()> changed) {
    // The caller holds the only owning pointer and the feed a weak one, so ignoring the answer
    // ends the subscription at once.
    auto listener = std::make_shared<std::function<void()>>(std::move(changed));
    observers_.push_back(listener);
    return listener;
}

void EarthFeed::publish() {
    std::erase_if(observers_, [](const auto& o) { return o.expired(); });
    const auto listeners = observers_; // a listener may subscribe or drop its subscription
    for (const auto& weak : listeners)
        if (const auto listener = weak.lock()) (*listener)();
}

// Uploads a waiting picture on first use and then frees its bytes, so later draws reuse the
// texture. Returns 0 when the layer holds nothing, which `bind` takes as the sign to fall back.
GLuint EarthFeed::texture(EarthLayer layer) {
    const auto found = textures_.find(layer);
    if (found == textures_.end()) return 0;
    Held& held = found->second;
    if (held.picture) {
        held.texture = EarthAtlas::texture(held.picture->bytes, held.picture->width, held.picture->mipmaps);
        held.picture.reset();
    }
    return held.texture;
}

std::array<float, 4> EarthFeed::bind(std::array<float, 4> weights) {
    const double now = services_.clock();
    // At 125 seconds the minute is 2, and the sun is kept until 180. The initial -1 makes the
    // first draw compute it.
    const auto minute = std::int64_t(std::floor(now / 60));
    if (minute != minute_) {
        minute_ = minute;
        sun_ = EarthData::sun(now);
    }
    if (!released_.empty()) {
        glDeleteTextures(GLsizei(released_.size()), released_.data());
        released_.clear();
    }
    if (!atlas_) atlas_ = std::make_unique<EarthAtlas>();
    for (int i = 0; i < 4; ++i)
        glBindTextureUnit(GLuint(firstBaseSlot + i), atlas_->base[std::size_t(i)]);
    for (int i = 0; i < 4; ++i) {
        // The cast relies on `EarthLayer` being declared in the order of the weights and texture
        // slots.
        const auto layer = EarthLayer(i);
        GLuint bound = atlas_->blank;
        // A layer with no weight isn't uploaded, so its picture stays in memory until a draw shows
        // it. A weighted layer without a picture gets the blank texture, except the clouds, which
        // fall back to the atlas.
        if (weights[std::size_t(i)] > 0) { // false for NaN too
            if (const GLuint held = texture(layer))
                bound = held;
            else if (layer == EarthLayer::weather)
                bound = atlas_->clouds;
        }
        glBindTextureUnit(GLuint(firstLayerSlot + i), bound);
    }
    return sun_;
}

// The query is the number of the three-hour window: 21,600 to 32,399 seconds give 2, and 32,400
// gives 3. Requests within one window therefore share an address.
std::string EarthFeed::cloudAddress(const std::string& endpoint, double unixSeconds) {
    return endpoint + "/images/4096x2048/clouds-alpha.png?t=" +
           std::to_string(std::int64_t(std::floor(unixSeconds / threeHours)));
}

std::string EarthFeed::pointStatus(EarthLayer layer, std::size_t count) {
    switch (layer) {
    case EarthLayer::storms:
        return count == 1 ? "1 cyclone" : std::to_string(count) + " cyclones";
    case EarthLayer::fires:
        return (localNumber(count) + " · 24 h").toStdString();
    case EarthLayer::lightning:
        return (localNumber(count) + " flashes").toStdString();
    case EarthLayer::weather:
        break;
    }
    return {};
}

std::optional<EarthFeed::Result> EarthFeed::fetch(EarthLayer layer, const EarthData::Sources& sources,
                                                  std::stop_token stop) {
    try {
        if (layer == EarthLayer::weather) {
            const double now = sources.now();
            const auto bytes = EarthData::download(cloudAddress(sources.clouds, now), stop);
            if (stop.stop_requested()) return std::nullopt;
            auto clouds = weather(bytes, true);
            if (!clouds) return std::nullopt;
            return Result{std::move(*clouds), "Live"};
        }
        const auto points = EarthData::points(layer, sources, stop);
        // No value means the feed failed, while an empty list is a good answer that yields a blank
        // picture and a status such as "0 cyclones".
        if (!points || stop.stop_requested()) return std::nullopt;
        constexpr int width = 2'048;
        EarthPicture picture{width, width / 2, EarthData::raster(*points, layer, width, stop), false};
        // A stopped raster returns with only some points drawn, so its picture must not be passed
        // on.
        if (stop.stop_requested()) return std::nullopt;
        return Result{std::move(picture), pointStatus(layer, points->size())};
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<EarthPicture> EarthFeed::weather(std::span<const std::uint8_t> png, bool live) {
    const int width = live ? 4'096 : 2'048, height = width / 2;
    // The header decides before anything is decoded, so no picture chooses how much is allocated.
    const auto size = EarthData::pngSize(png);
    if (!size || size->first != std::uint32_t(width) || size->second != std::uint32_t(height))
        return std::nullopt;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
    // Without this check libpng would fill in an opaque alpha channel, and the whole globe would
    // be overcast.
    if (!(image.format & PNG_FORMAT_FLAG_ALPHA)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // The format must be set before the buffer is sized, because `PNG_IMAGE_SIZE` reads it. Gray
    // plus alpha takes two bytes per pixel, so a live picture needs 16,777,216 bytes and the alpha
    // of pixel i lies at 2i + 1.
    image.format = PNG_FORMAT_GA;
    std::vector<std::uint8_t> ga(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, ga.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    EarthPicture clouds{width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height)),
                        true};
    for (std::size_t i = 0; i < clouds.bytes.size(); ++i)
        clouds.bytes[i] = ga[2 * i + 1];
    if (live && hasSmearedGaps(clouds.bytes, width, height)) return std::nullopt;
    return clouds;
}

bool EarthFeed::hasSmearedGaps(std::span<const std::uint8_t> plane, int width, int height) {
    // Planes too small to judge, or shorter than their stated size, count as not smeared.
    if (width < 2 || height < 7 || plane.size() < std::size_t(width) * std::size_t(height)) return false;
    std::uint64_t equal = 0, compared = 0;
    // For a live picture this samples every fourth row from 341 to 1,705: 342 rows of 4,095 pairs,
    // or 1,400,490 comparisons. It is refused from 490,172 equal pairs on.
    for (int y = height / 6; y < 5 * height / 6; y += 4) {
        const auto* row = plane.data() + std::size_t(y) * std::size_t(width);
        for (int x = 1; x < width; ++x)
            equal += row[x - 1] == row[x];
        compared += std::uint64_t(width - 1);
    }
    // Multiplying both sides keeps the test in whole numbers, and exactly 35 % still passes.
    return compared > 0 && equal * 100 > compared * 35;
}

} // namespace velmo
