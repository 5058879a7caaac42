// Reading a lightning file's two datasets from memory, with the bytes the reader fetches set
// against the bytes of the structures it needs (superblock, object headers, B-tree nodes, the
// stored chunks): the cost of the speculative 4 KiB header reads. Files of 1,000 and 16,384
// values, chunked by 4,096 with shuffle and deflate, written by the HDF5 library.

#include "earth/GLMReader.h"
#include "earth/Hdf5Bytes.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

namespace velmo {
namespace {

namespace fs = std::filesystem;

// Written at build time by tests/earth/glm_fixtures.py.
fs::path folder() {
    return VELMO_GLM_FILES;
}

GLMReader::Bytes slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return GLMReader::Bytes(std::istreambuf_iterator<char>(in), {});
}

void readFile(benchmark::State& state) {
    const std::string name = "bench" + std::to_string(state.range(0));
    test::Memory memory(slurp(folder() / (name + ".h5")));
    std::ifstream neededFile(folder() / (name + ".needed"));
    double needed = 0;
    neededFile >> needed;
    const auto read = memory.read();
    std::int64_t fetched = 0;
    for (auto _ : state) {
        memory.reads.clear();
        benchmark::DoNotOptimize(GLMReader::flashes(read));
        fetched = memory.fetched();
    }
    state.counters["fetched"] = double(fetched);
    state.counters["needed"] = needed;
    state.counters["ratio"] = double(fetched) / needed;
    state.counters["requests"] = double(memory.reads.size());
}
BENCHMARK(readFile)->Arg(1000)->Arg(16384)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velmo
