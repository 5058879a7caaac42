#pragma once
// The live earth layers of the globe effect (clouds, storms, fires, lightning): one refresh loop
// per layer a visible globe surface needs, the newest picture and a short status per layer, and
// their binding for the renderer, which owns the one feed.

#include "earth/EarthData.h"

#include <array>
#include <cstdint>
#include <epoxy/gl.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace velmo {

struct Face;
class EarthAtlas;

// An 8-bit single-channel picture, row 0 first, bytes per row = width.
struct EarthPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
    bool mipmaps = false; // the clouds are sampled small on distant globes, the point layers never
};

class EarthFeed {
public:
    // The fragment texture slots of a globe draw: 1 to 4 the base maps (day, night, normal,
    // specular), 5 to 8 the layers (clouds, storms, fires, lightning).
    static constexpr int firstBaseSlot = 1;
    static constexpr int firstLayerSlot = 5;

    // One fetched layer: its picture and the status it shows.
    struct Result {
        EarthPicture picture;
        std::string status;
    };
    // Something under way (a sleep, a fetch); dropping it cancels it.
    using Pending = std::shared_ptr<void>;
    // Calls `wake` on the main thread after `seconds` of a clock that counts through suspend.
    using Sleeper = std::function<Pending(double seconds, std::function<void()> wake)>;
    // Fetches a layer off the main thread and calls `done` on the main thread with its result.
    using Fetcher = std::function<Pending(EarthLayer layer, std::function<void(std::optional<Result>)> done)>;

    struct Services {
        std::function<double()> clock; // wall clock, Unix seconds; the system clock when empty
        Sleeper sleep;                 // a boot-time timer on the event loop when empty
        Fetcher fetch;                 // `fetch` on the shared task pool when empty
    };

    // Starts nothing.
    explicit EarthFeed(Services services = {});
    // Cancels every refresh loop and releases the layers' textures (the context must be current
    // if any was made).
    ~EarthFeed();
    EarthFeed(const EarthFeed&) = delete;
    EarthFeed& operator=(const EarthFeed&) = delete;

    // Starts and stops refresh loops so that exactly the layers needed by `faces` run. Needs no
    // GL context. Leaving the needed set drops storms, fires and lightning; the clouds are kept.
    void sync(std::span<const Face> faces);
    // The layers the visible globe surfaces among `faces` need.
    static std::set<EarthLayer> needed(std::span<const Face> faces);
    // The layers whose refresh loop runs.
    std::set<EarthLayer> running() const;

    // The status text of each layer that has one ("Live", "Cached", "Built-in", "3 cyclones", …).
    const std::map<EarthLayer, std::string>& status() const { return status_; }
    // "<width> × <height> · Checked <time>" while live clouds are held.
    std::optional<std::string> cloudReport() const;
    // Calls `changed` on every change of `status` or `cloudReport`, until the answer is dropped.
    [[nodiscard]] std::shared_ptr<void> observe(std::function<void()> changed);

    // Applies a weather result (or its absence) at `now` (Unix seconds) to the held clouds.
    void applyClouds(std::optional<EarthPicture> clouds, double now);
    // Applies a layer's fetch result, or its absence, as its refresh loop does.
    void apply(EarthLayer layer, std::optional<Result> result);

    // Binds texture slots 1 to 8 for a globe draw with the layer weights (clouds, storms, fires,
    // lightning; a weight of 0 or less, or not a number, binds the blank texture) and returns the
    // sun direction, recomputed when the wall-clock minute changes. Needs the renderer's context
    // current; pictures that arrived since the last draw become textures here.
    std::array<float, 4> bind(std::array<float, 4> weights);

    // The layer's picture and status, fetched and decoded (runs off the main thread; makes no GL
    // object). Nothing on any failure or when stopped.
    static std::optional<Result> fetch(EarthLayer layer, const EarthData::Sources& sources,
                                       std::stop_token stop);
    // The cloud cover (alpha) of a cloud picture: a PNG of exactly 4,096 × 2,048 with alpha when
    // live, 2,048 × 1,024 when built in. Live pictures whose gaps were smeared are refused.
    static std::optional<EarthPicture> weather(std::span<const std::uint8_t> png, bool live);
    // Whether more than 35 % of horizontally neighbouring values of the middle rows are equal,
    // the mark of a picture whose missing stripes were filled by stretching their neighbours.
    static bool hasSmearedGaps(std::span<const std::uint8_t> plane, int width, int height);
    // The address of the live cloud picture at `unixSeconds`: it changes every three hours.
    static std::string cloudAddress(const std::string& endpoint, double unixSeconds);
    // The status text of `count` points of a point layer.
    static std::string pointStatus(EarthLayer layer, std::size_t count);

    // How long a layer waits after a result and after a failure.
    static double interval(EarthLayer layer);
    static double failurePause(EarthLayer layer);

private:
    struct Loop;
    struct Held {
        std::optional<EarthPicture> picture; // waiting to become the texture
        int width = 0, height = 0;
        GLuint texture = 0;
    };

    void step(EarthLayer layer);
    void finish(EarthLayer layer, std::optional<Result> result);
    void drop(EarthLayer layer);
    void hold(EarthLayer layer, EarthPicture picture);
    void clearClouds();
    void publish();
    GLuint texture(EarthLayer layer);

    Services services_;
    std::map<EarthLayer, std::string> status_;
    std::map<EarthLayer, Held> textures_;
    std::map<EarthLayer, std::shared_ptr<Loop>> tasks_;
    std::optional<double> cloudCheck_;
    std::int64_t minute_ = -1;
    std::array<float, 4> sun_{};
    std::vector<GLuint> released_;      // textures to delete at the next draw
    std::unique_ptr<EarthAtlas> atlas_; // made by the first draw
    std::vector<std::weak_ptr<std::function<void()>>> observers_;
};

} // namespace velmo
