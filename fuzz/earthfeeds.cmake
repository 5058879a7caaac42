# The earth feeds' parsers: fire CSV, cyclone JSON and the lightning bucket listing. Run from the
# source folder, e.g.: build/fuzz/fuzz/fuzz_fires CORPUS fuzz/seeds/fires
foreach(feed fires cyclones listing)
  string(TOUPPER ${feed} upper)
  velmo_fuzzer(fuzz_${feed} SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EarthFeedsFuzz.cpp LIBS velmo_earth)
  target_compile_definitions(fuzz_${feed} PRIVATE VELMO_FUZZ_${upper})
endforeach()
