// Lightning files are outside bytes: the reader walks any input to values or a Failure, never
// reading outside the ranges it may ask for, within bounded time and memory.

#include "earth/GLMReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmo::GLMReader;
    const auto read = [=](std::int64_t offset, std::int64_t count, std::stop_token) {
        if (offset < 0 || offset >= HTTPRange::maxOffset || count < 1 || count > HTTPRange::maxCount)
            std::abort();
        if (offset >= std::int64_t(size)) return Bytes{};
        const auto end = std::min<std::int64_t>(offset + count, std::int64_t(size));
        return Bytes(data + offset, data + end);
    };
    try {
        const File file(read);
        const auto links = file.linkNames({"flash_lat", "flash_lon"});
        for (const auto& [name, address] : links) {
            const auto values = file.floats(address);
            if (values.size() > 1000000) std::abort();
        }
    } catch (const Failure& failure) {
        if (failure.description.empty()) std::abort();
    }
    return 0;
}
