#pragma once
// The per-draw decisions of a frame, apart from the GPU: for one layer and what the frame holds
// for it, whether it is drawn, by which program, with which textures bound, and the copy of its
// uniform block patched for this frame (time, sound, content flags). The layer itself is never
// changed.

#include "audio/MusicFrame.h"
#include "audio/MusicHistory.h"
#include "render/CollisionField.h"
#include "render/Layer.h"
#include "render/Uniforms.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace velmo {

// The sound of a frame as every draw of it reads it.
struct FrameSound {
    MusicFrame sound;  // the frame's shaped sound, or silence
    bool live = false; // use the per-effect responses and the recorded history
    // By effect value; read when live.
    const std::array<MusicFrame, allEffects.size()>* responses = nullptr;
    const MusicHistory* history = nullptr;      // recorded; read when live
    const MusicHistory* emptyHistory = nullptr; // never recorded into; read when not live
};

// What the frame holds for one layer.
struct DrawInputs {
    bool layerTexture = false;  // a particle or background picture was made
    bool cameraPicture = false; // the live camera has a picture this frame
    struct Media {
        bool straightAlpha = false;
        Float4 orientation{1, 0, 0, 1};
    };
    std::optional<Media> media;      // the layer's media picture, when there is one
    bool reflection = false;         // a mercury reflection was rendered for it
    std::array<int, 2> target{0, 0}; // the pass's colour target in pixels
    bool simulation = false;         // its simulation gave light and heat textures
};

// What texture 0 of a draw shows.
enum class DrawContent { none, layerTexture, camera, media };

struct DrawPlan {
    int pipeline = 0;
    DrawContent content = DrawContent::none;
    bool earth = false;      // bind the earth textures and put the sun direction into `starts`
    bool reflection = false; // bind the mercury reflection at texture 11
    bool simulation = false; // bind the simulation's light and heat at textures 9 and 10
    Uniforms u;

    bool operator==(const DrawPlan&) const = default;
};

// The layer's sound: the full mix adjusted by the response, or for a single band a frame whose
// five values are response × that band (attacks for hits) and whose waveform is still.
MusicFrame shapedSound(const MusicFrame& base, SoundDrive drive, float response);

// Whether the layer shows its own effect (not particles, a background, the camera or media).
bool showsEffect(const Layer& layer);

// The draw of `layer` at frame time `time`, or none when it is not drawn this frame (media
// without a picture, particles or a background without a texture).
std::optional<DrawPlan> planDraw(const Layer& layer, float time, const FrameSound& sound,
                                 const DrawInputs& inputs);

// How many times smaller, per side, the planned draw of `layer` may be drawn before it is scaled
// up onto its surface: looks soft by nature, whose finest detail spans several pixels, cost a
// fraction drawn small. 1 for everything drawn at full size (sharp looks, pictures, looks that
// read the engines' textures).
int softScale(const Layer& layer, const DrawPlan& plan);

// The collision field of the particle layer at `index`: its key, and which layers are painted as
// obstacles (those in front of it that are not particle layers themselves). None when the layer
// has no particles or its particles do not collide.
struct ObstaclePlan {
    CollisionField::Key key;
    std::vector<std::size_t> obstacles; // indices into the layer list, in list order
    bool origin = false;                // the emitter keeps its outline (its settings have an origin)
};
std::optional<ObstaclePlan> planObstacles(std::span<const Layer> layers, std::size_t index);

} // namespace velmo
