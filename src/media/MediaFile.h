#pragma once
// The rules for opening a file a map names: only a local regular file, its kind taken from its
// extension. A map's media path is outside input: nothing in it picks a protocol or a pattern.

#include <string>

namespace velmo::MediaFile {

// True for the movie extensions "mov", "mp4" and "m4v", in any case.
bool isMovie(const std::string& path);
// The extension in lower case, without the dot.
std::string extension(const std::string& path);
// Whether the path names an existing regular file we may read (not a folder, pipe or device).
bool readable(const std::string& path);

} // namespace velmo::MediaFile
