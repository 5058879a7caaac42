# Map documents. Run from the source folder, seeded and with the field names as a dictionary:
#   build/fuzz/fuzz/fuzz_mapfile -dict=fuzz/mapfile.dict CORPUS fuzz/seeds/mapfile
velmo_fuzzer(fuzz_mapfile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MapFileFuzz.cpp LIBS velmo_document)
# The reader lives in the libraries: without coverage counters there the fuzzer would explore blind.
# Whatever else links them (the application, in this build) needs the sanitizer runtimes too.
foreach(library velmo_document velmo_support)
  target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(${library} INTERFACE -fsanitize=address,undefined)
endforeach()
