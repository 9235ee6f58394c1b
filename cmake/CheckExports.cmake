# Fails when the shared library LIBRARY defines a dynamic symbol whose
# demangled name does not match the regular expression ALLOWED.
# Usage: cmake -DLIBRARY=<path> -DALLOWED=<regex> -P CheckExports.cmake
execute_process(
  COMMAND nm -D --defined-only --format=posix -C "${LIBRARY}"
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(unexpected "")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  # posix format: "<name> <type> <value> [<size>]"; the name may hold spaces.
  string(REGEX REPLACE " [A-Za-z] [0-9a-f]+( [0-9a-f]+)?$" "" name "${line}")
  if(NOT name MATCHES "${ALLOWED}")
    string(APPEND unexpected "  ${name}\n")
  endif()
endforeach()
if(NOT unexpected STREQUAL "")
  message(FATAL_ERROR "${LIBRARY} exports names of its internals:\n${unexpected}")
endif()
