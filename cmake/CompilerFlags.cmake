# Results are compared bit for bit in places, so floating point must follow the
# written order of operations: no contraction into FMA, no fast-math, no
# machine-specific code generation.
add_compile_options(-ffp-contract=off -fno-fast-math)
add_compile_options(-Wall -Wextra -Wpedantic)

# Properties every test gets. ThreadSanitizer is told which uninstrumented
# libraries it must not report on, through ENVIRONMENT_MODIFICATION so that a
# test's own ENVIRONMENT stays.
set(TOLV_TEST_PROPERTIES "")
if(TOLV_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  set(TOLV_TEST_PROPERTIES ENVIRONMENT_MODIFICATION
      "TSAN_OPTIONS=set:suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan_suppressions.txt")
elseif(TOLV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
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
