#!/bin/sh
# Runs the sign-in render tool into a fresh folder and checks that it wrote
# the refused form of the Uyghur interface as a whole PNG picture of the
# printed size, mirrored: the title's ink on the right of the title bar.
#   render_login_test.sh TOOL
set -eu
tool=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  "$tool" "$home/out" >"$home/printed.txt"
grep -qx "login-rtl.png	380x304" "$home/printed.txt"
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=$(dirname "$0") python3 - "$home/out/login-rtl.png" <<'PY'
import pathlib, sys
from png_check import read_rows
rows, channels = read_rows(pathlib.Path(sys.argv[1]))
width = len(rows[0]) // channels
assert (width, len(rows)) == (380, 304), (width, len(rows))
ink = [0, 0]
for row in rows[8:32]:
    for x in range(width):
        pixel = row[x * channels:x * channels + channels]
        if pixel[3] == 255 and sum(pixel[:3]) < 300:
            ink[x * 2 // width] += 1
assert ink[1] > 2 * ink[0], ("the title is not on the right", ink)
PY
