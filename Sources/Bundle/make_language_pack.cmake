# cmake -DIMETOOL=<imetool> -DFOLDER=<language folder> -DCODE=<code>
#       -DVERSION=<version> -DPACK=<output .imp> -P make_language_pack.cmake
# Packs every file of a built language folder, under its file name, into the
# language pack the bundle ships. The pack's build time is the time it is
# made, so a rebuilt folder installs over the pack made before it.
file(GLOB files LIST_DIRECTORIES false "${FOLDER}/*")
list(SORT files)
get_filename_component(folder "${PACK}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
# Written beside the pack and moved into place, so that an interrupted build
# never leaves a partial pack for the next one to take as made.
execute_process(COMMAND "${IMETOOL}" pack-make "${PACK}.partial" "${CODE}" "${VERSION}" ${files}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  file(REMOVE "${PACK}.partial")
  message(FATAL_ERROR "language pack ${CODE}: imetool pack-make failed (${status})")
endif()
file(RENAME "${PACK}.partial" "${PACK}")
