# Locates npm packages that scripts/install-npm-packages unpacked into the
# cache folder. Name, version and integrity come from scripts/npm-packages.txt.
set(TOLV_NPM_CACHE "" CACHE PATH
  "Folder of the unpacked npm packages (default: $TOLV_NPM_CACHE, else $XDG_CACHE_HOME/tolvtype/npm, else ~/.cache/tolvtype/npm)")

function(tolv_npm_cache_folder out_var)
  if(TOLV_NPM_CACHE)
    set(folder "${TOLV_NPM_CACHE}")
  elseif(DEFINED ENV{TOLV_NPM_CACHE} AND NOT "$ENV{TOLV_NPM_CACHE}" STREQUAL "")
    set(folder "$ENV{TOLV_NPM_CACHE}")
  elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(folder "$ENV{XDG_CACHE_HOME}/tolvtype/npm")
  else()
    set(folder "$ENV{HOME}/.cache/tolvtype/npm")
  endif()
  set(${out_var} "${folder}" PARENT_SCOPE)
endfunction()

# Sets out_var to the "package" folder of the npm package `name`, or stops
# the configuration when it is not installed with its pinned integrity.
function(tolv_npm_package out_var name)
  file(STRINGS "${PROJECT_SOURCE_DIR}/scripts/npm-packages.txt" lines)
  set(version "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([^ #]+) ([^ ]+) ([^ ]+)$" matched "${line}")
    if(matched AND CMAKE_MATCH_1 STREQUAL name)
      set(version "${CMAKE_MATCH_2}")
      set(integrity "${CMAKE_MATCH_3}")
    endif()
  endforeach()
  if(version STREQUAL "")
    message(FATAL_ERROR "npm package ${name} is not listed in scripts/npm-packages.txt")
  endif()
  tolv_npm_cache_folder(cache)
  string(REGEX REPLACE "^@" "" folder "${name}")
  string(REPLACE "/" "-" folder "${folder}")
  set(root "${cache}/${folder}-${version}")
  set(stamp "")
  if(EXISTS "${root}/.integrity")
    file(STRINGS "${root}/.integrity" stamp LIMIT_COUNT 1)
  endif()
  if(NOT stamp STREQUAL integrity)
    message(FATAL_ERROR
      "npm package ${name}@${version} is not installed in ${root}: run scripts/setup "
      "(or set TOLV_NPM_CACHE to the folder holding it)")
  endif()
  set(${out_var} "${root}/package" PARENT_SCOPE)
endfunction()
