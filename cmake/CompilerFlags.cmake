# Results are compared bit for bit in places, so floating point must follow the
# written order of operations: no contraction into FMA, no fast-math, no
# machine-specific code generation.
add_compile_options(-ffp-contract=off -fno-fast-math)
add_compile_options(-Wall -Wextra -Wpedantic)
# Every test program links the libraries statically. Debug information is
# compressed in the objects; the programs of a release build leave it out and
# keep their symbols (thirty programs each carrying the whole engine's took
# four of a build folder's nine gigabytes, and most of a link's memory). The
# sanitizer and fuzzing builds keep it for the file and line of their reports.
add_compile_options(-gz)
add_link_options(LINKER:--compress-debug-sections=zlib)
if(NOT TOLV_SANITIZE AND NOT TOLV_FUZZ)
  add_link_options(LINKER:--strip-debug)
endif()
# Static libraries are thin archives: they name their objects instead of
# holding a second copy of them.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()
# A program linked with its debug information takes up to 3 GiB of memory;
# links running beside the compiles must not exhaust the machine's memory.
cmake_host_system_information(RESULT TOLV_MEMORY_MIB QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR TOLV_LINK_JOBS "${TOLV_MEMORY_MIB} / 4096")
if(TOLV_LINK_JOBS LESS 1)
  set(TOLV_LINK_JOBS 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS tolv_link=${TOLV_LINK_JOBS})
set(CMAKE_JOB_POOL_LINK tolv_link)

# Release builds get Debian's hardening (stack protector, fortified calls,
# format checks, read-only relocations bound at start), as dpkg-buildflags
# gives it for packages, and paths of the source tree recorded relative to it
# so that a build does not depend on where the tree was checked out. The
# sanitizer and fuzzing builds leave it out: their runtimes replace the
# checks, and fortified calls hide accesses from them.
if(NOT TOLV_SANITIZE AND NOT TOLV_FUZZ)
  find_program(TOLV_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
        ${TOLV_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # The build type chooses optimisation and debug information; the file
    # prefix map is ours, for the source tree rather than the current folder.
    list(FILTER flags EXCLUDE REGEX "^-(g|O[0-9s]?|ffile-prefix-map=.*)$")
    set(TOLV_HARDENING_${kind} ${flags})
  endforeach()
  add_compile_options(${TOLV_HARDENING_CPPFLAGS} ${TOLV_HARDENING_CXXFLAGS})
  add_link_options(${TOLV_HARDENING_LDFLAGS})
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
endif()

# Links the runtimes of `sanitizers` (a comma-separated list). GCC links them
# as shared libraries; clang links them statically, and into executables only,
# which leaves a shared library linked with --no-undefined (the OCR
# libraries) without them. With clang every program and library therefore
# uses the shared runtimes too, found at run time through the run path.
macro(tolv_link_sanitizers sanitizers)
  add_link_options(-fsanitize=${sanitizers})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
      OUTPUT_VARIABLE TOLV_SANITIZER_RUNTIME_DIR OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    add_link_options(-shared-libsan "LINKER:-rpath,${TOLV_SANITIZER_RUNTIME_DIR}")
  endif()
endmacro()

# Properties every test gets. ThreadSanitizer is told which uninstrumented
# libraries it must not report on, and LeakSanitizer which third-party
# libraries keep memory for good, through ENVIRONMENT_MODIFICATION so that a
# test's own ENVIRONMENT stays. A build step that runs a program of the build
# which loads such a library starts it through TOLV_BUILD_STEP_ENV, with the
# same suppressions.
set(TOLV_TEST_PROPERTIES "")
set(TOLV_BUILD_STEP_ENV "")
set(TOLV_GLIB_TEST_PROPERTIES "")
if(TOLV_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  tolv_link_sanitizers(thread)
  set(TOLV_TEST_PROPERTIES ENVIRONMENT_MODIFICATION
      "TSAN_OPTIONS=set:suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan_suppressions.txt")
  set(TOLV_DESKTOP_TEST_ENV "TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan_suppressions.txt")
  set(TOLV_BUILD_STEP_ENV ${CMAKE_COMMAND} -E env ${TOLV_DESKTOP_TEST_ENV})
elseif(TOLV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  tolv_link_sanitizers(address,undefined)
  # GCC 12's runtime takes a dynamic TLS block that glibc 2.36 allocated at
  # a page offset of 16 for an older glibc's block with a header and reads
  # its range from the two words before it: the leak checker then crashes
  # scanning that range at the program's exit ("Tracer caught signal 11").
  # Tests do not track dynamic TLS blocks (a block held only there would be
  # reported as a leak, not hidden).
  set(TOLV_TEST_LSAN_OPTIONS "suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_suppressions.txt:intercept_tls_get_addr=0")
  set(TOLV_TEST_PROPERTIES ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:${TOLV_TEST_LSAN_OPTIONS}")
  set(TOLV_BUILD_STEP_ENV ${CMAKE_COMMAND} -E env
      "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_suppressions.txt")
  set(TOLV_DESKTOP_TEST_ENV "LSAN_OPTIONS=${TOLV_TEST_LSAN_OPTIONS}")
  # GLib is built without frame pointers, so the fast unwinder stops in
  # g_malloc and a leak inside a library on GLib shows no frame that a
  # suppression could name. Tests that reach such a library's leaks pass
  # TOLV_GLIB_TEST_PROPERTIES: they unwind the slow way.
  set(TOLV_GLIB_TEST_PROPERTIES ENVIRONMENT "ASAN_OPTIONS=fast_unwind_on_malloc=0")
endif()

# Put in front of the command of a desktop test, which starts our programs
# as a desktop does and stops them itself: in a sanitizer build they get the
# suppressions, and a report of any of them fails the test.
set(TOLV_DESKTOP_TEST_LAUNCHER "")
if(TOLV_SANITIZE)
  set(TOLV_DESKTOP_TEST_LAUNCHER ${CMAKE_COMMAND} -E env ${TOLV_DESKTOP_TEST_ENV}
      sh "${PROJECT_SOURCE_DIR}/Sources/Platform/tests/InputMethod/sanitizer_reports.sh")
endif()

# Registers a GoogleTest executable with CTest under a module label; further
# arguments are test properties (name and value pairs).
function(tolv_add_gtest target label)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${label} ${TOLV_TEST_PROPERTIES} ${ARGN}
    DISCOVERY_TIMEOUT 60)
endfunction()

# Gives tests registered with add_test (their names follow the label) the
# label and the properties of every test.
function(tolv_test_properties label)
  set_tests_properties(${ARGN} PROPERTIES LABELS ${label} ${TOLV_TEST_PROPERTIES})
endfunction()
