# Map documents. Run from the source folder, seeded and with the field names as a dictionary:
#   build/fuzz/fuzz/fuzz_mapfile -dict=fuzz/mapfile.dict CORPUS fuzz/seeds/mapfile
velmo_fuzzer(fuzz_mapfile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapFileFuzz.cpp LIBS velmo_document)
