#pragma once
// Reading and writing the document's JSON by hand: types are checked strictly (an integer field
// takes a whole number only, a 32-bit field a number within single precision, a point exactly
// two numbers), failures name where in the document they happened, and numbers are written so
// that they read back identical.

#include "document/Rgb.h"
#include "document/Vec2.h"
#include "support/Uuid.h"

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// A value of the wrong type, a missing key or a malformed part; the message is for the user.
struct JsonReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A place in a parsed document. Children refer to their parent for the message only, so a
// child must not outlive the value it was taken from.
class JsonIn {
public:
    explicit JsonIn(const nlohmann::json& root) : value_(&root) {}

    // A required key: missing or null is an error.
    JsonIn operator[](std::string_view key) const;
    // An optional key: missing or null is absent.
    std::optional<JsonIn> optional(std::string_view key) const;
    // The elements of an array.
    std::size_t size() const;
    JsonIn operator[](std::size_t index) const;

    double number() const;
    float float32() const;
    std::int64_t integer() const;
    bool boolean() const;
    std::string text() const;
    Uuid uuid() const;
    Vec2 point() const;
    Vec2f point32() const;
    Rgb color() const;
    std::vector<Vec2> points() const;

    // An enumeration stored as its value: the case at that position of `cases`.
    template<class E, std::size_t N> E value(const std::array<E, N>& cases) const {
        const std::int64_t v = integer();
        if (v < 0 || v >= static_cast<std::int64_t>(N))
            fail("one of the values 0 to " + std::to_string(N - 1));
        return cases[static_cast<std::size_t>(v)];
    }
    // An enumeration stored as its label (`label(case)`).
    template<class E, std::size_t N> E labelled(const std::array<E, N>& cases) const {
        const std::string t = text();
        for (E c : cases)
            if (label(c) == t) return c;
        fail("a known label");
    }

    [[noreturn]] void fail(const std::string& expected) const;
    [[noreturn]] void failMissing() const;

private:
    JsonIn(const nlohmann::json* value, const JsonIn* parent, std::string_view key, std::size_t index)
        : value_(value), parent_(parent), key_(key), index_(index) {}
    std::string where() const;
    const nlohmann::json& array() const;

    const nlohmann::json* value_;
    const JsonIn* parent_ = nullptr;
    std::string_view key_;
    std::size_t index_ = 0;
};

// Compact JSON, keys in the order they are written.
class JsonOut {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);

    void number(double v);
    void number(float v);
    void integer(std::int64_t v);
    void boolean(bool v);
    void text(std::string_view v);
    void uuid(const Uuid& id);
    void point(Vec2 p);
    void point(Vec2f p);
    void color(Rgb c);
    void points(const std::vector<Vec2>& list);

    template<class T> void field(std::string_view name, const T& v) {
        key(name);
        put(v);
    }
    // Left out when absent.
    template<class T> void field(std::string_view name, const std::optional<T>& v) {
        if (v) field(name, *v);
    }

    std::string& result() { return out_; }

private:
    void separate();
    void put(double v) { number(v); }
    void put(float v) { number(v); }
    void put(std::int64_t v) { integer(v); }
    void put(bool v) { boolean(v); }
    void put(const std::string& v) { text(v); }
    void put(const Uuid& v) { uuid(v); }
    void put(Vec2 v) { point(v); }
    void put(Vec2f v) { point(v); }
    void put(Rgb v) { color(v); }
    void put(const std::vector<Vec2>& v) { points(v); }
    template<class T> void put(const T& v) { v.write(*this); }

    std::string out_;
    bool comma_ = false;
};

// Parses bytes as JSON, refusing nesting deeper than `maxDepth` before building anything.
nlohmann::json parseJson(std::string_view bytes, int maxDepth);
// The one-line message of the JSON library's own error.
std::string readingMessage(const nlohmann::json::exception& e);

} // namespace velmo
