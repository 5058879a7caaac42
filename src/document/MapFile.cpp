/*
 * Loads, checks, edits and writes a map document. Loading runs from bytes to a JSON tree, then to
 * a MapFile, and the rules are applied after the whole value has been built, because a surface can
 * be judged only together with the shared vertex table. Editing works on that same table: moving
 * one vertex reshapes every surface that names it, so the move is tried and undone if one of them
 * breaks. Two built-in maps are assembled here as well, directly in memory and without passing
 * through the JSON form.
 */
#include "document/MapFile.h"

#include "document/FaceGeometry.h"
#include "document/Geometry.h"
#include "document/Json.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmo {
namespace {

// The message of a document that reads but breaks a rule; which rule is not the user's concern.
constexpr std::string_view corruptMessage =
    "The file couldn't be opened because it isn't in the correct format.";

// A NaN fails both comparisons and so counts as out of range, which is why the rules below need no
// separate test for it.
bool within(double v, double low, double high) {
    return v >= low && v <= high;
}

// The area limit is tighter than the two side limits together: 16384 by 2441 is 39,993,344 pixels
// and passes, 16384 by 2442 is 40,009,728 and fails.
bool validSize(Size s) {
    return within(s.width, 1, 16384) && within(s.height, 1, 16384) && s.width * s.height <= 40'000'000 &&
           s.width == std::floor(s.width) && s.height == std::floor(s.height);
}

bool uses(const Face& face, const Uuid& vertex) {
    return std::find(face.corners.begin(), face.corners.end(), vertex) != face.corners.end();
}

// Checks the form of the document and leaves the limits to valid(). A misplaced or mistyped value
// leaves by exception, which decode turns into an error.
MapFile read(const JsonIn& in) {
    MapFile map;
    map.version = in["version"].integer();
    const Vec2 size = in["size"].point();
    map.size = {size.x, size.y};

    const JsonIn vertices = in["vertices"];
    const std::size_t n = vertices.size();
    // The table is one flat array of identifier, point, identifier, point. An odd length must be
    // refused here because the loop reads element i + 1.
    if (n % 2 != 0) vertices.fail("pairs of an identifier and a point");
    for (std::size_t i = 0; i < n; i += 2)
        // A repeated identifier: the last one wins.
        map.vertices.insert_or_assign(vertices[i].uuid(), vertices[i + 1].point());

    const JsonIn faces = in["faces"];
    const std::size_t count = faces.size();
    map.faces.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        map.faces.push_back(Face::read(faces[i]));

    map.sensitivity = in["sensitivity"].float32();
    return map;
}

// The surface rules of a loaded document, in the order the loader applies them.
bool validFace(const MapFile& map, const Face& f) {
    // Comes first so that the patch below is built from exactly four corners.
    if (f.corners.size() != 4) return false;
    // The corners must give a warp (all four exist and are strictly convex), and the bends must fit.
    const auto surface = patch(map, f);
    if (!surface || !surface->valid()) return false;
    if (f.outline && !Polygon::valid(*f.outline)) return false;
    if (f.features && !f.features->valid()) return false;
    // An absent value passes, since these fields are optional; a present one must lie from 0 to 1.
    for (const auto& unit : {f.cloudOpacity, f.detail, f.response})
        if (unit && !within(*unit, 0, 1)) return false;
    if (f.cuts.size() > 8) return false;
    for (const auto& cut : f.cuts) {
        if (cut.size() < 3 || cut.size() > 64) return false;
        if (!std::all_of(cut.begin(), cut.end(), inUnitSquare)) return false;
    }
    if (!within(f.aspect, 0.25, 4)) return false;
    if (!within(f.intensity, 0, 1)) return false;
    if (f.mediaRate && !within(*f.mediaRate, 0.25, 2)) return false;
    if (!f.validProjection()) return false;
    if (!f.validMaterial()) return false;
    // Comparing with true treats an absent flag like false, so the rule is broken only when both
    // sources are switched on.
    if (f.camera == true && f.media == true) return false;
    // A media path must be absolute and free of NUL characters, which would end the path early
    // wherever it is handed on as a C string.
    if (f.mediaPath && (!f.mediaPath->starts_with('/') || f.mediaPath->find('\0') != std::string::npos))
        return false;
    if (!within(f.speed, 0, 3)) return false;
    return f.tint.valid();
}

// The frame of both demonstration maps.
MapFile demonstration() {
    MapFile map;
    map.version = MapFile::currentVersion;
    map.size = {1920, 1080};
    map.sensitivity = 1;
    return map;
}

} // namespace

// Exceptions from parsing and reading end here and become an error of kind reading. A document
// that was read but fails valid() becomes kind corrupt, with one fixed message.
Expected<MapFile, MapFileError> MapFile::decode(std::string_view bytes) {
    // The limit is 64 << 20 = 67,108,864 bytes, and a file of exactly that size still passes.
    // Shifting back by 20 gives the 64 shown in the message.
    if (bytes.size() > largestFile)
        return Unexpected{
            MapFileError{MapFileError::Kind::reading, "Can't read the map: the file is larger than " +
                                                          std::to_string(largestFile >> 20) +
                                                          " MB, more than any map needs."}};
    MapFile map;
    try {
        const nlohmann::json root = parseJson(bytes, maxDepth);
        map = read(JsonIn(root));
    } catch (const JsonReadError& e) {
        return Unexpected{MapFileError{MapFileError::Kind::reading, e.what()}};
    } catch (const nlohmann::json::exception& e) {
        return Unexpected{MapFileError{MapFileError::Kind::reading, readingMessage(e)}};
    }
    // Must run before the version is overwritten, because it judges the version stored in the
    // file: 1 to 3 pass and 4 is refused. After that, a document of version 1 or 2 carries on as
    // version 3.
    if (!map.valid())
        return Unexpected{MapFileError{MapFileError::Kind::corrupt, std::string(corruptMessage)}};
    map.version = currentVersion;
    return map;
}

bool MapFile::valid() const {
    if (version < 1 || version > 3) return false;
    if (!validSize(size)) return false;
    if (!within(sensitivity, 0, 5)) return false;
    for (const auto& [id, p] : vertices)
        if (!inUnitSquare(p)) return false;
    // Duplicate identifiers are found by sorting copies, so that equal ones become neighbours. The
    // faces themselves must not be sorted, as their order is the stacking order.
    std::vector<Uuid> ids;
    ids.reserve(faces.size());
    for (const Face& f : faces)
        ids.push_back(f.id);
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return false;
    return std::all_of(faces.begin(), faces.end(), [this](const Face& f) { return validFace(*this, f); });
}

std::string MapFile::encode() const {
    JsonOut out;
    out.beginObject();
    out.field("version", version);
    out.key("size");
    out.beginArray();
    out.number(size.width);
    out.number(size.height);
    out.endArray();
    out.key("vertices");
    out.beginArray();
    // The table is ordered by identifier, and identifier order is the order of their texts.
    for (const auto& [id, p] : vertices) {
        out.uuid(id);
        out.point(p);
    }
    out.endArray();
    out.key("faces");
    out.beginArray();
    for (const Face& f : faces)
        f.write(out);
    out.endArray();
    out.field("sensitivity", sensitivity);
    out.endObject();
    return std::move(out.result());
}

// A vertex stays if at least one surface names it, so a map without surfaces ends with an empty
// table.
void MapFile::prune() {
    std::erase_if(vertices, [this](const auto& entry) {
        return std::none_of(faces.begin(), faces.end(), [&](const Face& f) { return uses(f, entry.first); });
    });
}

// A move is refused for a target that is not finite, a locked vertex, an unknown vertex, or a
// shape that some surface using the vertex can't take.
bool MapFile::move(const Uuid& vertex, Vec2 to) {
    // A target that is not a number would be kept by clamping and spoil the document.
    if (!std::isfinite(to.x) || !std::isfinite(to.y)) return false;
    if (fixed(vertex)) return false;
    const auto it = vertices.find(vertex);
    if (it == vertices.end()) return false;
    const Vec2 old = it->second;
    // Written before the check because the patches below are built from this map and must see the
    // new position. The old one is kept to put back at the first surface that fails.
    it->second = clampUnit(to);
    for (const Face& f : faces) {
        if (!uses(f, vertex)) continue;
        const auto surface = patch(*this, f);
        if (!surface || !surface->valid()) {
            it->second = old;
            return false;
        }
    }
    return true;
}

// One locked surface pins its corners for the unlocked neighbours that share them too.
bool MapFile::fixed(const Uuid& vertex) const {
    return std::any_of(faces.begin(), faces.end(),
                       [&](const Face& f) { return f.locked && uses(f, vertex); });
}

// When an identifier is skipped, later positions move up, so an index in the result matches the
// corner index only if all corners were found.
std::vector<Vec2> MapFile::points(const Face& face) const {
    std::vector<Vec2> list;
    list.reserve(face.corners.size());
    for (const Uuid& id : face.corners)
        if (const auto it = vertices.find(id); it != vertices.end()) list.push_back(it->second);
    return list;
}

MapFile MapFile::example() {
    MapFile map = demonstration();
    // Seven points serve twelve corners. The point at (0.5, 0.49) belongs to all three faces, so
    // dragging it reshapes the three together. The enumeration A to G below names these points by
    // index and must keep their order.
    constexpr std::array<Vec2, 7> at{
        {{0.5, 0.075}, {0.755, 0.28}, {0.5, 0.49}, {0.245, 0.28}, {0.245, 0.7}, {0.5, 0.93}, {0.755, 0.7}}};
    std::array<Uuid, 7> v;
    for (std::size_t i = 0; i < at.size(); ++i) {
        v[i] = Uuid::make();
        map.vertices[v[i]] = at[i];
    }
    enum { A, B, C, D, E, F, G };
    map.faces.push_back(Face::make("Top", Effect::trace, {v[A], v[B], v[C], v[D]}, 1));
    map.faces.push_back(Face::make("Left", Effect::overgrowth, {v[D], v[C], v[F], v[E]}, 1));
    map.faces.push_back(Face::make("Right", Effect::neural, {v[C], v[B], v[G], v[F]}, 1));
    return map;
}

MapFile MapFile::playground() {
    MapFile map = demonstration();
    // Each surface gets corner vertices of its own, even where two sit at the same place.
    const auto add = [&map](std::string name, std::array<Vec2, 4> corners) -> Face& {
        std::vector<Uuid> ids;
        for (const Vec2 p : corners) {
            ids.push_back(Uuid::make());
            map.vertices[ids.back()] = p;
        }
        return map.faces.emplace_back(
            Face::make(std::move(name), Effect::trace, std::move(ids), 16.0f / 9.0f));
    };
    // The lambda returns a reference into this vector. Reserving room for all three surfaces keeps
    // earlier references valid while later ones are added; a fourth surface would need a larger
    // reserve.
    map.faces.reserve(3);
    constexpr std::array<Vec2, 4> canvas{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};

    Face& backdrop = add("Backdrop", canvas);
    backdrop.selectLibrary(MaterialLibrary::backgrounds);
    backdrop.background = BackgroundPreset::plasma;
    backdrop.speed = 0.28f;
    backdrop.intensity = 0.13f;

    Face& jet = add("Jet", canvas);
    jet.selectLibrary(MaterialLibrary::particles);
    // Selecting the library has just given the new surface the rain emitter and the rain colour.
    // Both are replaced below; leaving out the tint would give a fountain in the colour of rain.
    ParticleSettings fountain(ParticlePreset::fountain);
    fountain.origin = {0.19f, 0.87f};
    fountain.direction = 316;
    fountain.spread = 44;
    fountain.rate = 0.22f;
    fountain.velocity = 1.36f;
    fountain.bounce = 0.98f;
    fountain.size = 1.35f;
    jet.particles = fountain;
    jet.particleTint = color(ParticlePreset::fountain);

    // The sides are square in pixels, not in canvas fractions: 0.23625 × 1920 and 0.42 × 1080 are
    // both 453.6. With aspect 1, this keeps the circular outline round. Changing the demonstration
    // canvas size means working out these fractions again.
    const double left = 0.381875, top = 0.27, right = left + 0.23625, bottom = top + 0.42;
    Face& reflector = add("Reflector", {{{left, top}, {right, top}, {right, bottom}, {left, bottom}}});
    reflector.effect = Effect::mercury;
    reflector.tint = {0.65f, 0.84f, 1.0f};
    reflector.speed = 0.4f;
    reflector.aspect = 1;
    reflector.outline = projectionCircle();
    return map;
}

} // namespace velmo
