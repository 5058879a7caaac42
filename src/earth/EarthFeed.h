#pragma once
// The live earth layers of the globe effect (clouds, storms, fires, lightning) and their binding
// for the renderer, which owns the one feed. Fetching is not built yet: no layer ever has live
// data, so every slot shows a blank texture, and constructing or syncing the feed starts nothing.

#include "earth/EarthData.h"

#include <array>
#include <cstdint>
#include <epoxy/gl.h>
#include <functional>
#include <set>
#include <span>

namespace velmo {

struct Face;

class EarthFeed {
public:
    // The fragment texture slots of a globe draw: 1 to 4 the base maps (day, night, normal,
    // specular), 5 to 8 the layers (clouds, storms, fires, lightning).
    static constexpr int firstBaseSlot = 1;
    static constexpr int firstLayerSlot = 5;

    // `clock` gives the wall-clock time in Unix seconds (the system clock unless a test says).
    explicit EarthFeed(std::function<double()> clock = {});
    ~EarthFeed();
    EarthFeed(const EarthFeed&) = delete;
    EarthFeed& operator=(const EarthFeed&) = delete;

    // Starts and stops the refresh of the layers the visible globe surfaces need. Never fails and
    // needs no GL context: it only schedules.
    void sync(std::span<const Face> faces);
    // The layers the visible globe surfaces among `faces` need.
    static std::set<EarthLayer> needed(std::span<const Face> faces);
    // The layers the last sync asked to keep fresh.
    const std::set<EarthLayer>& running() const { return running_; }

    // Binds texture slots 1 to 8 for a globe draw with the layer weights (clouds, storms, fires,
    // lightning; a weight of 0 or less, or not a number, binds the blank texture) and returns the
    // sun direction, recomputed when the wall-clock minute changes. Needs the renderer's context
    // current.
    std::array<float, 4> bind(std::array<float, 4> weights);

private:
    GLuint blank();

    std::function<double()> clock_;
    std::set<EarthLayer> running_;
    std::int64_t minute_ = -1;
    std::array<float, 4> sun_{};
    GLuint blank_ = 0;
};

} // namespace velmo
