/*
 * Feeds JSON text to MapFile::decode and checks either that a map comes back or which kind of
 * error does. The tables of cases share one path: parse the smallest valid document, change it
 * through a JSON tree, dump it to text, decode that text and compare the outcome. Kind::reading
 * covers bytes that can't be turned into a map, such as bad syntax, missing keys, wrong types and
 * unknown enumeration values. Kind::corrupt covers documents that read well but break a rule about
 * their values. Tests of malformed bytes build their text directly, because a JSON tree can't hold
 * or dump such input.
 */
#include "document/MapFile.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace velmo {
namespace {

using nlohmann::json;
using Kind = MapFileError::Kind;

// One surface over a square of four vertices, every required key and nothing else.
const char* const base = R"({
  "version": 3, "size": [1920, 1080], "sensitivity": 1,
  "vertices": ["00000000-0000-0000-0000-00000000000A", [0.1, 0.1], "00000000-0000-0000-0000-00000000000B", [0.9, 0.1],
               "00000000-0000-0000-0000-00000000000C", [0.9, 0.9], "00000000-0000-0000-0000-00000000000D", [0.1, 0.9]],
  "faces": [{"id": "00000000-0000-0000-0000-0000000000F1", "name": "One",
             "corners": ["00000000-0000-0000-0000-00000000000A", "00000000-0000-0000-0000-00000000000B",
                         "00000000-0000-0000-0000-00000000000C", "00000000-0000-0000-0000-00000000000D"],
             "cuts": [], "effect": 0, "tint": [0.16, 0.94, 1], "speed": 1, "intensity": 1, "aspect": 1,
             "locked": false, "visible": true, "reacts": true}]
})";

// The identifier of the first vertex in the base document, at (0.1, 0.1). It has to match that
// text exactly, since tests use it to look the vertex up and to repeat it.
const std::string A = "00000000-0000-0000-0000-00000000000A";

// Lists the corners in the same turning order as the base surface: square(0.4, 0.6) gives (0.4,
// 0.4), (0.6, 0.4), (0.6, 0.6), (0.4, 0.6). The values aren't clamped, so square(0.5, 1.01)
// deliberately puts three of its points outside the canvas.
json square(double low, double high) {
    return json::array({json::array({low, low}), json::array({high, low}), json::array({high, high}),
                        json::array({low, high})});
}

// Spaces n points evenly on a circle. With the defaults they stay between 0.2 and 0.8, inside the
// canvas, so a case built from them can fail only for its count. The loop stops before k reaches
// n, so the first point isn't repeated at the end.
json points(int n, double cx = 0.5, double cy = 0.5, double r = 0.3) {
    json list = json::array();
    for (int k = 0; k < n; ++k) {
        const double a = 2 * 3.141592653589793 * k / n;
        // A braced pair of numbers is appended as one nested [x, y] element, not as two separate
        // numbers.
        list.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return list;
}

// Steps along a level line from x = 0.1 in strides of 0.8 / 64 = 0.0125. Even the 65-point path
// ends at 0.1 + 0.8 = 0.9, so its points are distinct and inside the canvas, and the count alone
// decides whether it is accepted.
json path(int n) {
    json list = json::array();
    for (int k = 0; k < n; ++k)
        list.push_back({0.1 + 0.8 * k / 64.0, 0.5});
    return list;
}

// Gives every path the same points, so the design has paths * (pointsEach - 1) segments in total.
// The cases below use that product to land on either side of the segment limit.
json design(int paths, int pointsEach) {
    json d = {{"paths", json::array()}, {"style", 0}};
    for (int i = 0; i < paths; ++i)
        d["paths"].push_back(path(pointsEach));
    return d;
}

// One row of a table: a label for failure messages, an edit applied to a fresh copy of the base
// document, and the expected outcome.
struct Case {
    const char* what;
    std::function<void(json&)> change;
    std::optional<Kind> failure; // none: the document loads
};

// Parses the base anew for each case, so no edit leaks into the next one. The changed tree goes
// back through text because decode takes bytes, which means escaping and number formatting by
// dump() are part of what is tested.
Expected<MapFile, MapFileError> decodeChanged(const Case& c) {
    json doc = json::parse(base);
    c.change(doc);
    return MapFile::decode(doc.dump());
}

// Uses EXPECT rather than ASSERT so that one failing row doesn't hide the rows after it. The
// branches matter: error() is read for comparison only once the result is known to have failed,
// and the expected kind is dereferenced only when the row has one.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const auto result = decodeChanged(c);
        if (!c.failure) {
            EXPECT_TRUE(result) << c.what << ": " << (result ? "" : result.error().message);
        } else if (result) {
            // Reported on its own, because a result that loaded has no error whose kind could be
            // compared.
            ADD_FAILURE() << c.what << ": loaded";
        } else {
            EXPECT_EQ(result.error().kind, *c.failure) << c.what << ": " << result.error().message;
            // These two checks hold for every refused row: the user gets some text, and it fits on
            // one line.
            EXPECT_FALSE(result.error().message.empty()) << c.what;
            EXPECT_EQ(result.error().message.find('\n'), std::string::npos) << c.what;
        }
    }
}

// Returns a reference into the document, so assigning through it edits the case's copy, and
// assigning to an absent key adds that key. Don't keep the reference across an append to "faces",
// which may move the elements.
json& face(json& doc) {
    return doc["faces"][0];
}

// The other tables depend on this one passing: if the unchanged base were refused, a row expecting
// an error could succeed for the wrong reason.
TEST(MapFileDecode, TheBaseFixtureLoads) {
    const auto map = MapFile::decode(base);
    ASSERT_TRUE(map) << map.error().message;
    EXPECT_EQ(map->faces.size(), 1u);
    EXPECT_EQ(map->vertices.size(), 4u);
    EXPECT_EQ(map->faces[0].name, "One");
    // An exact comparison: the decimals in the file have to arrive as the same single-precision
    // values that the float literals give.
    EXPECT_EQ(map->faces[0].tint, (Rgb{0.16f, 0.94f, 1.0f}));
    EXPECT_EQ(map->vertices.at(*Uuid::parse(A)), (Vec2{0.1, 0.1}));
}

TEST(MapFileDecode, ReadingErrors) {
    // An enumeration number past its end counts as a reading error, not a corrupt document,
    // because it has no value to become. Background 20 is refused here, while 19 loads in the
    // table of document rules.
    const Kind reading = Kind::reading;
    // The sensitivity of 1e39 is an ordinary double but exceeds the largest float, about 3.4e38,
    // so it is refused while being narrowed. An odd vertex array fails because the table is a flat
    // list alternating identifier and point, which leaves the last identifier without a position.
    check({
        {"missing reacts", [](json& d) { face(d).erase("reacts"); }, reading},
        {"null in a required key", [](json& d) { face(d)["name"] = nullptr; }, reading},
        {"missing sensitivity", [](json& d) { d.erase("sensitivity"); }, reading},
        {"a fractional integer", [](json& d) { d["version"] = 3.7; }, reading},
        {"an effect past the last", [](json& d) { face(d)["effect"] = 22; }, reading},
        {"a negative effect", [](json& d) { face(d)["effect"] = -1; }, reading},
        {"a colour of two numbers",
         [](json& d) {
             face(d)["tint"] = {0.1, 0.2};
         },
         reading},
        {"a colour of four numbers",
         [](json& d) {
             face(d)["tint"] = {0.1, 0.2, 0.3, 0.4};
         },
         reading},
        {"a colour of texts",
         [](json& d) {
             face(d)["tint"] = {"0.1", "0.2", "0.3"};
         },
         reading},
        {"a point of three numbers",
         [](json& d) {
             d["vertices"][1] = {0.1, 0.1, 0.1};
         },
         reading},
        {"a point of one number", [](json& d) { d["vertices"][1] = {0.1}; }, reading},
        {"a cut-out point of three numbers",
         [](json& d) {
             // One cut-out of three points, of which only the first has a third number. The other
             // two are well formed, so the check has to look at each point's length.
             face(d)["cuts"] = {{{0.1, 0.1, 0}, {0.2, 0.1}, {0.2, 0.2}}};
         },
         reading},
        {"an odd vertex array",
         [](json& d) { d["vertices"].push_back("00000000-0000-0000-0000-00000000000E"); }, reading},
        {"a vertex pair without a point", [](json& d) { d["vertices"][1] = "x"; }, reading},
        {"a vertex table as an object", [](json& d) { d["vertices"] = json::object(); }, reading},
        {"an identifier that is not a UUID", [](json& d) { face(d)["id"] = "F1"; }, reading},
        {"a number beyond single precision", [](json& d) { d["sensitivity"] = 1e39; }, reading},
        {"a size of one number", [](json& d) { d["size"] = {1920}; }, reading},
        {"an unknown material label", [](json& d) { face(d)["material"] = "Sparkles"; }, reading},
        {"a drive named by its case", [](json& d) { face(d)["drive"] = "bass"; }, reading},
        {"a boolean as text", [](json& d) { face(d)["camera"] = "yes"; }, reading},
        {"a projection past the last", [](json& d) { face(d)["projection"] = 4; }, reading},
        {"a background past the last", [](json& d) { face(d)["background"] = 20; }, reading},
        {"an emitter without collisions",
         [](json& d) {
             // Has the same keys as the emitter in the camera case further down, except
             // "collisions", so that one missing key is the cause of the error.
             face(d)["particles"] = {{"preset", 0},     {"origin", {0.5, 0.5}}, {"direction", 90},
                                     {"spread", 5},     {"rate", 0.5},          {"velocity", 1},
                                     {"gravity", 0},    {"bounce", 0.5},        {"size", 1},
                                     {"turbulence", 0}, {"trails", 0}};
         },
         reading},
        {"a design without a style",
         [](json& d) {
             face(d)["features"] = {{"paths", {path(3)}}};
         },
         reading},
        {"a design with style 3",
         [](json& d) {
             face(d)["features"] = {{"paths", {path(3)}}, {"style", 3}};
         },
         reading},
        {"a design whose paths are flat",
         [](json& d) {
             face(d)["features"] = {{"paths", {0.1, 0.2}}, {"style", 0}};
         },
         reading},
        {"an integer origin that is fractional", [](json& d) { face(d)["vineOrigin"] = 0.5; }, reading},
        {"faces as an object", [](json& d) { d["faces"] = json::object(); }, reading},
    });
}

TEST(MapFileDecode, ReadingErrorsOfTheBytes) {
    // Covers empty and truncated input, a top level that isn't an object, trailing text, a
    // trailing comma, bytes that aren't UTF-8, and 1e400, which overflows a double (largest about
    // 1.8e308).
    for (std::string_view bytes :
         {"", "{", "[]", "3", "{\"version\": 3} trailing", "{\"version\": 3,}", "\xff\xfe",
          R"({"version":3,"size":[1e400,1080],"vertices":[],"faces":[],"sensitivity":1})"}) {
        const auto result = MapFile::decode(bytes);
        ASSERT_FALSE(result) << bytes;
        EXPECT_EQ(result.error().kind, Kind::reading) << bytes;
        EXPECT_EQ(result.error().message.find('\n'), std::string::npos) << result.error().message;
        // The library puts this prefix in front of its exception texts. It must be stripped before
        // the message reaches a user.
        EXPECT_EQ(result.error().message.find("json.exception"), std::string::npos) << result.error().message;
    }
}

// The reader would stop at a zero byte and take whatever follows for the end of the input.
TEST(MapFileDecode, AZeroByteAnywhereIsAReadingError) {
    // The zero bytes below are made with std::string(1, '\0') because a "\0" literal would be
    // taken as an empty C string and append nothing.
    const std::string doc = base;
    for (const std::string& bytes : {doc + std::string(1, '\0'), doc + std::string(1, '\0') + "garbage",
                                     doc + std::string(1, '\0') + doc, std::string(1, '\0') + doc}) {
        const auto result = MapFile::decode(bytes);
        ASSERT_FALSE(result) << bytes.size();
        EXPECT_EQ(result.error().kind, Kind::reading);
        // Checks the stated reason as well as the kind, so a refusal for some other syntax error
        // doesn't pass.
        EXPECT_NE(result.error().message.find("zero byte"), std::string::npos) << result.error().message;
    }
}

// A hostile file of a few hundred megabytes would take many times that as a JSON tree.
TEST(MapFileDecode, AFileLargerThanAnyMapIsRefusedBeforeItIsRead) {
    std::string padded = base;
    // JSON allows trailing spaces, so the padded text is still a valid document. Being one byte
    // over the limit is the only reason to refuse it.
    padded.resize(MapFile::largestFile + 1, ' ');
    const auto result = MapFile::decode(padded);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, Kind::reading);
    EXPECT_EQ(result.error().message,
              "Can't read the map: the file is larger than 64 MB, more than any map needs.");
}

// The library quotes the token it stopped in: a long one is cut, so every message is one line.
TEST(MapFileDecode, AReadingErrorQuotesOnlyTheStartOfALongToken) {
    // A long name with a bad byte at its end; the second cut falls inside a character and
    // the message must stay UTF-8.
    const auto broken = [](const std::string& name) {
        json doc = json::parse(base);
        face(doc)["name"] = name;
        std::string bytes = doc.dump();
        bytes.insert(bytes.find(name) + name.size(), "\xff");
        return bytes;
    };
    // 65,536 letters, so quoting the token whole would go far past the 300-byte limit checked
    // below. In the second name, twelve two-byte characters start at byte 17 of the token,
    // counting its opening quote from 0, so a cut that keeps any even number of bytes from 18 to
    // 40 splits one.
    const std::string tail(1 << 16, 'a');
    for (const std::string& bytes :
         {broken("Start of a long name" + tail),
          broken("Start of a long \u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9" +
                 tail)}) {
        const auto result = MapFile::decode(bytes);
        ASSERT_FALSE(result);
        const std::string& message = result.error().message;
        EXPECT_EQ(result.error().kind, Kind::reading);
        EXPECT_LT(message.size(), 300u) << message.substr(0, 300);
        EXPECT_NE(message.find("last read: '\"Start of a long"), std::string::npos) << message.substr(0, 300);
        EXPECT_EQ(message.find('\n'), std::string::npos);
        // dump() throws on invalid UTF-8 by default, which makes it a handy validator for a
        // message cut in mid-character.
        EXPECT_NO_THROW((void)json(message).dump()) << "not UTF-8";
    }
}

// A whole number outside 64 bits is refused at both ends; the range's own ends read.
TEST(MapFileDecode, IntegersOutsideSixtyFourBitsAreReadingErrors) {
    // Replaces the number in the text itself, so its digits reach decode exactly as written. The
    // 12 is the length of "version": 3 with its quotes, colon and space.
    const auto withVersion = [](const std::string& version) {
        std::string bytes = base;
        bytes.replace(bytes.find("\"version\": 3"), 12, "\"version\": " + version);
        return MapFile::decode(bytes);
    };
    // The values just past each end are the hard ones. -9223372036854775809 rounds to exactly
    // -2^63 as a double, which looks in range, and 9223372036854775808 still fits an unsigned
    // 64-bit integer. A check on the converted number alone could let either through.
    for (const char* outside :
         {"-9223372036854775809", "9223372036854775808", "-1e19", "18446744073709551616"}) {
        const auto result = withVersion(outside);
        ASSERT_FALSE(result) << outside;
        EXPECT_EQ(result.error().kind, Kind::reading) << outside << ": " << result.error().message;
    }
    // Inside the range the number reads, and only the version rule rejects it.
    for (const char* inside : {"-9223372036854775808", "9223372036854775807"}) {
        const auto result = withVersion(inside);
        ASSERT_FALSE(result) << inside;
        EXPECT_EQ(result.error().kind, Kind::corrupt) << inside << ": " << result.error().message;
    }
}

TEST(MapFileDecode, DeepNestingIsRefusedWithoutRecursing) {
    // Deep enough to exhaust a recursive reader's stack; the bracket scan refuses it first.
    const std::string deep = "{\"x\":" + std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}";
    const auto result = MapFile::decode(deep);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, Kind::reading);
    // The unclosed object depth is not the only thing that could be reported, so the wording is
    // checked to show that the nesting limit made the refusal.
    EXPECT_NE(result.error().message.find("nested"), std::string::npos) << result.error().message;

    // Brackets inside texts do not count.
    json doc = json::parse(base);
    face(doc)["name"] = std::string(200, '[') + "\\\"" + std::string(200, '{');
    EXPECT_TRUE(MapFile::decode(doc.dump()));
}

TEST(MapFileDecode, ReadingAcceptsWhatTheWriterNeverWrites) {
    // A double of 3.0 is dumped as "3.0", so the version really arrives with a decimal point. It
    // is accepted because its value is whole, while 3.7 is a reading error.
    check({
        {"an integral number as an integer", [](json& d) { d["version"] = 3.0; }, {}},
        {"an integer as a 32-bit float", [](json& d) { face(d)["speed"] = 2; }, {}},
        {"lower-case identifiers",
         [](json& d) {
             // The table entry and the corner change together, so this row covers parsing
             // lower-case identifiers, not matching one case against the other.
             d["vertices"][0] = "00000000-0000-0000-0000-00000000000a";
             face(d)["corners"][0] = "00000000-0000-0000-0000-00000000000a";
         },
         {}},
        {"null optional fields",
         [](json& d) {
             // Null stands for absence in optional fields only. The same null in the required
             // "name" is a reading error.
             face(d)["camera"] = nullptr;
             face(d)["features"] = nullptr;
         },
         {}},
        {"an unknown key in a surface",
         [](json& d) {
             face(d)["sparkle"] = {1, 2, 3};
         },
         {}},
        {"an unknown key at the top", [](json& d) { d["author"] = "someone"; }, {}},
    });
}

// The moved corner keeps the surface convex and in the same turning order, so no document rule
// interferes. The count stays at four because the second entry replaces the first instead of
// adding to the table.
TEST(MapFileDecode, ARepeatedVertexTakesTheLastPosition) {
    json doc = json::parse(base);
    doc["vertices"].push_back(A);
    doc["vertices"].push_back({0.2, 0.15});
    const auto map = MapFile::decode(doc.dump());
    ASSERT_TRUE(map) << map.error().message;
    EXPECT_EQ(map->vertices.size(), 4u);
    EXPECT_EQ(map->vertices.at(*Uuid::parse(A)), (Vec2{0.2, 0.15}));
}

TEST(MapFileDecode, DocumentRules) {
    // A label that is known but not allowed in a file, such as the material "Effects" or "Camera",
    // is corrupt. An unknown one such as "Sparkles" is a reading error.
    const Kind corrupt = Kind::corrupt;
    // Appends the identifier and then the point, as the flat table needs: leaving either out would
    // turn a corrupt case into a reading error.
    const auto addVertex = [](json& d, const char* id, double x, double y) {
        d["vertices"].push_back(id);
        d["vertices"].push_back({x, y});
    };
    check({
        {"version 1", [](json& d) { d["version"] = 1; }, {}},
        {"version 2", [](json& d) { d["version"] = 2; }, {}},
        {"version 0", [](json& d) { d["version"] = 0; }, corrupt},
        {"version 4", [](json& d) { d["version"] = 4; }, corrupt},
        {"a fractional width",
         [](json& d) {
             d["size"] = {1920.5, 1080};
         },
         corrupt},
        {"a fractional height",
         [](json& d) {
             d["size"] = {1920, 1079.9};
         },
         corrupt},
        {"16384 by 2441",
         [](json& d) {
             // 16384 x 2441 = 39,993,344 pixels loads, and one more row, 40,009,728, doesn't,
             // though both sides are within the limit for a side. The area is therefore limited
             // separately.
             d["size"] = {16384, 2441};
         },
         {}},
        {"16384 by 2442",
         [](json& d) {
             d["size"] = {16384, 2442};
         },
         corrupt},
        {"1 by 1",
         [](json& d) {
             d["size"] = {1, 1};
         },
         {}},
        {"width 0",
         [](json& d) {
             d["size"] = {0, 1080};
         },
         corrupt},
        {"width 16385",
         [](json& d) {
             // The area here is small, 1,638,500 pixels, so it is the width alone that is refused.
             d["size"] = {16385, 100};
         },
         corrupt},
        {"sensitivity 5", [](json& d) { d["sensitivity"] = 5; }, {}},
        {"sensitivity 5.01", [](json& d) { d["sensitivity"] = 5.01; }, corrupt},
        {"negative sensitivity", [](json& d) { d["sensitivity"] = -0.01; }, corrupt},
        {"an unused vertex at 0 and 1",
         [&](json& d) { addVertex(d, "00000000-0000-0000-0000-00000000000E", 0, 1); },
         {}},
        {"an unused vertex above 1",
         [&](json& d) { addVertex(d, "00000000-0000-0000-0000-00000000000E", 0.5, 1.0000001); }, corrupt},
        {"an unused vertex below 0",
         [&](json& d) { addVertex(d, "00000000-0000-0000-0000-00000000000E", -1e-9, 0.5); }, corrupt},
        {"two surfaces with one id", [](json& d) { d["faces"].push_back(face(d)); }, corrupt},
        {"two surfaces sharing corners",
         [](json& d) {
             // A copy, so the new identifier doesn't change the first surface. Sharing corners is
             // allowed, sharing an identifier is not.
             json other = face(d);
             other["id"] = "00000000-0000-0000-0000-0000000000F2";
             d["faces"].push_back(other);
         },
         {}},
        {"three corners", [](json& d) { face(d)["corners"].erase(3); }, corrupt},
        {"five corners", [](json& d) { face(d)["corners"].push_back(A); }, corrupt},
        {"a corner missing from the table",
         [](json& d) { face(d)["corners"][2] = "00000000-0000-0000-0000-0000000000EE"; }, corrupt},
        {"corners counter-clockwise",
         [](json& d) { std::swap(face(d)["corners"][1], face(d)["corners"][3]); }, corrupt},
        {"a concave quad",
         [](json& d) {
             // Index 5 is the position of the third vertex, since identifiers sit at even indexes.
             // At (0.3, 0.3) it falls on the same side of the line between its neighbours (0.9,
             // 0.1) and (0.1, 0.9) as the first corner, which dents the quad inwards.
             d["vertices"][5] = {0.3, 0.3};
         },
         corrupt},
        {"small bends",
         [](json& d) {
             // Bends come as exactly five pairs, and the list of four below is refused even though
             // its values are all zero.
             face(d)["bends"] = {{0, -0.02}, {0.02, 0}, {0, 0.02}, {-0.02, 0}, {0.05, 0.05}};
         },
         {}},
        {"four bends",
         [](json& d) {
             face(d)["bends"] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
         },
         corrupt},
        {"a bend of length 2",
         [](json& d) {
             face(d)["bends"] = {{2, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
         },
         corrupt},
        {"a bend off the canvas",
         [](json& d) {
             // The shift of -0.3 is larger than the 0.1 between the surface's top edge and y = 0.
             face(d)["bends"] = {{0, -0.3}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
         },
         corrupt},
        {"an outline", [](json& d) { face(d)["outline"] = points(12); }, {}},
        {"a bow-tie outline",
         [](json& d) {
             // The first and third edges cross at (0.5, 0.5). An outline may not cross itself, but
             // the same four points load as a cut-out further down.
             face(d)["outline"] = {{0.1, 0.1}, {0.9, 0.9}, {0.9, 0.1}, {0.1, 0.9}};
         },
         corrupt},
        {"an outline of 65 points", [](json& d) { face(d)["outline"] = points(65); }, corrupt},
        {"a design", [](json& d) { face(d)["features"] = design(2, 10); }, {}},
        {"a design of 33 paths", [](json& d) { face(d)["features"] = design(33, 2); }, corrupt},
        {"a design path of 65 points", [](json& d) { face(d)["features"] = design(1, 65); }, corrupt},
        {"a design path of 1 point", [](json& d) { face(d)["features"] = design(1, 1); }, corrupt},
        {"a design of 513 segments",
         [](json& d) {
             face(d)["features"] = design(9, 58); // 9 x 57 = 513
         },
         corrupt},
        {"a design of 512 segments",
         [](json& d) {
             // A path may have at most 64 points, so eight full paths reach only 504 segments, and
             // a ninth path of 9 points supplies the last 8 to make exactly 512.
             json x = design(8, 65 - 1);    // 8 x 63 = 504
             x["paths"].push_back(path(9)); // + 8
             face(d)["features"] = x;
         },
         {}},
        {"a design point above 1",
         [](json& d) {
             face(d)["features"] = design(1, 3);
             face(d)["features"]["paths"][0][1] = {1.01, 0.5};
         },
         corrupt},
        {"a design with two equal points",
         [](json& d) {
             face(d)["features"] = design(1, 3);
             // Makes the second point equal to the first, which leaves a segment of no length.
             face(d)["features"]["paths"][0][1] = face(d)["features"]["paths"][0][0];
         },
         corrupt},
        {"cloud opacity 1.1", [](json& d) { face(d)["cloudOpacity"] = 1.1; }, corrupt},
        {"negative detail", [](json& d) { face(d)["detail"] = -0.1; }, corrupt},
        {"response 2", [](json& d) { face(d)["response"] = 2; }, corrupt},
        {"response 0 and detail 1",
         [](json& d) {
             face(d)["response"] = 0;
             face(d)["detail"] = 1;
         },
         {}},
        {"eight cut-outs",
         [](json& d) {
             // The eight cut-outs are identical, so this also shows that overlapping or repeated
             // ones are accepted and only their number is limited.
             for (int i = 0; i < 8; ++i)
                 face(d)["cuts"].push_back(square(0.4, 0.6));
         },
         {}},
        {"nine cut-outs",
         [](json& d) {
             for (int i = 0; i < 9; ++i)
                 face(d)["cuts"].push_back(square(0.4, 0.6));
         },
         corrupt},
        {"a cut-out of 2 points",
         [](json& d) {
             face(d)["cuts"] = {{{0.1, 0.1}, {0.2, 0.2}}};
         },
         corrupt},
        {"a cut-out of 64 points", [](json& d) { face(d)["cuts"] = {points(64)}; }, {}},
        {"a cut-out of 65 points", [](json& d) { face(d)["cuts"] = {points(65)}; }, corrupt},
        {"a cut-out point outside", [](json& d) { face(d)["cuts"] = {square(0.5, 1.01)}; }, corrupt},
        {"a self-crossing cut-out",
         [](json& d) {
             face(d)["cuts"] = {{{0.1, 0.1}, {0.9, 0.9}, {0.9, 0.1}, {0.1, 0.9}}};
         },
         {}},
        {"aspect 0.25", [](json& d) { face(d)["aspect"] = 0.25; }, {}},
        {"aspect 4", [](json& d) { face(d)["aspect"] = 4; }, {}},
        {"aspect 0.24", [](json& d) { face(d)["aspect"] = 0.24; }, corrupt},
        {"aspect 4.01", [](json& d) { face(d)["aspect"] = 4.01; }, corrupt},
        {"intensity 1.01", [](json& d) { face(d)["intensity"] = 1.01; }, corrupt},
        {"negative intensity", [](json& d) { face(d)["intensity"] = -0.01; }, corrupt},
        {"media rate 0.2", [](json& d) { face(d)["mediaRate"] = 0.2; }, corrupt},
        {"media rate 2", [](json& d) { face(d)["mediaRate"] = 2; }, {}},
        {"arc 59", [](json& d) { face(d)["arc"] = 59; }, corrupt},
        {"longitude 181", [](json& d) { face(d)["longitude"] = 181; }, corrupt},
        {"latitude -91", [](json& d) { face(d)["latitude"] = -91; }, corrupt},
        {"arc 60, longitude -180, latitude 90",
         [](json& d) {
             // Each value sits on an accepted end of its range. The rows above go one degree past:
             // arc 59, longitude 181 and latitude -91.
             face(d)["arc"] = 60;
             face(d)["longitude"] = -180;
             face(d)["latitude"] = 90;
         },
         {}},
        {"camera with material Particles",
         [](json& d) {
             // The emitter is complete, so the row can't fail for lacking one. What is refused is
             // the camera together with the Particles material.
             face(d)["camera"] = true;
             face(d)["material"] = "Particles";
             face(d)["particles"] = {{"preset", 1},        {"origin", {0.5, 0.9}}, {"direction", 270},
                                     {"spread", 52},       {"rate", 0.5},          {"velocity", 1},
                                     {"gravity", 1.25},    {"bounce", 0.72},       {"size", 1},
                                     {"turbulence", 0.12}, {"trails", 0.3},        {"collisions", true}};
         },
         corrupt},
        {"material Particles with an emitter",
         [](json& d) {
             face(d)["material"] = "Particles";
             face(d)["particles"] = {{"preset", 7},        {"pointSource", true}, {"origin", {0.5, 0.9}},
                                     {"direction", 0},     {"spread", 360},       {"rate", 1},
                                     {"velocity", 3},      {"gravity", -2},       {"bounce", 1},
                                     {"size", 3},          {"turbulence", 1},     {"trails", 1},
                                     {"collisions", false}};
         },
         {}},
        {"material Particles without an emitter", [](json& d) { face(d)["material"] = "Particles"; },
         corrupt},
        {"material Backgrounds without a background", [](json& d) { face(d)["material"] = "Backgrounds"; },
         corrupt},
        {"material Backgrounds",
         [](json& d) {
             face(d)["material"] = "Backgrounds";
             face(d)["background"] = 19;
         },
         {}},
        {"material Effects stored", [](json& d) { face(d)["material"] = "Effects"; }, corrupt},
        {"material Camera stored", [](json& d) { face(d)["material"] = "Camera"; }, corrupt},
        {"an unshown emitter out of range",
         [](json& d) {
             // No material is set, so the emitter isn't in use, yet its numbers are checked all
             // the same. All its required keys are present, which makes the failure corrupt rather
             // than a reading error.
             face(d)["particles"] = {{"preset", 0},        {"origin", {0.5, 0.02}}, {"direction", 97},
                                     {"spread", 5},        {"rate", 0.63},          {"velocity", 0.05},
                                     {"gravity", 0.7},     {"bounce", 0.43},        {"size", 1.34},
                                     {"turbulence", 0.12}, {"trails", 0.3},         {"collisions", true}};
         },
         corrupt},
        {"background detail 1.5", [](json& d) { face(d)["backgroundDetail"] = 1.5; }, corrupt},
        {"a particle tint above 1",
         [](json& d) {
             // Checked even though the surface has no emitter to tint.
             face(d)["particleTint"] = {1.2, 0, 0};
         },
         corrupt},
        {"camera and media",
         [](json& d) {
             face(d)["camera"] = true;
             face(d)["media"] = true;
         },
         corrupt},
        {"a relative media path", [](json& d) { face(d)["mediaPath"] = "Movies/loop.mov"; }, corrupt},
        {"a media path with a zero byte", [](json& d) { face(d)["mediaPath"] = std::string("/a\0b", 4); },
         corrupt},
        {"an absolute media path", [](json& d) { face(d)["mediaPath"] = "/Movies/loop.mov"; }, {}},
        {"speed 3.5", [](json& d) { face(d)["speed"] = 3.5; }, corrupt},
        {"speed 0 and 3", [](json& d) { face(d)["speed"] = 3; }, {}},
        {"a tint above 1",
         [](json& d) {
             face(d)["tint"] = {0.5, 1.01, 0.5};
         },
         corrupt},
        {"a negative tint",
         [](json& d) {
             face(d)["tint"] = {-0.01, 0.5, 0.5};
         },
         corrupt},
    });
}

// Decoding raises the version in memory, not only on writing, so callers see 3 whichever accepted
// version the file had.
TEST(MapFileDecode, OlderVersionsComeBackCurrent) {
    for (int version : {1, 2, 3}) {
        json doc = json::parse(base);
        doc["version"] = version;
        const auto map = MapFile::decode(doc.dump());
        ASSERT_TRUE(map) << version;
        EXPECT_EQ(map->version, 3);
        EXPECT_EQ(json::parse(map->encode())["version"], 3);
    }
}

// No corner refers to the added vertex. Decoding must keep it rather than prune the table to what
// the surfaces use, hence 4 + 1 = 5.
TEST(MapFileDecode, KeepsUnusedVerticesAndUncheckedCutOuts) {
    json doc = json::parse(base);
    doc["vertices"].push_back("00000000-0000-0000-0000-00000000000E");
    doc["vertices"].push_back({0.5, 0.5});
    const auto map = MapFile::decode(doc.dump());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->vertices.size(), 5u);
}

} // namespace
} // namespace velmo
