# Frame delays of animated images and the turn of a movie, parsed from a file's own bytes:
#   build/fuzz/fuzz/fuzz_image_delays CORPUS fuzz/seeds/imagedelays
velmo_fuzzer(fuzz_image_delays SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ImageDelaysFuzz.cpp
             ${PROJECT_SOURCE_DIR}/src/media/ImageDelays.cpp)
target_include_directories(fuzz_image_delays PRIVATE ${PROJECT_SOURCE_DIR}/src)
