# Shared build rules for every target of the project.

set(VELMO_WARNINGS -Wall -Wextra -Wpedantic)
if(VELMO_WERROR)
  list(APPEND VELMO_WARNINGS -Werror)
endif()
set(VELMO_SAN_FLAGS)
if(VELMO_SANITIZE)
  set(VELMO_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
endif()

function(velmo_target_options target)
  target_compile_options(${target} PRIVATE ${VELMO_WARNINGS} ${VELMO_SAN_FLAGS})
  target_link_options(${target} PRIVATE ${VELMO_SAN_FLAGS})
endfunction()

# velmo_room(NAME SOURCES ... [DEPS ...])
# One static library per room, `velmo_<NAME>`, whose include root is src/ (so code includes
# "document/MapFile.h"). DEPS are public: what the room's headers expose.
function(velmo_room name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(velmo_${name} STATIC ${ARG_SOURCES})
  target_include_directories(velmo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(velmo_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  velmo_target_options(velmo_${name})
endfunction()

# velmo_test(NAME SOURCES ... LIBS ... [GL] [GUI] [FOCUS] [SERIAL])
# A GoogleTest program under tests/. GL tests make their own EGL context (no display needed);
# GUI tests need an X display, which tools/test provides through xvfb-run. FOCUS tests activate
# their windows to type into them: they run one at a time, so no other test takes the focus.
# SERIAL tests run with nothing beside them.
function(velmo_test name)
  cmake_parse_arguments(ARG "GL;GUI;FOCUS;SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(ARG_GL)
    target_link_libraries(${name} PRIVATE velmo_test_gl)
  endif()
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE velmo_test_gui)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE VELMO_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
  velmo_target_options(${name})
  set(props)
  if(ARG_GUI)
    list(APPEND props ENVIRONMENT QT_QPA_PLATFORM=xcb LABELS gui)
  elseif(ARG_GL)
    list(APPEND props LABELS gl)
  endif()
  if(ARG_FOCUS)
    list(APPEND props RESOURCE_LOCK x-focus)
  endif()
  # Tests that listen to real time (a sound server's clock) run alone, so a loaded machine cannot
  # starve their streams.
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  # Listed when CTest runs rather than at build time, so GUI programs are only started under a display.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# velmo_bench(NAME SOURCES ... LIBS ...): a Google Benchmark program.
function(velmo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
  # Benchmarks draw with the tests' shapes (tests/harness).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  velmo_target_options(${name})
endfunction()

# velmo_fuzzer(NAME SOURCES ... LIBS ...): a libFuzzer target (configure with the fuzz preset).
function(velmo_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()
