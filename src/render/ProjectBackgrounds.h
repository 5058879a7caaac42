#pragma once
// The animated backgrounds of the background surfaces, each drawn into a texture that the
// surface's draw maps onto it. Not built yet: every encode answers "no texture" and nothing is
// kept between frames.

#include "audio/MusicFrame.h"
#include "support/Uuid.h"

#include <epoxy/gl.h>
#include <span>

namespace velmo {

class ProjectBackgrounds {
public:
    // Prepares the background programs; throws RendererError when one cannot be made.
    ProjectBackgrounds() = default;

    // Draws background `index` (the preset's value) for one surface at its clock `time` and
    // returns the picture, or 0 when there is none. `persistent` keeps the state of the stateful
    // backgrounds between frames.
    GLuint encode(const Uuid& id, int index, float aspect, float time, float detail, const MusicFrame& sound,
                  bool persistent);

    // Keeps only the states of these surfaces.
    void retain(std::span<const Uuid> ids);
};

} // namespace velmo
