/*
 * Turns a background index into a picture: the index picks a row of one constant table, which
 * gives the shader, the pixel budget, the grade and the way of drawing. encode works out the size,
 * looks up or builds the program, finds or makes the surface's state, fills the uniform block and
 * hands over to the drawing the row names. Programs are cached by key and states by surface id, so
 * a steady surface reuses both from frame to frame. A failure on the way gives texture 0, and a
 * failed multi-pass drawing also drops its state.
 */
#include "render/ProjectBackgrounds.h"

#include "document/Kinds.h"
#include "render/BackgroundGlass.h"
#include "render/ShaderFiles.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace velmo {

namespace {

// The vertex stage shared by every background that draws its picture with one triangle program;
// encode pairs it with the row's fragment name.
constexpr std::string_view triangleName = "pbTriangle";
constexpr std::string_view triangleFile = "backgrounds/triangle.vert";
// The programs' stages that are not a background's picture.
constexpr std::pair<std::string_view, std::string_view> auxiliary[] = {
    {triangleName, triangleFile},
    {"pbFollowerSegment", "backgrounds/followerSegment.vert"},
    {"pbFollowerDistance", "backgrounds/followerDistance.frag"},
    {"pbGlassEncode", "backgrounds/glassEncode.frag"},
    {"pbCauldronStep", "backgrounds/cauldronStep.frag"},
    {"pbRingStep", "backgrounds/ringStep.frag"},
    {"pbCausticsStep", "backgrounds/causticsStep.frag"},
    {"pbCopy", "backgrounds/copy.frag"},
};
// Stands in for a budget of 0 in the table, which means this default and not "no pixels".
constexpr float defaultBudget = 2'400'000;

using D = ProjectBackgrounds::Drawing;

// Paths are compared exactly, so the spelling in the tables here must match the embedded path to
// the letter.
bool embedded(std::string_view path) {
    for (const ShaderFile& file : embeddedShaders())
        if (file.path == path) return true;
    return false;
}

// Maps a program stage's name to its source path, searching the auxiliary stages first and then
// the backgrounds. An unknown name gives an empty view, which program turns into a remembered
// failure.
std::string_view fileOf(std::string_view name) {
    for (const auto& [stage, file] : auxiliary)
        if (name == stage) return file;
    for (const auto& spec : ProjectBackgrounds::specs)
        if (spec.fragment == name) return spec.file;
    return {};
}

} // namespace

// The row number is the background's index, and extent compares it with a preset's value, so rows
// must keep the order of the preset values. A row moved here would give a surface another
// background's shader, budget and grade.
const std::array<ProjectBackgrounds::Spec, 20> ProjectBackgrounds::specs{{
    {"pbPlasma", "backgrounds/plasma.frag", 0, 1, {1, 1, 1}, D::singlePass},
    {"pbFollowerImage", "backgrounds/follower.frag", 0, 1, {1.16f, 1.08f, 1.04f}, D::follower},
    {"pbHyperspace", "backgrounds/hyperspace.frag", 0, 1, {1.18f, 1.06f, 1.0f}, D::singlePass},
    {"pbJupiter", "backgrounds/jupiter.frag", 1'600'000, 1, {1.1f, 1.08f, 1.04f}, D::singlePass},
    {"pbCauldronImage", "backgrounds/cauldron.frag", 1'600'000, 1, {1.12f, 1.08f, 1.04f}, D::feedback},
    {"pbGobstopperImage", "backgrounds/gobstopper.frag", 1'600'000, 1, {1.15f, 1.08f, 1.06f}, D::feedback},
    {"pbLilyImage", "backgrounds/easterLily.frag", 1'600'000, 1, {1.2f, 1.1f, 1.05f}, D::feedback},
    {"pbClouds", "backgrounds/headInClouds.frag", 0, 1, {1.08f, 1.04f, 1.03f}, D::singlePass},
    {"pbHexHive", "backgrounds/hexHive.frag", 0, 1, {1.08f, 1.06f, 1.02f}, D::singlePass},
    {"pbMaze", "backgrounds/maze.frag", 1'600'000, 1, {1.08f, 1.06f, 1.04f}, D::singlePass},
    {"pbStringTheory", "backgrounds/stringTheory.frag", 1'600'000, 1, {1.14f, 1.08f, 1.05f}, D::singlePass},
    {"pbPulse", "backgrounds/pulse.frag", 1'600'000, 1, {1.16f, 1.08f, 1.05f}, D::singlePass},
    {"pbVortex", "backgrounds/vortex.frag", 1'600'000, 1, {1.12f, 1.08f, 1.04f}, D::singlePass},
    {"pbQuasar", "backgrounds/quasar.frag", 1'600'000, 1, {1.16f, 1.08f, 1.05f}, D::singlePass},
    {"pbCausticsImage", "backgrounds/caustics.frag", 1'600'000, 1, {1.04f, 1.1f, 1.04f}, D::feedback},
    {"pbGalaxy", "backgrounds/galaxyCenter.frag", 600'000, 0.5f, {1.28f, 1.08f, 1.16f}, D::singlePass},
    {"pbReaction", "backgrounds/reaction.frag", 600'000, 0.5f, {1, 1, 1}, D::singlePass},
    {"pbCyclone", "backgrounds/cyclone.frag", 600'000, 0.5f, {1, 1, 1}, D::singlePass},
    {"pbGlassFXAA", "backgrounds/glassFXAA.frag", 0, 1, {1, 1, 1}, D::glass},
    {"pbBolt", "backgrounds/bolt.frag", 600'000, 0.5f, {1, 1, 1}, D::singlePass},
}};

std::optional<ProjectBackgrounds::Extent> ProjectBackgrounds::extent(int index, float aspect, float time,
                                                                     bool persistent, float resolution) {
    // This is the bounds check encode relies on: it indexes specs only after extent has returned a
    // size.
    if (index < 0 || index >= int(specs.size())) return std::nullopt;
    if (!std::isfinite(aspect) || aspect <= 0 || !std::isfinite(time)) return std::nullopt;
    const Spec& spec = specs[std::size_t(index)];
    // The reference is 1080 lines high and as wide as the aspect asks, held between 216 and 5400
    // pixels. 216 is 0.2 × 1080, so the width does not jump at the lower bound.
    const double reference = aspect <= 0.2f ? 216.0 : std::min(double(aspect), 5.0) * 1080.0;
    const double budget = spec.budget > 0 ? spec.budget : defaultBudget;
    // The square root turns a ratio of pixel counts into a factor for each side. At 16:9 the
    // reference is 1920 × 1080; a budget of 1,600,000 gives about 0.878, so 1686 × 948. The
    // default budget would give more than 1 and is held at the row's scale.
    const double k = std::min(std::sqrt(budget / (reference * 1080.0)), double(spec.scale));
    // The live share multiplies each side, so 0.5 draws a quarter of the pixels. A value that is
    // not finite counts as full resolution.
    const double live = std::isfinite(resolution) ? std::clamp(double(resolution), 0.25, 1.0) : 1.0;
    const bool cauldron = index == int(BackgroundPreset::cauldron);
    // An offscreen picture ignores the live resolution and is capped outright: with k at 1, a 16:9
    // background becomes 640 × 360.
    const double m = persistent ? k * live : std::min(k, cauldron ? 0.5 : 1.0 / 3.0);
    // Sides are rounded down but never fall below 16 pixels. The last value is the factor really
    // used over the full one, 1 for a live surface at full resolution.
    return Extent{std::max(16, int(std::floor(reference * m))), std::max(16, int(std::floor(1080.0 * m))),
                  float(m / k)};
}

float ProjectBackgrounds::sanitisedDetail(float detail) {
    if (!std::isfinite(detail)) return 0.5f;
    return std::clamp(detail, 0.0f, 1.0f);
}

float ProjectBackgrounds::sanitisedSound(float value) {
    return std::isfinite(value) && value > 0 ? std::min(value, 1.0f) : 0.0f;
}

// The index must already have passed extent, since it is not checked here. The step count starts
// at 0, and the music values and detail are made finite and bounded before they reach a shader.
ProjectBackgrounds::Uniforms ProjectBackgrounds::uniforms(int index, const Extent& extent, float time,
                                                          float detail, const MusicFrame& sound) {
    const Spec& spec = specs[std::size_t(index)];
    const float w = float(extent.width), h = float(extent.height);
    Uniforms u;
    u.size = {w, h, 1 / w, 1 / h};
    u.clock = {time, 0, sanitisedDetail(detail), extent.pixels};
    u.sound = {sanitisedSound(sound.bass), sanitisedSound(sound.mid), sanitisedSound(sound.high),
               sanitisedSound(sound.onset)};
    u.grade = {spec.grade[0], spec.grade[1], spec.grade[2], sanitisedSound(sound.level)};
    return u;
}

// The separators are single spaces, so stage names must not contain any or two different programs
// could share a key.
std::string ProjectBackgrounds::programKey(std::string_view vertex, std::string_view fragment,
                                           Format format) {
    std::string key;
    key.append(vertex).append(" ").append(fragment).append(" ").append(std::to_string(int(format)));
    return key;
}

// The last entry is exactly the given time: three steps ending at 1 s are 1 − 2/60, 1 − 1/60 and
// 1. A count of 0 or less gives an empty list.
std::vector<float> ProjectBackgrounds::lead(int count, float time) {
    std::vector<float> times;
    for (int i = 0; i < count; ++i)
        times.push_back(time - float(count - 1 - i) / 60.0f);
    return times;
}

// Answers with the times to step at and moves the clock along. A clock that has never run, a jump
// back or a gap over a quarter of a second restarts it with a single step at the new time.
std::vector<float> ProjectBackgrounds::due(Clock& clock, float time, int limit) {
    if (clock.seconds) {
        const float d = time - *clock.seconds;
        // The small negative allowance lets a frame time that rounds slightly backwards count as
        // "nothing due" instead of restarting the clock.
        if (d >= -0.001f && d <= 0.25f) {
            // The added 0.01 keeps a gap of one sixtieth that rounds just below 1 from losing its
            // step. A gap of 0.05 s gives 3 steps, before the limit applies.
            const int n = std::min(limit, int(std::floor(d * 60.0f + 0.01f)));
            // The clock stays where it was, so short frames add up until a whole step is due.
            if (n < 1) return {};
            std::vector<float> steps;
            for (int i = 1; i <= n; ++i)
                steps.push_back(*clock.seconds + float(i) / 60.0f);
            // The clock gives up catching up after a stall, and locks onto the frame time when
            // its steps land on it, so rounding in float never builds up into skipped steps.
            const bool onTime = std::abs(time - steps.back()) * 60.0f < 0.01f;
            // Otherwise the clock rests on the last step and the remainder carries over: after a
            // gap of 0.02 s it moves by 1/60 and about 0.003 s is left for the next frame. With a
            // limit of 4 and a gap of 0.2 s it jumps to the frame time, and the other 8 steps are
            // dropped.
            clock.seconds = d > float(limit + 1) / 60.0f || onTime ? time : steps.back();
            return steps;
        }
    }
    clock.seconds = time;
    return {time};
}

// Checking every path here makes a missing source fail at construction and not at the first frame
// that needs it.
ProjectBackgrounds::ProjectBackgrounds() {
    const auto require = [](std::string_view file) {
        if (!embedded(file))
            throw RendererError("the background shader " + std::string(file) + " is missing");
    };
    for (const auto& [stage, file] : auxiliary)
        require(file);
    for (const Spec& spec : specs)
        if (!spec.file.empty()) require(spec.file);
    for (const std::string_view file : BackgroundGlass::files())
        require(file);
    // The triangle has no vertex buffers, but a core profile still refuses to draw without a
    // vertex array bound.
    vertexArray_ = gl::vertexArray("Velmo · backgrounds");
    if (!vertexArray_) throw RendererError("the GPU could not make the backgrounds' vertex array");
}

ProjectBackgrounds::~ProjectBackgrounds() = default;

// The format takes part in the key only; compiling and linking do not depend on it. The returned
// name stays owned by the cache.
GLuint ProjectBackgrounds::program(std::string_view vertex, std::string_view fragment, Format format,
                                   std::string* failure) {
    const std::string key = programKey(vertex, fragment, format);
    auto found = programs_.find(key);
    if (found == programs_.end()) {
        Program made;
        const std::string_view vertexFile = fileOf(vertex), fragmentFile = fileOf(fragment);
        try {
            // Thrown inside the try, so an unknown name is cached as a failure like a compile
            // error and is not looked up in the tables again.
            if (vertexFile.empty() || fragmentFile.empty())
                throw RendererError("no background program is named " + key);
            const ShaderName v = compileShader(GL_VERTEX_SHADER, vertexFile);
            const ShaderName f = compileShader(GL_FRAGMENT_SHADER, fragmentFile);
            made.name = linkProgram(v.get(), f.get(), "Velmo · " + std::string(fragment));
        } catch (const RendererError& error) {
            made.failure = error.what();
        }
        // The entry is stored whether or not linking worked; a failed one holds name 0 and the
        // error text.
        found = programs_.emplace(key, std::move(made)).first;
    }
    if (failure) *failure = found->second.failure;
    return found->second.name.get();
}

// The block is taken by value because its size is replaced with the target's, which may differ
// from the extent the caller filled in.
void ProjectBackgrounds::drawTriangle(const RenderTarget& target, GLuint program, Uniforms u) {
    const float w = float(target.width()), h = float(target.height());
    u.size = {w, h, 1 / w, 1 / h};
    // Every pixel is written: the old contents need not be kept.
    gl::beginPass(target.framebuffer(), target.width(), target.height());
    // With blending on, the picture would mix with the old contents, which this pass does not
    // keep.
    glDisable(GL_BLEND);
    glUseProgram(program);
    uniforms_.bind(u);
    glBindVertexArray(vertexArray_.get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Both the shared glass passes and the state's targets are made on first use. The targets can keep
// their size because encode replaces the state when its extent changes.
bool ProjectBackgrounds::drawGlass(State& state, const Uniforms& u) {
    if (!glass_) glass_ = std::make_unique<BackgroundGlass>();
    if (!state.glass) state.glass = GlassTargets::make(state.extent.width, state.extent.height);
    return state.glass && glass_->draw(*this, *state.glass, state.output, u);
}

GLuint ProjectBackgrounds::encode(const Uuid& id, int index, float aspect, float time, float detail,
                                  const MusicFrame& sound, bool persistent) {
    const auto size = extent(index, aspect, time, persistent, resolution);
    if (!size) return 0;
    const Spec& spec = specs[std::size_t(index)];
    // Every background but the glass draws its picture with one triangle program.
    const bool onePicture = spec.drawing != Drawing::glass;
    // The program is settled before any state is touched, so a background whose shader does not
    // build never allocates a target.
    const GLuint name = onePicture ? program(triangleName, spec.fragment, Format::rgba8) : 0;
    if (onePicture && !name) {
        states_.erase(id, persistent);
        return 0;
    }

    // Reuse the surface's state while its background and size stay; otherwise, and for every
    // offscreen picture, start afresh.
    State* state = states_.choose(
        id, persistent, [&](const State& s) { return persistent && s.index == index && s.extent == *size; },
        [&]() -> std::unique_ptr<State> {
            // A null state from here makes encode answer 0; no half-made state is kept, and the
            // next call tries again.
            auto output = RenderTarget::make(size->width, size->height, false, "Velmo · background");
            if (!output) return nullptr;
            return std::make_unique<State>(State{index, *size, std::move(*output), {}, {}, {}, {}});
        });
    if (!state) return 0;
    const Uniforms u = uniforms(index, *size, time, detail, sound);
    bool drawn = true;
    switch (spec.drawing) {
    case Drawing::singlePass:
        drawTriangle(state->output, name, u);
        break;
    case Drawing::follower:
        drawn = follower(*state, name, u);
        break;
    case Drawing::glass:
        drawn = drawGlass(*state, u);
        break;
    case Drawing::feedback:
        drawn = drawFeedback(*state, u);
        break;
    }
    // A multi-pass background that could not be drawn starts afresh next frame.
    if (!drawn) {
        states_.erase(id, persistent);
        return 0;
    }
    return state->output.texture();
}

// Hands out a copy, so changing it does not move the surface's own clock.
std::optional<ProjectBackgrounds::Clock> ProjectBackgrounds::clock(const Uuid& id) const {
    const State* state = states_.find(id);
    if (!state) return std::nullopt;
    return state->clock;
}

void ProjectBackgrounds::retain(std::span<const Uuid> ids) {
    states_.retain(ids);
}

} // namespace velmo
