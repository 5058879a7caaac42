#pragma once
// Reading a map document file, for every way one is opened: the open panel and the documents the
// desktop hands over.

#include "support/Expected.h"

#include <filesystem>
#include <string>

namespace velmo {

// Whether the path names a map document: its extension, in any case, is ".velmo".
bool isMapDocument(const std::filesystem::path& path);

// The whole file, or the message that says why it could not be read; a file far larger than any
// map is refused before it is read.
Expected<std::string, std::string> readDocument(const std::filesystem::path& path);

} // namespace velmo
