#pragma once
// Media fixtures made by the ffmpeg command line in a private temporary folder, removed when the
// test program ends.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace velmo::test {

inline const std::filesystem::path& fixtureFolder() {
    static const struct Folder {
        std::filesystem::path path;
        Folder() {
            std::string name = (std::filesystem::temp_directory_path() / "velmo-media-XXXXXX").string();
            path = ::mkdtemp(name.data()) ? name : std::string();
        }
        ~Folder() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    } folder;
    return folder.path;
}

// Runs `ffmpeg -y -loglevel error <arguments> <file>` in the fixture folder; the file's path, or
// an empty path when ffmpeg failed.
inline std::filesystem::path ffmpeg(const std::string& arguments, const std::string& file) {
    const auto path = fixtureFolder() / file;
    const std::string command =
        "ffmpeg -nostdin -y -loglevel error " + arguments + " '" + path.string() + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(path)) return {};
    return path;
}

inline std::vector<std::uint8_t> bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace velmo::test
