#pragma once
// One surface showing an effect look, as the contact sheet and the look tests draw it: a real
// document surface, made into the renderer's layer and drawn by the renderer itself, so that what
// is judged is exactly what the program draws.

#include "audio/MusicFrame.h"
#include "document/Effect.h"
#include "document/Face.h"
#include "document/FeatureDesign.h"
#include "document/Kinds.h"
#include "document/Materials.h"
#include "document/Rgb.h"
#include "document/Vec2.h"
#include "render/Image.h"
#include "render/Layer.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velmo {
class Renderer;
}

namespace velmo::preview {

// The case name of an effect ("trace", "blueMarble"): file names and test labels.
const char* effectName(Effect effect);

struct LookSurface {
    Effect effect = Effect::trace;
    float intensity = 1;
    float detail = Face::defaultDetail;
    float time = 1.3f; // seconds of frame time
    ProjectionModel projection = ProjectionModel::flat;
    FeatureStyle style = FeatureStyle::current; // features: the design in this style
    std::vector<std::vector<Vec2>> paths;       // features: these paths, or none for the sample's
    MusicFrame sound;                           // the frame's sound; silence by default
    std::vector<std::vector<Vec2>> cuts;        // cut-outs in the surface's unit square
    std::optional<std::int64_t> origin;         // the cut-out a growing effect starts from
    std::optional<ParticlePreset> particles;    // shows this particle preset instead of the effect
    std::optional<BackgroundPreset> background; // an animated background in place of the effect
    std::optional<Rgb> tint;                    // in place of the effect's own

    // A new surface of the effect (its own tint unless `tint` is set) with these controls, its aspect that of
    // a picture of width × height pixels, or square on a sphere.
    Face face(int width, int height) const;
    // Its layer over a picture of width × height pixels: the whole picture, or on a sphere the
    // square in its middle, so the globe stays round.
    Layer layer(int width, int height) const;
};

// The renderer's picture of the surface alone, not live, at the surface's time and sound; none
// when the GPU cannot make or read it.
std::optional<Image> draw(Renderer& renderer, const LookSurface& surface, int width, int height,
                          bool live = false);

} // namespace velmo::preview
