# Fails when the shared library LIBRARY defines a dynamic symbol whose
# demangled name does not match the regular expression ALLOWED, or, given
# EXPECTED (names separated by commas), when its dynamic symbols are not
# exactly these names (a mangled name never equals a plain one).
# Usage: cmake -DLIBRARY=<path> -DALLOWED=<regex> [-DEXPECTED=<a,b,...>] -P CheckExports.cmake
execute_process(
  COMMAND nm -D --defined-only --format=posix -C "${LIBRARY}"
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(unexpected "")
set(exported "")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  # posix format: "<name> <type> <value> [<size>]"; the name may hold spaces.
  string(REGEX REPLACE " [A-Za-z] [0-9a-f]+( [0-9a-f]+)?$" "" name "${line}")
  list(APPEND exported "${name}")
  if(NOT name MATCHES "${ALLOWED}")
    string(APPEND unexpected "  ${name}\n")
  endif()
endforeach()
if(NOT unexpected STREQUAL "")
  message(FATAL_ERROR "${LIBRARY} exports names of its internals:\n${unexpected}")
endif()
if(DEFINED EXPECTED)
  string(REPLACE "," ";" expected "${EXPECTED}")
  list(SORT expected)
  list(SORT exported)
  if(NOT exported STREQUAL expected)
    message(FATAL_ERROR "${LIBRARY} exports\n  ${exported}\ninstead of\n  ${expected}")
  endif()
endif()
