/*
 * Flattens a surface's description into what the shaders read: a uniform block, an array of
 * outline and cut-out points, and a list of edges that emit particles. The constructor does nearly
 * all the work, and its order matters: general values are written first, and later steps overwrite
 * some of the same uniform slots for particular effects or materials. The alignment grid goes
 * through the same constructor, with a flag that leaves out camera, media, particles and
 * backgrounds.
 */
#include "render/Layer.h"

#include "document/FaceGeometry.h"
#include "document/FeatureDesign.h"
#include "document/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmo {
namespace {

constexpr float pi = std::numbers::pi_v<float>;

float degreesToRadians(float degrees) {
    return degrees * pi / 180;
}

// Copies the points, so the result does not depend on the storage the span looks into. No outline
// stays distinct from an empty one.
std::optional<std::vector<Vec2>> owned(std::optional<std::span<const Vec2>> points) {
    if (!points) return std::nullopt;
    return std::vector<Vec2>(points->begin(), points->end());
}

Vec2f toFloat(Vec2 p) {
    return {float(p.x), float(p.y)};
}

// Appends the closed-loop edges of an outline as (x0, y0, x1, y1).
void appendEdges(std::vector<Float4>& into, const std::vector<Vec2>& outline) {
    for (std::size_t k = 0; k < outline.size(); ++k) {
        // The modulo joins the last point to the first, so n points give n edges.
        const Vec2 a = outline[k], b = outline[(k + 1) % outline.size()];
        into.push_back({float(a.x), float(a.y), float(b.x), float(b.y)});
    }
}

// One block of the cut array: a header entry, then the points.
void appendBlock(std::vector<Vec2f>& into, Vec2f header, const std::vector<Vec2>& points) {
    // The header's x is the point count, negative for the silhouette; its y is the origin flag.
    // Readers need the count to find the next header.
    into.push_back(header);
    for (Vec2 p : points)
        into.push_back(toFloat(p));
}

// The growth origin of an effect that starts from a cut-out: the mean of its points, and the
// farthest the growth must reach, to a point of the silhouette (or of the unit square), measured
// with x stretched by the surface's aspect.
Float4 growthOrigin(const std::vector<Vec2>& cut, std::span<const Vec2> reach, float aspect) {
    // The cut must have at least one point, since the mean divides by their number.
    Vec2 center;
    for (Vec2 p : cut)
        center += p;
    center /= double(cut.size());
    double radius = 0;
    // For a centre of (0.5, 0.5), the unit square and an aspect of 2, each corner is hypot(1,
    // 0.5), about 1.118 away.
    for (Vec2 p : reach)
        radius = std::max(radius, std::hypot(aspect * (p.x - center.x), p.y - center.y));
    if (reach.empty()) radius = 1;
    return {float(center.x), float(center.y), float(radius), 1};
}

} // namespace

// The corners and the silhouette are copied into the shape's own vectors, so it can be kept and
// compared after the caller's spans are gone.
CollisionShape::CollisionShape(const Face& face, std::span<const Vec2> corners)
    : points(corners.begin(), corners.end()), bends(face.bends), outline(owned(silhouette(face))),
      cuts(face.cuts) {}

Layer::Layer(const Face& face, std::span<const Vec2> points, Size size, bool grid,
             const std::optional<TracePath>& path)
    : id(face.id), shape(face, points), effect(face.effect) {
    const MaterialLibrary library = face.library();
    const std::optional<std::vector<Vec2>>& outline = shape.outline;
    // An index into the cut-outs; negative when the effect does not start from one.
    const std::int64_t source = face.sourceContour();

    // For the grid both stay unset, which also skips the particle tint and background detail
    // further down.
    if (!grid) {
        if (library == MaterialLibrary::particles) particles = face.particles;
        if (library == MaterialLibrary::backgrounds) background = face.background;
    }

    if (face.effect == Effect::frost || face.effect == Effect::embers) {
        // With a source cut-out only its edges emit; otherwise the silhouette, if there is one,
        // and every cut-out do.
        if (source >= 0) {
            appendEdges(emitter, face.cuts[std::size_t(source)]);
        } else {
            if (outline) appendEdges(emitter, *outline);
            for (const auto& cut : face.cuts)
                appendEdges(emitter, cut);
        }
    }

    camera = face.camera == true && !grid;
    if (face.media == true) {
        mirror = face.mediaMirror == true;
        fitVideo = face.mediaFit == true;
        if (!grid) mediaID = face.id;
    } else {
        mirror = face.mirror == true;
        fitVideo = face.fitVideo == true;
    }

    // Stays all zero unless there are exactly five bend points.
    std::array<Vec2, 5> bend{};
    if (face.bends && face.bends->size() == bend.size())
        std::copy(face.bends->begin(), face.bends->end(), bend.begin());

    // Edge lengths in units of the output height, for the surface's own trace loop.
    std::array<double, 4> edge{};
    double perimeter = 0;
    for (std::size_t i = 0; i < 4 && points.size() == 4; ++i) {
        const Vec2 d = points[(i + 1) % 4] - points[i];
        // The points are fractions of the output, so they are scaled to pixels before measuring. A
        // quad covering 1920 × 1080 has edges of about 1.778, 1, 1.778 and 1.
        edge[i] = std::hypot(d.x * size.width, d.y * size.height) / size.height;
        perimeter += edge[i];
    }

    // When the corners allow no warp, the uniform keeps its initial value. Each column is padded
    // with a fourth float.
    if (const auto warp = Warp::make(points)) {
        for (std::size_t c = 0; c < 3; ++c) {
            const auto& column = warp->matrix.columns[c];
            u.warp[c] = {float(column[0]), float(column[1]), float(column[2]), 0};
        }
    }

    // The silhouette block, then one block per cut-out; the origin flag marks the cut-out a
    // growing effect starts from.
    if (outline) appendBlock(cuts, {-float(outline->size()), 0}, *outline);
    for (std::size_t k = 0; k < face.cuts.size(); ++k) {
        const float origin = std::int64_t(k) == source ? 1 : 0;
        appendBlock(cuts, {float(face.cuts[k].size()), origin}, face.cuts[k]);
    }

    u.top = {float(bend[0].x), float(bend[0].y), float(bend[1].x), float(bend[1].y)};
    u.bottom = {float(bend[2].x), float(bend[2].y), float(bend[3].x), float(bend[3].y)};
    u.center = {float(bend[4].x), float(bend[4].y), 0, 0};
    u.tintAspect = {face.tint.r, face.tint.g, face.tint.b, face.aspect};
    u.params = {0, face.intensity, 0, 0};
    // The size is taken here, after the blocks and before anything else is added to the array, so
    // it covers only silhouette and cut-outs.
    u.mode = {face.bends ? 32.0f : 1.0f, float(grid ? Pass::grid : Pass::content), float(cuts.size()),
              face.detail.value_or(Face::defaultDetail)};
    if (path) {
        u.starts = {path->start[0], path->start[1], path->start[2], path->start[3]};
        u.spans = {path->span[0], path->span[1], path->span[2], path->span[3]};
    } else {
        // Edge lengths become shares of the loop. In the 1920 × 1080 case the spans are 0.32,
        // 0.18, 0.32 and 0.18, and the starts 0, 0.32, 0.5 and 0.82.
        const double s = perimeter;
        u.starts = {0, float(edge[0] / s), float((edge[0] + edge[1]) / s), float(1 - edge[3] / s)};
        u.spans = {float(edge[0] / s), float(edge[1] / s), float(edge[2] / s), float(edge[3] / s)};
    }

    // Particle layers and traced-path layers are laid out flat on the surface.
    const bool flat = !grid && (library == MaterialLibrary::particles ||
                                (face.effect == Effect::features && library == MaterialLibrary::effects));
    if (!flat) {
        const ProjectionModel projection = face.projection.value_or(ProjectionModel::flat);
        // Dividing by 360 gives half the arc in radians: an arc of 180 degrees yields pi / 2, the
        // same as no arc.
        u.mapping = {float(projection), face.arc ? *face.arc * pi / 360 : pi / 2,
                     degreesToRadians(face.longitude.value_or(0)),
                     degreesToRadians(face.latitude.value_or(0))};
        if (projection == ProjectionModel::sphere && face.spin == true) u.center.z = 1;
    }

    // Replaces only the colour of tintAspect; w still holds the aspect.
    if (particles) {
        const Rgb tint = face.particleTint.value_or(color(particles->preset));
        u.tintAspect.x = tint.r;
        u.tintAspect.y = tint.g;
        u.tintAspect.z = tint.b;
    }

    // Backgrounds have a detail setting of their own, which takes the place of the one written to
    // mode.w above.
    if (background) u.mode.w = face.backgroundDetail.value_or(Face::defaultBackgroundDetail);

    // Must follow the trace values, because it reuses `starts`. A real origin has w = 1; an effect
    // that could have one but has no source gets all zeros.
    if (source >= 0) {
        const std::span<const Vec2> reach =
            outline ? std::span<const Vec2>(*outline) : std::span<const Vec2>(unit);
        u.starts = growthOrigin(face.cuts[std::size_t(source)], reach, face.aspect);
    } else if (hasOrigin(face.effect)) {
        u.starts = {};
    }

    if (face.effect == Effect::blueMarble) {
        const float storms = face.storms.value_or(true) ? 1 : 0;
        // `spans` is reused here. Unset switches count as on, and with weather off the cloud
        // opacity is 0 whatever its setting.
        u.spans = {face.weather.value_or(true) ? face.cloudOpacity.value_or(Face::defaultCloudOpacity) : 0,
                   storms, face.fires.value_or(true) ? 1.0f : 0.0f, storms};
    }

    if (!grid && face.effect == Effect::features && library == MaterialLibrary::effects) {
        // A surface without a design of its own shows the sample one.
        const FeatureDesign& design = face.features ? *face.features : FeatureDesign::sample();
        u.spans.x = float(design.style);
        // Runs after mode.z was set, so that count still ends at the last cut-out block.
        design.pack(cuts, face.aspect);
    }

    // The shaders bind the cut array as a storage buffer, which must not be empty.
    if (cuts.empty()) cuts.push_back({0, 0});

    drive = face.drive.value_or(SoundDrive::mix);
    // A surface that does not react gets 0, even if a response is stored.
    response = face.reacts ? face.response.value_or(Face::defaultResponse) : 0;
    speed = face.speed;
}

Layer Layer::grid(Size size) {
    // The grid spans the whole output, so its aspect is the output's; the height must not be 0.
    Face face = Face::make("", Effect::trace, {}, float(size.width / size.height));
    return Layer(face, unit, size, true, std::nullopt);
}

} // namespace velmo
