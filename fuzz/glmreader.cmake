# Lightning files over an in-memory read function. Run from the source folder, seeded with small
# files the HDF5 library wrote:
#   build/fuzz/fuzz/fuzz_glmreader -dict=fuzz/glmreader.dict CORPUS fuzz/seeds/glmreader
velmo_fuzzer(fuzz_glmreader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GLMReaderFuzz.cpp LIBS velmo_earth)
