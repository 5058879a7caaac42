#pragma once
// The animated backgrounds of the background surfaces. Each surface's background is drawn every
// frame into a texture of its own, sized to the surface's aspect and to the background's pixel
// budget; the surface's draw then maps that texture onto the surface like any other picture.
// Fourteen backgrounds are one full-target fragment pass whose picture depends only on the
// uniform block; the stateful ones (feedback, glass, follower) are drawn by passes of their own,
// and answer "no texture" until they are built.

#include "audio/MusicFrame.h"
#include "render/ComputeSupport.h"
#include "render/FollowerRibbons.h"
#include "render/RenderTarget.h"
#include "render/Uniforms.h"
#include "support/Uuid.h"

#include <array>
#include <epoxy/gl.h>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

class BackgroundGlass;
class GlassTargets;
namespace feedback {
struct Kind;
}

class ProjectBackgrounds {
public:
    // The colour format of a pass's target. The values are written into program cache keys and
    // are fixed: 80 for 8-bit RGBA, 115 for half-float RGBA.
    enum class Format : int { rgba8 = 80, rgba16f = 115 };

    enum class Drawing { singlePass, feedback, glass, follower };

    struct Spec {
        std::string_view fragment; // the program's fragment name, e.g. "pbPlasma"
        std::string_view file;     // its source under shaders/, empty until it is written
        float budget;              // target pixel count; 0 means 2,400,000
        float scale;               // the largest share of the 1080-line reference size
        std::array<float, 3> grade;
        Drawing drawing;
    };
    static const std::array<Spec, 20> specs;

    // The size a background renders at: `pixels` is the share of its budget scale used.
    struct Extent {
        int width = 0;
        int height = 0;
        float pixels = 0;
        bool operator==(const Extent&) const = default;
    };

    // The 96-byte block every background pass reads at uniform binding 0 (std140; the offsets
    // are part of the shader format, see shaders/backgrounds/background.glsl).
    struct Uniforms {
        Float4 size;  // width, height, 1 / width, 1 / height of the target
        Float4 clock; // time, step count, detail, pixels
        Float4 sound; // bass, mid, high, onset
        Float4 grade; // grade red, green, blue, sound level
        Float4 extra0;
        Float4 extra1;
    };
    static_assert(sizeof(Uniforms) == 96);

    // The step clock of the stateful backgrounds (60 steps a second).
    struct Clock {
        std::optional<float> seconds;
        int frame = 0;
    };

    // Nothing for an index outside the table, an aspect that is not positive and finite, or a
    // time that is not finite. `persistent` renders live at `resolution` of the budget;
    // thumbnails render at most a third of the budget scale (half for the cauldron).
    static std::optional<Extent> extent(int index, float aspect, float time, bool persistent,
                                        float resolution);
    // Detail: not finite -> 0.5, clamped to 0 ... 1. A sound value: positive and finite clamped
    // to at most 1, anything else 0.
    static float sanitisedDetail(float detail);
    static float sanitisedSound(float value);
    static Uniforms uniforms(int index, const Extent& extent, float time, float detail,
                             const MusicFrame& sound);
    // "vertex fragment format", e.g. "pbTriangle pbPlasma 80".
    static std::string programKey(std::string_view vertex, std::string_view fragment, Format format);
    // `count` step times 1/60 s apart, ending at `time`.
    static std::vector<float> lead(int count, float time);
    // The steps due on `clock` to reach `time`, at most `limit` of them while it keeps up.
    static std::vector<float> due(Clock& clock, float time, int limit);

    // Checks that every written background program's sources are present; throws RendererError
    // when one is missing. Programs are built on first use.
    ProjectBackgrounds();
    ~ProjectBackgrounds();

    // Draws background `index` (the preset's value) for one surface at its clock `time` and
    // returns the picture, or 0 when there is none. `persistent` keeps the surface's state
    // between frames; otherwise a fresh picture is made and held until the next encode.
    GLuint encode(const Uuid& id, int index, float aspect, float time, float detail, const MusicFrame& sound,
                  bool persistent);

    // Keeps only the states of these surfaces, and no offscreen pictures.
    void retain(std::span<const Uuid> ids);

    // The linked program of these sources, built once; 0 when it does not build (remembered, so
    // a broken program is not recompiled every frame). The reason is in `failure`.
    GLuint program(std::string_view vertex, std::string_view fragment, Format format,
                   std::string* failure = nullptr);

    // One full-target triangle of `program` into `target`, reading `u` with the target's size.
    void drawTriangle(const RenderTarget& target, GLuint program, Uniforms u);

    // The share of the budget used for live rendering, clamped to 0.25 ... 1 where it is used.
    float resolution = 1;

    std::size_t stateCount() const { return states_.size(); }
    // The step clock of a surface's kept state, or none.
    std::optional<Clock> clock(const Uuid& id) const;

private:
    // The follower's chain model, its segment list and palette, and its four distance targets.
    struct Follower {
        std::optional<Ribbons> ribbons;
        BufferName segments, palette;
        int segmentCount = 0;
        std::array<TextureName, 4> distances;
        FramebufferName framebuffer;
        bool make(int width, int height);
    };
    struct State {
        int index = 0;
        Extent extent;
        RenderTarget output;
        Clock clock;
        Follower follower = {};
        std::unique_ptr<GlassTargets> glass;
        std::vector<RenderTarget> history; // a feedback pair, the latest picture first
    };
    struct Program {
        ProgramName name;
        std::string failure;
    };

    // The feedback backgrounds (BackgroundFeedback.cpp): the state's steps due and its image.
    bool drawFeedback(State& state, Uniforms u);
    static std::optional<std::vector<RenderTarget>> pair(Format format, int width, int height);
    static void clear(std::span<const RenderTarget> textures);
    // A fresh history: matured with the kind's preroll, or its opening steps from black.
    bool mature(State& state, const feedback::Kind& kind, const Uniforms& u);
    bool step(std::vector<RenderTarget>& history, Clock& clock, const feedback::Kind& kind, float time,
              float pixels, Uniforms u);
    bool feedbackPass(const RenderTarget& target, std::string_view fragment, Format format,
                      const RenderTarget& source, const Uniforms& u);
    // Steps the follower's model and draws its distances, then its picture with `image`.
    bool follower(State& state, GLuint image, Uniforms u);
    bool drawGlass(State& state, const Uniforms& u);

    // The surfaces' states, and those of offscreen pictures (thumbnails), the latest few, so a
    // frame drawing several keeps each until its surface has been drawn.
    gl::StateCache<State> states_;
    std::map<std::string, Program, std::less<>> programs_;
    gl::UniformRing<Uniforms> uniforms_{64, "Velmo · background uniforms"};
    VertexArrayName vertexArray_;
    std::unique_ptr<BackgroundGlass> glass_;
};

} // namespace velmo
