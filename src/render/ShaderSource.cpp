/*
 * Flattens a shader and its includes into one GLSL text, depth first, taking in each file at most
 * once. `#line` directives number every file by its place in the result's `files`, and describeLog
 * uses that same list to turn the numbers in a compiler log back into paths. The two therefore
 * only work together with the list from the same assembly.
 */
#include "render/ShaderSource.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <regex>

namespace velmo {

namespace {

// "a/b/../c" -> "a/c"; leading "./" and empty parts dropped.
std::string normalised(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // With `<=` the loop also handles the part after the last slash; `start` then becomes size + 1
    // and ends it.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string part(path.substr(start, end - start));
        if (part == "..") {
            // A ".." with nothing left to drop is ignored, so "../a" gives "a" and no path leaves
            // the shader root.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    std::string result;
    for (const auto& part : parts)
        result += (result.empty() ? "" : "/") + part;
    return result;
}

std::string directoryOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// The quoted path of an `#include "path"` line, or nothing for any other line.
std::optional<std::string> includedPath(std::string_view line) {
    // Judges the line by itself: an include inside a block comment or an inactive `#if` is
    // expanded too. Spaces and tabs may surround the `#`, text after the closing quote is dropped,
    // and a line that fails any test counts as ordinary source.
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
    };
    skipSpace();
    if (i >= line.size() || line[i] != '#') return std::nullopt;
    ++i;
    skipSpace();
    constexpr std::string_view keyword = "include";
    if (line.substr(i, keyword.size()) != keyword) return std::nullopt;
    i += keyword.size();
    skipSpace();
    if (i >= line.size() || line[i] != '"') return std::nullopt;
    const auto close = line.find('"', i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(line.substr(i + 1, close - i - 1));
}

class Assembler {
public:
    explicit Assembler(std::span<const ShaderFile> files) : files_(files) {}

    // Compares paths exactly, so callers pass them normalised. The pointer refers into the
    // caller's table.
    const ShaderFile* find(const std::string& path) const {
        auto match =
            std::find_if(files_.begin(), files_.end(), [&](const ShaderFile& f) { return f.path == path; });
        return match == files_.end() ? nullptr : &*match;
    }

    // Appends the file at `path` to the output; false (with `error` set) when something is missing.
    bool append(const ShaderFile& file) {
        // The file is listed before its text is read, so an include cycle finds it already present
        // and stops.
        const int index = int(result.files.size());
        result.files.emplace_back(file.path);
        result.text += "#line 1 " + std::to_string(index) + "\n";
        std::string_view text = file.text;
        int lineNumber = 0;
        while (!text.empty()) {
            const auto end = text.find('\n');
            const std::string_view line = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            ++lineNumber;
            const auto include = includedPath(line);
            if (!include) {
                result.text.append(line);
                result.text += '\n';
                continue;
            }
            const ShaderFile* target = resolve(file.path, *include);
            if (!target) {
                result.error = "shader file \"" + *include + "\" is missing (included from " +
                               std::string(file.path) + ", line " + std::to_string(lineNumber) + ")";
                return false;
            }
            if (std::find(result.files.begin(), result.files.end(), target->path) == result.files.end()) {
                if (!append(*target)) return false;
            }
            // Back in this file: the next line keeps its own number in compiler messages.
            result.text += "#line " + std::to_string(lineNumber + 1) + " " + std::to_string(index) + "\n";
        }
        return true;
    }

    AssembledShader result;

private:
    // Looks beside the including file first, then from the shader root: "common/y.glsl" included
    // from "a/x.glsl" is tried as "a/common/y.glsl", then as "common/y.glsl".
    const ShaderFile* resolve(std::string_view from, const std::string& include) const {
        if (const auto* beside = find(normalised(directoryOf(from) + "/" + include))) return beside;
        return find(normalised(include));
    }

    std::span<const ShaderFile> files_;
};

} // namespace

AssembledShader assembleShader(std::string_view path, std::string_view prelude,
                               std::span<const ShaderFile> files) {
    Assembler assembler(files);
    const ShaderFile* root = assembler.find(normalised(path));
    if (!root) {
        assembler.result.error = "shader file \"" + std::string(path) + "\" is missing";
        return std::move(assembler.result);
    }
    // GLSL wants the version line before everything else, so the files carry none of their own. A
    // prelude must end in a newline, since a `#line` directive follows it directly.
    assembler.result.text = "#version 450 core\n";
    assembler.result.text.append(prelude);
    // On failure the half-built text is dropped, while `error` and the files listed so far remain.
    if (!assembler.append(*root)) assembler.result.text.clear();
    return std::move(assembler.result);
}

std::string describeLog(std::string_view log, const std::vector<std::string>& files) {
    // Mesa writes "0:12(7): error: ...", others "0(12) : error ...".
    static const std::regex reference(R"((^|\n)(\d+)(?::(\d+)\((\d+)\)|\((\d+)\)))");
    std::string out;
    // The matches hold iterators into this copy, so it has to outlive the loop.
    std::string text(log);
    auto begin = std::sregex_iterator(text.begin(), text.end(), reference);
    std::size_t copied = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const auto& match = *it;
        const std::size_t file = std::stoul(match[2].str());
        // A number outside the list is no file of ours; `copied` stays put, so that stretch is
        // later copied unchanged.
        if (file >= files.size()) continue;
        out.append(text, copied, std::size_t(match.position(0)) - copied);
        // With file 0 being "a.glsl", "0:12(7): error" becomes "a.glsl:12:7: error" and "0(12) :
        // error" becomes "a.glsl:12 : error". Group 1 puts back the newline the match consumed.
        out += match[1].str() + files[file] + ":" +
               (match[3].matched ? match[3].str() + ":" + match[4].str() : match[5].str());
        copied = std::size_t(match.position(0) + match.length(0));
    }
    out.append(text, copied, std::string::npos);
    return out;
}

} // namespace velmo
