// Map documents are outside bytes: every input must either be refused with a message or load as a
// document that writes back to bytes which load as the same document and write identically.

#include "document/MapFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto map = velmo::MapFile::decode(bytes);
    if (!map) {
        if (map.error().message.empty()) std::abort();
        return 0;
    }
    const std::string written = map->encode();
    const auto again = velmo::MapFile::decode(written);
    if (!again) {
        std::fprintf(stderr, "written document refused: %s\n%s\n", again.error().message.c_str(),
                     written.c_str());
        std::abort();
    }
    if (!(*again == *map)) {
        std::fprintf(stderr, "written document decodes differently:\n%s\n", written.c_str());
        std::abort();
    }
    if (again->encode() != written) std::abort();
    return 0;
}
