# cmake -DIMETOOL=<imetool> -DINSTALLER=<tolv_pack_install> -DFOLDER=<language folder>
#       -DCODE=<code> -DVERSION=<version> -DPACK=<output .imp> -DPACKS=<packs folder>
#       -P make_language_pack.cmake
# Packs every file of a built language folder, under its file name, into a
# language pack, and installs that pack as the pack directory PACKS/CODE,
# which the program reads in place. The pack's build time is the time it is
# made.
file(GLOB files LIST_DIRECTORIES false "${FOLDER}/*")
list(SORT files)
get_filename_component(folder "${PACK}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}" "${PACKS}")
# Written beside the pack and moved into place, so that an interrupted build
# never leaves a partial pack for the next one to take as made.
execute_process(COMMAND "${IMETOOL}" pack-make "${PACK}.partial" "${CODE}" "${VERSION}" ${files}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  file(REMOVE "${PACK}.partial")
  message(FATAL_ERROR "language pack ${CODE}: imetool pack-make failed (${status})")
endif()
file(RENAME "${PACK}.partial" "${PACK}")
# The install swaps the directory in whole: a failed one leaves the last.
execute_process(COMMAND "${INSTALLER}" "${PACK}" "${CODE}" "${PACKS}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "language pack ${CODE}: tolv_pack_install failed (${status})")
endif()
# The installer keeps what it extracts to its user; the bundle's packs are
# for every user of the machine.
file(CHMOD_RECURSE "${PACKS}/${CODE}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
