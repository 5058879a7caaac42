/*
 * Turns a look's settings into pixels in main memory. Drawing asks for the layer, which in turn
 * builds the document surface from the settings; the renderer then draws that single layer into an
 * off-screen target, and its texture is read back. The same width and height pass through every
 * step, so the surface's aspect, the layer's corners and the target agree. An OpenGL context must
 * be current.
 */
#include "LookSurface.h"

#include "render/RenderTarget.h"
#include "render/Renderer.h"

#include <array>
#include <span>

namespace velmo::preview {

namespace {

// Indexed by the effect's enum value, so the order here must follow the enum; a swapped pair would
// compile and mislabel both.
constexpr const char* names[allEffects.size()] = {
    "trace",   "ripple", "prism",   "vault",  "relief",     "mercury",  "caustics", "aurora",
    "swarm",   "silk",   "mandala", "strata", "overgrowth", "neural",   "bloom",    "fracture",
    "erosion", "frost",  "embers",  "abyss",  "blueMarble", "features",
};

} // namespace

const char* effectName(Effect effect) {
    const auto k = std::size_t(effect);
    return k < std::size(names) ? names[k] : "?";
}

Face LookSurface::face(int width, int height) const {
    const bool sphere = projection == ProjectionModel::sphere;
    Face f = Face::make(effectName(effect), effect, {}, sphere ? 1.0f : float(width) / float(height));
    if (tint) f.tint = *tint;
    f.intensity = intensity;
    f.detail = detail;
    if (projection != ProjectionModel::flat) f.projection = projection;
    if (effect == Effect::features) {
        FeatureDesign design = FeatureDesign::sample();
        if (!paths.empty()) design.paths = paths;
        design.style = style;
        f.features = design;
    }
    f.cuts = cuts;
    if (particles) {
        f.selectLibrary(MaterialLibrary::particles);
        f.particles = ParticleSettings(*particles);
        f.particleTint = color(*particles);
    }
    // Overgrowth takes a plain number, with -1 when no origin is set; the other growing effects
    // take the optional as it is.
    if (effect == Effect::overgrowth)
        f.vineOrigin = origin.value_or(-1);
    else if (hasOrigin(effect))
        f.emissionOrigin = origin;
    if (background) {
        f.selectLibrary(MaterialLibrary::backgrounds);
        f.background = background;
        f.backgroundDetail = detail;
    }
    return f;
}

Layer LookSurface::layer(int width, int height) const {
    const Size size{double(width), double(height)};
    if (projection != ProjectionModel::sphere)
        return Layer(face(width, height), Layer::unit, size, false, std::nullopt);
    // Corners are fractions of the picture: at 1280 x 720 the inset is 0.21875, so the square runs
    // from pixel 280 to 1000, 720 wide. A picture taller than wide gives a negative inset, and the
    // square overhangs the sides.
    const double inset = 0.5 * (1.0 - double(height) / double(width));
    const std::array<Vec2, 4> square{{{inset, 0}, {1 - inset, 0}, {1 - inset, 1}, {inset, 1}}};
    return Layer(face(width, height), square, size, false, std::nullopt);
}

std::optional<Image> draw(Renderer& renderer, const LookSurface& surface, int width, int height, bool live) {
    const auto target = RenderTarget::make(width, height, false, "Velmo · look");
    if (!target) return std::nullopt;
    const Layer layer = surface.layer(width, height);
    if (!renderer.render({&*target, {0, 0, 0, 1}}, std::span(&layer, 1), surface.time, surface.sound, live,
                         true))
        return std::nullopt;
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    glFinish();
    // Rows must come without padding to fill the buffer of width x height x 4 bytes exactly,
    // whatever alignment was set before.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(target->texture(), 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(image.rgba.size()),
                      image.rgba.data());
    return image;
}

} // namespace velmo::preview
