# Debian's Unicode emoji data and CLDR annotations, read at build time by the
# generators of the emoji panel's catalog and of the engine's emoji keywords.
set(TOLV_UNICODE_EMOJI_TEST "/usr/share/unicode/emoji/emoji-test.txt" CACHE FILEPATH
  "Unicode's emoji-test.txt (Debian package unicode-data)")
set(TOLV_CLDR_COMMON "/usr/share/unicode/cldr/common" CACHE PATH
  "CLDR's common folder with the annotations (Debian package unicode-cldr-core)")
foreach(input IN ITEMS "${TOLV_UNICODE_EMOJI_TEST}" "${TOLV_CLDR_COMMON}/annotations/zh.xml")
  if(NOT EXISTS "${input}")
    message(FATAL_ERROR "${input} is missing: run scripts/setup (packages unicode-data, unicode-cldr-core)")
  endif()
endforeach()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
