/*
 * Builds map documents in memory, turns them into JSON text with encode() and checks that text or
 * what decode() makes of it. One fixture fills the optional fields of a single surface, so the
 * round trip and the key order are tested against the same data, while the built-in example map
 * shows what a sparse surface looks like. Some tests read the bytes directly because spacing, key
 * order and number spelling are lost once a parser has run. The float tests go below the map and
 * drive JsonOut and JsonIn on single numbers.
 */
#include "document/Json.h"
#include "document/MapFile.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace velmo {
namespace {

using nlohmann::json;

// A surface with every optional field present, on a square of its own.
MapFile fullDocument() {
    MapFile map;
    map.size = {3840, 2160};
    // Neither this value nor the other fractions below have an exact float form, so they show
    // whether the shortest text survives the trip.
    map.sensitivity = 2.35f;
    std::vector<Uuid> ids;
    for (Vec2 p : {Vec2{0.1, 0.1}, Vec2{0.9, 0.12}, Vec2{0.88, 0.9}, Vec2{0.1, 0.85}}) {
        // The new id goes into the list first and is then used as the key, so ids keeps the corner
        // order whatever order the vertex container has.
        ids.push_back(Uuid::make());
        map.vertices[ids.back()] = p;
    }
    // The quotes, backslash and tab must be escaped in JSON, and the accented letters take several
    // bytes each in UTF-8.
    Face f = Face::make("Everything \"quoted\" \\ ünïcødé\ttab", Effect::features, ids, 1.7f);
    f.cuts = {{{0.2, 0.2}, {0.3, 0.2}, {0.3, 0.3}}, {{0.6, 0.6}, {0.7, 0.6}, {0.7, 0.7}, {0.6, 0.7}}};
    f.tint = {0.1f, 0.2f, 0.3f};
    f.speed = 2.9f;
    f.intensity = 0.33f;
    f.locked = true;
    f.visible = false;
    // A stored false differs from an absent field: both must survive, so several switches are set
    // to false rather than left out.
    f.camera = false;
    f.media = false;
    f.material = MaterialLibrary::particles;
    f.particles = ParticleSettings(ParticlePreset::meteors);
    f.particleTint = Rgb{0.9f, 0.8f, 0.7f};
    f.background = BackgroundPreset::liquidGlass;
    f.backgroundDetail = 0.61f;
    f.mediaPath = "/home/someone/Movies/loop.mov";
    f.mediaPaused = true;
    f.mediaRate = 1.75f;
    f.mediaFit = true;
    f.mediaMirror = true;
    f.features = FeatureDesign{{{{0.1, 0.1}, {0.5, 0.4}, {0.9, 0.2}}}, FeatureStyle::veins};
    f.projection = ProjectionModel::horizontalCylinder;
    f.arc = 123.4f;
    f.longitude = -45.5f;
    f.latitude = 12.25f;
    f.spin = true;
    f.weather = false;
    f.cloudOpacity = 0.16f;
    f.storms = false;
    f.fires = false;
    f.mirror = true;
    f.fitVideo = true;
    f.reacts = false;
    f.drive = SoundDrive::hits;
    f.response = 0.1f;
    // Five offsets, one for each pin of the patch: a list of any other length makes a Patch
    // invalid.
    f.bends = {{0, -0.01}, {0.01, 0}, {0, 0.02}, {-0.01, 0}, {0.03, 0.01}};
    f.outline = {{0.05, 0.05}, {0.95, 0.05}, {0.5, 0.95}};
    f.detail = 0.9f;
    f.vineOrigin = 1;
    f.emissionOrigin = -1;
    map.faces.push_back(f);
    return map;
}

TEST(MapFileWrite, EveryFieldRoundTrips) {
    const MapFile map = fullDocument();
    // Checked before encoding, so that a later failure points at the writer or reader and not at a
    // fixture that breaks the document's rules.
    ASSERT_TRUE(map.valid());
    const std::string bytes = map.encode();
    const auto back = MapFile::decode(bytes);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, map);
    // One document always writes the same bytes.
    EXPECT_EQ(back->encode(), bytes);
}

TEST(MapFileWrite, DemonstrationMapsLoadAndRoundTrip) {
    for (const MapFile& map : {MapFile::example(), MapFile::playground()}) {
        const auto back = MapFile::decode(map.encode());
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_EQ(*back, map);
    }
}

TEST(MapFileWrite, CompactFieldsInDeclarationOrderWithAbsentFieldsLeftOut) {
    const std::string bytes = MapFile::example().encode();
    // The search covers string contents too, so this holds only while the example's names contain
    // no space, newline or tab.
    EXPECT_EQ(bytes.find_first_of(" \n\t"), std::string::npos);
    // The expected start ends at the quote that opens the first vertex id, so the test does not
    // depend on which id comes first.
    EXPECT_TRUE(bytes.starts_with("{\"version\":3,\"size\":[1920,1080],\"vertices\":[\"")) << bytes;
    EXPECT_TRUE(bytes.ends_with("],\"sensitivity\":1}")) << bytes;
    // Vertices are written as a flat array of ids and points, not as objects, so the first match
    // is the start of the first face.
    const auto faceStart = bytes.find("{\"id\":");
    ASSERT_NE(faceStart, std::string::npos);
    // The first closing brace ends the face only because this face holds no nested object. Giving
    // the example particles or features would cut the text short.
    const std::string face = bytes.substr(faceStart, bytes.find('}', faceStart) - faceStart + 1);
    std::size_t at = 0;
    for (const char* key :
         {"\"id\"", "\"name\"", "\"corners\"", "\"cuts\"", "\"effect\"", "\"tint\"", "\"speed\"",
          "\"intensity\"", "\"aspect\"", "\"locked\"", "\"visible\"", "\"reacts\""}) {
        const auto found = face.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " in " << face;
        // The next search starts at this hit, so a key written earlier than its predecessor is not
        // found. Starting on the hit itself is harmless since the keys all differ.
        at = found;
    }
    // These are looked for in the whole document, not just the first face. The word null is among
    // them because an absent field must vanish rather than be written as a null value.
    for (const char* absent : {"camera", "material", "features", "bends", "outline", "null"})
        EXPECT_EQ(bytes.find(absent), std::string::npos) << absent;
}

TEST(MapFileWrite, FullSurfaceKeysInDeclarationOrder) {
    const std::string bytes = fullDocument().encode();
    // This reader sorts object keys by name, so it serves only to look up values and says nothing
    // about their order.
    const json face = json::parse(bytes)["faces"][0];
    // Reading with an order-keeping reader gives the keys as written.
    const auto ordered = nlohmann::ordered_json::parse(bytes)["faces"][0];
    std::vector<std::string> keys;
    for (const auto& [key, value] : ordered.items())
        keys.push_back(key);
    const std::vector<std::string> expected{"id",
                                            "name",
                                            "corners",
                                            "cuts",
                                            "effect",
                                            "tint",
                                            "speed",
                                            "intensity",
                                            "aspect",
                                            "locked",
                                            "visible",
                                            "camera",
                                            "media",
                                            "material",
                                            "particles",
                                            "particleTint",
                                            "background",
                                            "backgroundDetail",
                                            "mediaPath",
                                            "mediaPaused",
                                            "mediaRate",
                                            "mediaFit",
                                            "mediaMirror",
                                            "features",
                                            "projection",
                                            "arc",
                                            "longitude",
                                            "latitude",
                                            "spin",
                                            "weather",
                                            "cloudOpacity",
                                            "storms",
                                            "fires",
                                            "mirror",
                                            "fitVideo",
                                            "reacts",
                                            "drive",
                                            "response",
                                            "bends",
                                            "outline",
                                            "detail",
                                            "vineOrigin",
                                            "emissionOrigin"};
    // Comparing whole lists means that a missing or additional key fails just as a swapped pair
    // does. A new field of the surface needs its place here.
    EXPECT_EQ(keys, expected);
    // Some choices are stored as words and others as numbers. The stored word can differ from the
    // enumerator, as hits is written "Attacks", so renaming or renumbering an enumerator must
    // leave these values as they are for existing files to keep their meaning.
    EXPECT_EQ(face["material"], "Particles");
    EXPECT_EQ(face["drive"], "Attacks");
    EXPECT_EQ(face["projection"], 3);
    EXPECT_EQ(face["background"], 18);
    EXPECT_EQ(face["features"]["style"], 2);
    EXPECT_EQ(face["particles"]["preset"], 7);
    // The fixture passes only a preset, so this setting was filled in by ParticleSettings and is
    // written out beside the preset number.
    EXPECT_EQ(face["particles"]["pointSource"], true);
}

TEST(MapFileWrite, FloatsAreWrittenFromTheirShortestText) {
    const std::string bytes = fullDocument().encode();
    // The comma belongs to the pattern: without it, a longer text such as 0.1600001 would match as
    // well.
    EXPECT_NE(bytes.find("\"cloudOpacity\":0.16,"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\"tint\":[0.1,0.2,0.3]"), std::string::npos);
    EXPECT_NE(bytes.find("\"sensitivity\":2.35}"), std::string::npos);
    // The float nearest 0.16 is about 0.1599999964 as a double, so these digits would appear if
    // the value were widened before it was printed.
    EXPECT_EQ(bytes.find("0.1599999"), std::string::npos);
}

TEST(MapFileWrite, FloatsReadBackBitIdentical) {
    // Awkward values: the smallest normal and subnormal, the largest float, values whose shortest
    // text is long, an exponent form, a whole number beyond 2^24 and the negative zero.
    const float values[] = {
        1.17549435e-38f, 1.4e-45f, 3.40282347e+38f, -3.40282347e+38f, 0.1f, 1.0f / 3.0f, 123456.789f,
        1e-7f,           -0.0f,    2.35f,           16777216.0f,      0.16f};
    for (float v : values) {
        JsonOut out;
        out.number(v);
        const json parsed = json::parse(out.result());
        // The parser holds a double, so the value is narrowed to float here and has to land on the
        // same float it started from.
        const float back = JsonIn(parsed).float32();
        // Bits are compared because == treats -0.0 and 0.0 as equal and would hide a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(v)) << out.result();
    }
    // The double overload gets its own extremes: 5e-324 is the smallest subnormal and
    // 1.7976931348623157e308 the largest finite value.
    for (double v : {0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, -0.0, 0.755}) {
        JsonOut out;
        out.number(v);
        const double back = JsonIn(json::parse(out.result())).number();
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(v)) << out.result();
    }
    MapFile map = MapFile::example();
    // The same negative zero now passes through a whole document, where signbit again has to stand
    // in for a comparison with ==.
    map.faces[0].longitude = -0.0f;
    const auto back = MapFile::decode(map.encode());
    ASSERT_TRUE(back);
    EXPECT_TRUE(std::signbit(*back->faces[0].longitude));
}

TEST(MapFileWrite, IdentifiersUpperCaseAndVerticesInIdentifierOrder) {
    MapFile map = MapFile::example();
    const std::string bytes = map.encode();
    const json vertices = json::parse(bytes)["vertices"];
    // Ids and points alternate in one array, so 14 entries are 7 vertices and the loop below
    // advances by two.
    ASSERT_EQ(vertices.size(), 14u);
    std::string previous;
    for (std::size_t i = 0; i < vertices.size(); i += 2) {
        const std::string id = vertices[i];
        EXPECT_EQ(id, Uuid::parse(id)->text()); // upper case
        // The strict comparison also refuses a repeated id.
        EXPECT_LT(previous, id);
        previous = id;
        EXPECT_TRUE(vertices[i + 1].is_array());
    }
}

TEST(MapFileWrite, TextThatIsNotUtf8StillWritesAReadableFile) {
    MapFile map = MapFile::example();
    map.faces[0].media = true;
    // The byte E9 opens a three-byte sequence in UTF-8, but a full stop follows, so the path is
    // malformed text.
    map.faces[0].mediaPath = "/media/caf\xe9.mov";
    const auto back = MapFile::decode(map.encode());
    ASSERT_TRUE(back) << back.error().message;
    // Only the part before the bad byte is compared, which leaves open what the writer puts in its
    // place.
    EXPECT_TRUE(back->faces[0].mediaPath->starts_with("/media/caf"));
}

} // namespace
} // namespace velmo
