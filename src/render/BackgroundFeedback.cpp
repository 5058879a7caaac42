/*
 * Runs the backgrounds whose next picture is drawn from their last one. drawFeedback() leads the
 * way: a state without history is matured, one with history takes the steps that are due, and an
 * image pass then writes the output. In a history pair, index 0 is the latest picture and index 1
 * the target of the next step. A pass without a program draws nothing, and its failure travels up
 * as false.
 */
#include "render/BackgroundFeedback.h"

#include "document/Kinds.h"

#include <cmath>
#include <utility>

namespace velmo {

namespace feedback {

namespace {

using F = ProjectBackgrounds::Format;

// At 60 steps a second, 240 steps mature 4 s of the picture and 1200 steps 20 s.
constexpr Kind cauldronKind{"pbCauldronStep", F::rgba8, 240};
constexpr Kind ringKind{"pbRingStep", F::rgba16f, 1200};
constexpr Kind causticsKind{"pbCausticsStep", F::rgba8, 0};

} // namespace

const Kind* kind(int index) {
    switch (BackgroundPreset(index)) {
    case BackgroundPreset::cauldron:
        return &cauldronKind;
    case BackgroundPreset::gobstopper:
    case BackgroundPreset::easterLily:
        return &ringKind;
    case BackgroundPreset::caustics:
        return &causticsKind;
    default:
        return nullptr;
    }
}

Preroll preroll(int index, const ProjectBackgrounds::Extent& extent) {
    // The thumbnail rule at the state's own aspect.
    const auto small =
        ProjectBackgrounds::extent(index, float(extent.width) / float(extent.height), 0, false, 1);
    // With no thumbnail size, or one not narrower than the state, the history matures at full
    // size. A 1920-wide state with a 480-wide thumbnail size would mature at 480 and be marked
    // scaled.
    if (!small || small->width >= extent.width) return {extent.width, extent.height, extent.pixels, false};
    return {small->width, small->height, small->pixels, true};
}

Float4 rings(int index, float detail) {
    const auto preset = BackgroundPreset(index);
    if (preset != BackgroundPreset::gobstopper && preset != BackgroundPreset::easterLily) return {};
    const float lily = preset == BackgroundPreset::easterLily ? 1.0f : 0.0f;
    // Rounded to a whole ring count: a sanitised detail of 0.5 gives 24 × 0.5 + 8 = 20.
    return {lily, std::round(24 * ProjectBackgrounds::sanitisedDetail(detail) + 8), 0, 0};
}

} // namespace feedback

namespace {

constexpr std::string_view triangle = "pbTriangle";
constexpr std::string_view copy = "pbCopy";

GLenum internalFormat(ProjectBackgrounds::Format format) {
    return format == ProjectBackgrounds::Format::rgba16f ? GL_RGBA16F : GL_RGBA8;
}

} // namespace

std::optional<std::vector<RenderTarget>> ProjectBackgrounds::pair(Format format, int width, int height) {
    std::vector<RenderTarget> textures;
    for (int i = 0; i < 2; ++i) {
        auto made =
            RenderTarget::make(width, height, false, "Velmo · background history", internalFormat(format));
        if (!made) return std::nullopt;
        textures.push_back(std::move(*made));
    }
    return textures;
}

void ProjectBackgrounds::clear(std::span<const RenderTarget> textures) {
    static constexpr float black[] = {0, 0, 0, 1};
    for (const RenderTarget& texture : textures)
        glClearNamedFramebufferfv(texture.framebuffer(), GL_COLOR, 0, black);
}

// The target must not be the source: sampling a texture while drawing into it is undefined in
// OpenGL, which is why a history is a pair.
bool ProjectBackgrounds::feedbackPass(const RenderTarget& target, std::string_view fragment, Format format,
                                      const RenderTarget& source, const Uniforms& u) {
    const GLuint name = program(triangle, fragment, format);
    if (!name) return false;
    glBindTextureUnit(0, source.texture());
    drawTriangle(target, name, u);
    return true;
}

// The swap and the count come only after a successful pass, so a failure leaves the latest picture
// and the frame number as they were. The shader sees the number before the increment.
bool ProjectBackgrounds::step(std::vector<RenderTarget>& history, Clock& clock, const feedback::Kind& kind,
                              float time, float pixels, Uniforms u) {
    u.clock = {time, float(clock.frame), u.clock.z, pixels};
    if (!feedbackPass(history[1], kind.step, kind.format, history[0], u)) return false;
    std::swap(history[0], history[1]);
    ++clock.frame;
    return true;
}

// Works in local textures and hands them to the state only at the end, so a failure leaves the
// history empty and the next drawFeedback() matures again.
bool ProjectBackgrounds::mature(State& state, const feedback::Kind& kind, const Uniforms& u) {
    auto history = pair(kind.format, state.extent.width, state.extent.height);
    if (!history) return false;
    const bool matures = kind.preroll > 0;
    const auto plan =
        matures ? feedback::preroll(state.index, state.extent)
                : feedback::Preroll{state.extent.width, state.extent.height, state.extent.pixels, false};
    std::optional<std::vector<RenderTarget>> reduced;
    if (plan.scaled) {
        reduced = pair(kind.format, plan.width, plan.height);
        if (!reduced) return false;
    }
    std::vector<RenderTarget>& stepped = plan.scaled ? *reduced : *history;
    const float time = u.clock.x;
    // Set here because step() advances only the frame count.
    state.clock.seconds = time;
    clear(stepped);
    for (const float t : lead(matures ? kind.preroll : feedback::openingSteps, time))
        if (!step(stepped, state.clock, kind, t, plan.pixels, u)) return false;
    // Only index 0 is filled; the next step draws index 1 before anything reads it.
    if (plan.scaled && !feedbackPass((*history)[0], copy, kind.format, stepped[0], u)) return false;
    state.history = std::move(*history);
    return true;
}

bool ProjectBackgrounds::drawFeedback(State& state, Uniforms u) {
    const feedback::Kind* kind = feedback::kind(state.index);
    if (!kind) return false;
    u.extra0 = feedback::rings(state.index, u.clock.z);
    const float time = u.clock.x;
    if (state.history.empty()) {
        if (!mature(state, *kind, u)) return false;
    } else {
        // With steps of 1/60 s, the limit of 4 lets one frame advance the picture by at most 1/15
        // s.
        for (const float t : due(state.clock, time, feedback::stepLimit))
            if (!step(state.history, state.clock, *kind, t, state.extent.pixels, u)) return false;
    }
    // The image of the latest picture.
    u.clock.y = 0;
    // step() works on a copy of `u`, so its clock values do not reach this pass; the picture's own
    // time and frame go in here.
    u.extra1 = {state.clock.seconds.value_or(time), float(state.clock.frame), 0, 0};
    return feedbackPass(state.output, specs[std::size_t(state.index)].fragment, Format::rgba8,
                        state.history[0], u);
}

} // namespace velmo
