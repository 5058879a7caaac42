/*
 * Creates a surface, checks its projection angles, derives its display name and origin cut-out,
 * and converts it to and from JSON. read and write go through the same keys in the same order, so
 * a new field has to be added to both. read leaves absent optional fields empty instead of filling
 * in defaults, and code that uses them, such as sourceContour, applies the default itself. read
 * does not call validProjection; that check is a separate call.
 */
#include "document/Face.h"

#include "document/Json.h"

namespace velmo {

// Fields not assigned here keep their member initialisers, which leaves the cut-outs and the
// optional fields empty.
Face Face::make(std::string name, Effect effect, std::vector<Uuid> corners, float aspect) {
    Face face;
    face.id = Uuid::make();
    face.name = std::move(name);
    face.corners = std::move(corners);
    face.effect = effect;
    // Qualified because plain tint would name the member, not the function.
    face.tint = velmo::tint(effect);
    face.speed = 1;
    face.intensity = 1;
    face.aspect = aspect;
    face.locked = false;
    face.visible = true;
    face.reacts = true;
    return face;
}

// Absent values pass, and the limits themselves are allowed. The tests are written as "not inside
// the range" so that NaN, for which every comparison is false, is rejected; testing for below or
// above would let it through.
bool Face::validProjection() const {
    if (arc && !(*arc >= 60 && *arc <= 180)) return false;
    if (longitude && !(*longitude >= -180 && *longitude <= 180)) return false;
    if (latitude && !(*latitude >= -90 && *latitude <= 90)) return false;
    return true;
}

std::string Face::sourceName() const {
    // Comparing an optional with true is false when it is empty, so absent and false both move on
    // to the next source. The order matters: camera wins over media, and media over the stored
    // material.
    if (camera == true) return "Camera";
    if (media == true) {
        if (!mediaPath) return "Media";
        // The file name: the last component, whatever slashes end the path.
        std::string_view path = *mediaPath;
        // Stopping at one character keeps a path made only of slashes as "/". For
        // "/shows/clip.mov//" the loop leaves "/shows/clip.mov", and the part after the last slash
        // is "clip.mov".
        while (path.size() > 1 && path.back() == '/')
            path.remove_suffix(1);
        const auto slash = path.rfind('/');
        // A single character is returned whole, since cutting "/" after its slash would give an
        // empty name. A path without a slash is already the file name.
        return std::string(slash == std::string_view::npos || path.size() == 1 ? path
                                                                               : path.substr(slash + 1));
    }
    // If the library is chosen but its preset is absent, the name falls through to that of the
    // effect.
    if (material == MaterialLibrary::backgrounds && background) return std::string(velmo::name(*background));
    if (material == MaterialLibrary::particles && particles)
        return std::string(velmo::name(particles->preset));
    return std::string(velmo::name(effect));
}

std::int64_t Face::sourceContour() const {
    const auto count = static_cast<std::int64_t>(cuts.size());
    // Turns an index with no cut-out behind it into -1: with two cut-outs, 0 and 1 stay, while 2
    // becomes -1.
    const auto inRange = [count](std::int64_t k) { return k >= 0 && k < count ? k : -1; };
    // Tested before hasOrigin, which is true for overgrowth as well. An absent vineOrigin means
    // cut-out 0, which still becomes -1 when the surface has no cut-outs.
    if (effect == Effect::overgrowth) return inRange(vineOrigin.value_or(0));
    // The other origin effects have no default cut-out, so an absent emissionOrigin gives -1.
    if (hasOrigin(effect)) return emissionOrigin ? inRange(*emissionOrigin) : -1;
    return -1;
}

namespace {

// Calls the reader only when the key yields a value; otherwise the field is left as it was, which
// is empty for a new Face.
template<class T, class Read>
void readOptional(const JsonIn& in, std::string_view key, std::optional<T>& into, Read read) {
    if (const auto v = in.optional(key)) into = read(*v);
}

} // namespace

Face Face::read(const JsonIn& in) {
    Face f;
    const auto boolean = [](const JsonIn& v) { return v.boolean(); };
    const auto float32 = [](const JsonIn& v) { return v.float32(); };
    const auto integer = [](const JsonIn& v) { return v.integer(); };
    const auto points = [](const JsonIn& v) { return v.points(); };

    f.id = in["id"].uuid();
    f.name = in["name"].text();
    const JsonIn corners = in["corners"];
    // The order is kept because a corner's place in the list says which corner of the unit square
    // it is.
    for (std::size_t i = 0, n = corners.size(); i < n; ++i)
        f.corners.push_back(corners[i].uuid());
    const JsonIn cuts = in["cuts"];
    for (std::size_t i = 0, n = cuts.size(); i < n; ++i)
        f.cuts.push_back(cuts[i].points());
    f.effect = in["effect"].value(allEffects);
    f.tint = in["tint"].color();
    f.speed = in["speed"].float32();
    f.intensity = in["intensity"].float32();
    f.aspect = in["aspect"].float32();
    f.locked = in["locked"].boolean();
    f.visible = in["visible"].boolean();
    readOptional(in, "camera", f.camera, boolean);
    readOptional(in, "media", f.media, boolean);
    // Material and drive are stored by label, while effect, background and projection are stored
    // by value; write makes the same split.
    readOptional(in, "material", f.material,
                 [](const JsonIn& v) { return v.labelled(allMaterialLibraries); });
    readOptional(in, "particles", f.particles, [](const JsonIn& v) { return ParticleSettings::read(v); });
    readOptional(in, "particleTint", f.particleTint, [](const JsonIn& v) { return v.color(); });
    readOptional(in, "background", f.background,
                 [](const JsonIn& v) { return v.value(allBackgroundPresets); });
    readOptional(in, "backgroundDetail", f.backgroundDetail, float32);
    readOptional(in, "mediaPath", f.mediaPath, [](const JsonIn& v) { return v.text(); });
    readOptional(in, "mediaPaused", f.mediaPaused, boolean);
    readOptional(in, "mediaRate", f.mediaRate, float32);
    readOptional(in, "mediaFit", f.mediaFit, boolean);
    readOptional(in, "mediaMirror", f.mediaMirror, boolean);
    readOptional(in, "features", f.features, [](const JsonIn& v) { return FeatureDesign::read(v); });
    readOptional(in, "projection", f.projection,
                 [](const JsonIn& v) { return v.value(allProjectionModels); });
    readOptional(in, "arc", f.arc, float32);
    readOptional(in, "longitude", f.longitude, float32);
    readOptional(in, "latitude", f.latitude, float32);
    readOptional(in, "spin", f.spin, boolean);
    readOptional(in, "weather", f.weather, boolean);
    readOptional(in, "cloudOpacity", f.cloudOpacity, float32);
    readOptional(in, "storms", f.storms, boolean);
    readOptional(in, "fires", f.fires, boolean);
    readOptional(in, "mirror", f.mirror, boolean);
    readOptional(in, "fitVideo", f.fitVideo, boolean);
    // Read directly, unlike its optional neighbours, because the field has no absent state.
    f.reacts = in["reacts"].boolean();
    readOptional(in, "drive", f.drive, [](const JsonIn& v) { return v.labelled(allSoundDrives); });
    readOptional(in, "response", f.response, float32);
    readOptional(in, "bends", f.bends, points);
    readOptional(in, "outline", f.outline, points);
    readOptional(in, "detail", f.detail, float32);
    readOptional(in, "vineOrigin", f.vineOrigin, integer);
    readOptional(in, "emissionOrigin", f.emissionOrigin, integer);
    return f;
}

void Face::write(JsonOut& out) const {
    // Enumerators written this way are tied to their numbers, so reordering one of these enums
    // changes the meaning of saved documents.
    const auto value = [](auto e) { return static_cast<std::int64_t>(e); };
    // Qualified because the lambda's own name hides the function inside its body.
    const auto label = [](auto e) { return std::string(velmo::label(e)); };
    out.beginObject();
    out.field("id", id);
    out.field("name", name);
    out.key("corners");
    out.beginArray();
    for (const Uuid& c : corners)
        out.uuid(c);
    out.endArray();
    out.key("cuts");
    out.beginArray();
    for (const auto& cut : cuts)
        out.points(cut);
    out.endArray();
    out.field("effect", value(effect));
    out.field("tint", tint);
    out.field("speed", speed);
    out.field("intensity", intensity);
    out.field("aspect", aspect);
    out.field("locked", locked);
    out.field("visible", visible);
    out.field("camera", camera);
    out.field("media", media);
    // Optional enums are tested here because they must be dereferenced before conversion; the
    // other optional fields are passed to field as they are.
    if (material) out.field("material", label(*material));
    out.field("particles", particles);
    out.field("particleTint", particleTint);
    if (background) out.field("background", value(*background));
    out.field("backgroundDetail", backgroundDetail);
    out.field("mediaPath", mediaPath);
    out.field("mediaPaused", mediaPaused);
    out.field("mediaRate", mediaRate);
    out.field("mediaFit", mediaFit);
    out.field("mediaMirror", mediaMirror);
    out.field("features", features);
    if (projection) out.field("projection", value(*projection));
    out.field("arc", arc);
    out.field("longitude", longitude);
    out.field("latitude", latitude);
    out.field("spin", spin);
    out.field("weather", weather);
    out.field("cloudOpacity", cloudOpacity);
    out.field("storms", storms);
    out.field("fires", fires);
    out.field("mirror", mirror);
    out.field("fitVideo", fitVideo);
    out.field("reacts", reacts);
    if (drive) out.field("drive", label(*drive));
    out.field("response", response);
    out.field("bends", bends);
    out.field("outline", outline);
    out.field("detail", detail);
    out.field("vineOrigin", vineOrigin);
    out.field("emissionOrigin", emissionOrigin);
    out.endObject();
}

} // namespace velmo
