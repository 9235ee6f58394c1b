# Results are compared bit for bit in places, so floating point must follow the
# written order of operations: no contraction into FMA, no fast-math, no
# machine-specific code generation.
add_compile_options(-ffp-contract=off -fno-fast-math)
add_compile_options(-Wall -Wextra -Wpedantic)

if(TOLV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Registers a GoogleTest executable with CTest under a module label; further
# arguments are test properties (name and value pairs).
function(tolv_add_gtest target label)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${label} ${ARGN}
    DISCOVERY_TIMEOUT 60)
endfunction()
