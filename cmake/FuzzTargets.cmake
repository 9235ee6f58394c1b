# libFuzzer targets of the readers of outside bytes. A library keeps them in
# its own fuzz/ folder: for a reader called NAME, the source NAME_fuzz.cpp
# defines LLVMFuzzerTestOneInput, and the folder NAME/ beside it holds the
# seed inputs, one file each.
#
#   tolv_add_fuzz_target(NAME LABEL <module label>
#     SOURCES <the reader's own sources> INCLUDES <dirs> LIBRARIES <libs>)
#
# makes the executable fuzz_NAME in the build's fuzz/ folder and the CTest
# test fuzz.NAME (labels "fuzz" and the module's), which runs it once over
# every seed. A target of a small reader compiles the reader's sources itself,
# so that a fuzzing build of it compiles only what it fuzzes and the target
# shows what the reader really depends on; a reader that needs much of its
# library links the library. cmake/fuzz_support.h holds what targets share.
#
# In a normal build the executable is linked with a replay main instead of
# libFuzzer, so the seeds are a regression check under any compiler and under
# TOLV_SANITIZE. With TOLV_FUZZ (clang 16) the code is built with libFuzzer's
# coverage, ASan and UBSan, and the executable is the fuzzer itself;
# scripts/fuzz NAME configures that build in build-fuzz/ and runs it.
option(TOLV_FUZZ "Build the fuzz targets as libFuzzer fuzzers (needs clang 16)" OFF)

if(TOLV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TOLV_FUZZ needs clang (-DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  tolv_link_sanitizers(address,undefined)
endif()

set(TOLV_FUZZ_OUTPUT_DIR "${CMAKE_BINARY_DIR}/fuzz")

function(tolv_add_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 FUZZ "" "LABEL" "SOURCES;INCLUDES;LIBRARIES")
  set(target fuzz_${name})
  set(seeds "${CMAKE_CURRENT_SOURCE_DIR}/${name}")
  add_executable(${target} ${name}_fuzz.cpp ${FUZZ_SOURCES})
  target_include_directories(${target} PRIVATE ${FUZZ_INCLUDES} "${PROJECT_SOURCE_DIR}/cmake")
  target_link_libraries(${target} PRIVATE ${FUZZ_LIBRARIES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${TOLV_FUZZ_OUTPUT_DIR}")
  if(TOLV_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/fuzz_sanitizer_options.cpp")
    # -runs=0: read every seed once and stop.
    add_test(NAME fuzz.${name} COMMAND ${target} -runs=0 "${seeds}")
  else()
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/fuzz_replay_main.cpp")
    add_test(NAME fuzz.${name} COMMAND ${target} "${seeds}")
  endif()
  set_tests_properties(fuzz.${name} PROPERTIES LABELS "fuzz;${FUZZ_LABEL}")
  # Where scripts/fuzz finds the seeds of NAME.
  file(WRITE "${TOLV_FUZZ_OUTPUT_DIR}/${name}.seeds" "${seeds}\n")
endfunction()
