# Writes the header with the library's version text: the source revision
# and the time (UTC) the library was first built from it. The header is
# rewritten only when the revision changes, so a build with nothing new to
# do stays one.
# Usage: cmake -DSOURCE_DIR=<repository> -DOUTPUT=<header> -P WriteVersionText.cmake
execute_process(
  COMMAND git -C "${SOURCE_DIR}" rev-parse --verify HEAD
  OUTPUT_VARIABLE revision
  OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET
  RESULT_VARIABLE status)
string(LENGTH "${revision}" length)
if(NOT status EQUAL 0 OR NOT revision MATCHES "^[0-9a-f]+$" OR NOT length EQUAL 40)
  # Sources outside a git checkout have no revision.
  string(REPEAT "0" 40 revision)
endif()
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous MATCHES "\"${revision}\"")
    return()
  endif()
endif()
string(TIMESTAMP built "%Y-%m-%d %H:%M:%S" UTC)
file(WRITE "${OUTPUT}"
  "#pragma once\n"
  "// Written by the build: the version text of libnuvesk_ocr.\n"
  "#define NUVESK_OCR_BUILD_TIME \"${built}\"\n"
  "#define NUVESK_OCR_SOURCE_REVISION \"${revision}\"\n")
