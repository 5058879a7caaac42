#include "document/Json.h"

#include "support/NumberText.h"

#include <cfloat>
#include <cmath>

namespace velmo {

namespace {

// What a value is, briefly and on one line, for a message.
std::string describe(const nlohmann::json& v) {
    constexpr std::size_t shortText = 40;
    switch (v.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::object:
        return "an object";
    case nlohmann::json::value_t::array:
        return "an array of " + std::to_string(v.size());
    case nlohmann::json::value_t::string:
        if (v.get_ref<const std::string&>().size() > shortText) return "a longer text";
        return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case nlohmann::json::value_t::boolean:
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return v.dump();
    default:
        return "an unknown value";
    }
}

} // namespace

std::string JsonIn::where() const {
    if (!parent_) return "the document";
    std::string path = parent_->parent_ ? parent_->where() : std::string();
    if (key_.data()) {
        if (!path.empty()) path += '.';
        path += key_;
    } else {
        path += '[';
        path += std::to_string(index_);
        path += ']';
    }
    return path;
}

void JsonIn::fail(const std::string& expected) const {
    throw JsonReadError("Can't read the map: " + where() + " should be " + expected + ", not " +
                        describe(*value_) + ".");
}

void JsonIn::failMissing() const {
    throw JsonReadError("Can't read the map: " + where() + " is missing.");
}

JsonIn JsonIn::operator[](std::string_view key) const {
    auto child = optional(key);
    if (!child) JsonIn(value_, this, key, 0).failMissing();
    return *child;
}

std::optional<JsonIn> JsonIn::optional(std::string_view key) const {
    if (!value_->is_object()) fail("an object");
    const auto it = value_->find(key);
    if (it == value_->end() || it->is_null()) return std::nullopt;
    return JsonIn(&*it, this, key, 0);
}

const nlohmann::json& JsonIn::array() const {
    if (!value_->is_array()) fail("an array");
    return *value_;
}

std::size_t JsonIn::size() const {
    return array().size();
}

JsonIn JsonIn::operator[](std::size_t index) const {
    return JsonIn(&array()[index], this, std::string_view(), index);
}

double JsonIn::number() const {
    if (!value_->is_number()) fail("a number");
    const double v = value_->get<double>();
    if (!std::isfinite(v)) fail("a finite number");
    return v;
}

float JsonIn::float32() const {
    const double v = number();
    // Numbers up to half a step above the largest float round to it (its own shortest text,
    // 3.4028235e+38, is one of them); from there on they would round to infinity.
    constexpr double limit = 3.4028235677973366e+38;
    if (!(std::fabs(v) < limit)) fail("a number within single precision");
    if (std::fabs(v) > FLT_MAX) return v > 0 ? FLT_MAX : -FLT_MAX;
    return static_cast<float>(v);
}

std::int64_t JsonIn::integer() const {
    if (value_->is_number_unsigned()) {
        const auto v = value_->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(INT64_MAX)) fail("a whole number within 64 bits");
        return static_cast<std::int64_t>(v);
    }
    if (value_->is_number_integer()) return value_->get<std::int64_t>();
    const double v = number();
    if (v != std::trunc(v)) fail("a whole number");
    // A whole number written without fraction or exponent arrives as an integer when it fits 64
    // bits. As a double, -2^63 cannot be told from the -2^63 - 1 that rounds to it: refused too.
    if (v <= -9223372036854775808.0 || v >= 9223372036854775808.0) fail("a whole number within 64 bits");
    return static_cast<std::int64_t>(v);
}

bool JsonIn::boolean() const {
    if (!value_->is_boolean()) fail("true or false");
    return value_->get<bool>();
}

std::string JsonIn::text() const {
    if (!value_->is_string()) fail("a text");
    return value_->get<std::string>();
}

Uuid JsonIn::uuid() const {
    if (!value_->is_string()) fail("an identifier");
    const auto id = Uuid::parse(value_->get_ref<const std::string&>());
    if (!id) fail("an identifier");
    return *id;
}

Vec2 JsonIn::point() const {
    if (!value_->is_array() || value_->size() != 2) fail("a point of two numbers");
    return {(*this)[0].number(), (*this)[1].number()};
}

Vec2f JsonIn::point32() const {
    if (!value_->is_array() || value_->size() != 2) fail("a point of two numbers");
    return {(*this)[0].float32(), (*this)[1].float32()};
}

Rgb JsonIn::color() const {
    if (!value_->is_array() || value_->size() != 3) fail("a colour of three numbers");
    return {(*this)[0].float32(), (*this)[1].float32(), (*this)[2].float32()};
}

std::vector<Vec2> JsonIn::points() const {
    std::vector<Vec2> list;
    const std::size_t n = size();
    list.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        list.push_back((*this)[i].point());
    return list;
}

void JsonOut::separate() {
    if (comma_) out_ += ',';
}

void JsonOut::beginObject() {
    separate();
    out_ += '{';
    comma_ = false;
}

void JsonOut::endObject() {
    out_ += '}';
    comma_ = true;
}

void JsonOut::beginArray() {
    separate();
    out_ += '[';
    comma_ = false;
}

void JsonOut::endArray() {
    out_ += ']';
    comma_ = true;
}

void JsonOut::key(std::string_view name) {
    // Keys are the program's own field names: plain ASCII that needs no escaping.
    separate();
    out_ += '"';
    out_ += name;
    out_ += "\":";
    comma_ = false;
}

namespace {

template<class Number> void appendJsonNumber(std::string& out, Number v) {
    if (!std::isfinite(v)) {
        out += "null";
    } else if (v == 0 && std::signbit(v)) {
        // "-0" would read back as the integer 0 and lose its sign.
        out += "-0.0";
    } else {
        appendShortest(out, v);
    }
}

} // namespace

void JsonOut::number(double v) {
    separate();
    appendJsonNumber(out_, v);
    comma_ = true;
}

void JsonOut::number(float v) {
    separate();
    appendJsonNumber(out_, v);
    comma_ = true;
}

void JsonOut::integer(std::int64_t v) {
    separate();
    appendShortest(out_, v);
    comma_ = true;
}

void JsonOut::boolean(bool v) {
    separate();
    out_ += v ? "true" : "false";
    comma_ = true;
}

void JsonOut::text(std::string_view v) {
    separate();
    // A text that is not valid UTF-8 (a file name from a foreign file system) is written with
    // replacement characters rather than as a file that can no longer be read.
    out_ += nlohmann::json(v).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    comma_ = true;
}

void JsonOut::uuid(const Uuid& id) {
    separate();
    out_ += '"';
    out_ += id.text();
    out_ += '"';
    comma_ = true;
}

void JsonOut::point(Vec2 p) {
    beginArray();
    number(p.x);
    number(p.y);
    endArray();
}

void JsonOut::point(Vec2f p) {
    beginArray();
    number(p.x);
    number(p.y);
    endArray();
}

void JsonOut::color(Rgb c) {
    beginArray();
    number(c.r);
    number(c.g);
    number(c.b);
    endArray();
}

void JsonOut::points(const std::vector<Vec2>& list) {
    beginArray();
    for (Vec2 p : list)
        point(p);
    endArray();
}

nlohmann::json parseJson(std::string_view bytes, int maxDepth) {
    // The reader takes a zero byte for the end of the input, which would let anything at all
    // follow a document; no JSON text holds one.
    if (const auto zero = bytes.find('\0'); zero != bytes.npos)
        throw JsonReadError("Can't read the map: it holds a zero byte at byte " + std::to_string(zero + 1) +
                            ", so it is not JSON text.");
    // A scan of the brackets outside strings: cheap, and it keeps a hostile file from making the
    // reader build (and later tear down) an arbitrarily deep value.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                throw JsonReadError("Can't read the map: it is nested more than " + std::to_string(maxDepth) +
                                    " levels deep.");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    try {
        return nlohmann::json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::exception& e) {
        throw JsonReadError(readingMessage(e));
    }
}

std::string readingMessage(const nlohmann::json::exception& e) {
    // A syntax error, or a number too large for any field; without the library's
    // "[json.exception.parse_error.101] " prefix.
    std::string_view what = e.what();
    if (const auto close = what.find("] "); what.starts_with("[json.exception") && close != what.npos)
        what.remove_prefix(close + 2);
    // The library quotes the whole token it stopped in, which can be a text of megabytes: keep
    // its start, so the message stays one readable line.
    constexpr std::string_view lastRead = "; last read: '";
    constexpr std::size_t shortToken = 40;
    if (const auto open = what.find(lastRead); open != what.npos) {
        const std::size_t from = open + lastRead.size();
        // The token ends at the last quote, before any "; expected ..." the library adds.
        std::size_t to = what.rfind("'; expected ");
        if (to == what.npos || to < from) to = what.ends_with('\'') ? what.size() - 1 : what.size();
        if (to - from > shortToken) {
            std::size_t cut = from + shortToken;
            while (cut > from && (static_cast<unsigned char>(what[cut]) & 0xC0) == 0x80)
                --cut; // not inside a character
            return "Can't read the map: " + std::string(what.substr(0, cut)) + "\u2026" +
                   std::string(what.substr(to)) + ".";
        }
    }
    return "Can't read the map: " + std::string(what) + ".";
}

} // namespace velmo
