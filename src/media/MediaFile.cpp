/*
 * Answers questions about a media path from its text and, for readable, from the file system.
 */
#include "media/MediaFile.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo::MediaFile {

std::string extension(const std::string& path) {
    std::string e = std::filesystem::path(path).extension().string();
    if (!e.empty()) e.erase(0, 1);
    // unsigned char matters: std::tolower is undefined for negative char values.
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return e;
}

bool isMovie(const std::string& path) {
    const std::string e = extension(path);
    return e == "mov" || e == "mp4" || e == "m4v";
}

bool readable(const std::string& path) {
    if (path.empty() || path.front() != '/') return false;
    struct stat s {};
    // stat follows symbolic links, so a link to a regular file passes.
    return ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

} // namespace velmo::MediaFile
