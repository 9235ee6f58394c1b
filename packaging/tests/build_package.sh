#!/bin/sh
# Makes the packages from the build folder into FOLDER, as scripts/package
# does, for the package tests.
#   build_package.sh CPACK_CONFIG FOLDER
set -eu
rm -rf "$2"
mkdir -p "$2"
if ! cpack --config "$1" -B "$2/work" -D CPACK_THREADS=4 >"$2/cpack.log" 2>&1; then
  cat "$2/cpack.log"
  exit 1
fi
mv "$2"/work/tolvtype_*.deb "$2"/work/tolvtype-data_*.deb "$2"/work/tolvtype-fcitx5_*.deb "$2/"
rm -rf "$2/work"
ls -l "$2"
