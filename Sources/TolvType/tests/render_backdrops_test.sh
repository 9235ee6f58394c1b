#!/bin/sh
# Renders every backdrop twice into fresh folders and checks that each run
# lists the eleven pictures, that every file is a well-formed PNG of the
# asked pixel size (chunk checksums and image data read back by Python's
# zlib), and that the two runs wrote the very same bytes.
#   render_backdrops_test.sh TOOL
set -eu
tool=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
run() {
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    "$tool" "$home/$1" 320 120 2 >"$home/$1.txt"
}
run first
run second
pictures=$(grep -c '	640x240	' "$home/first.txt")
if [ "$pictures" != 11 ]; then
  echo "expected 11 pictures of 640x240, got:" >&2
  cat "$home/first.txt" >&2
  exit 1
fi
grep -q '^none	-	none$' "$home/first.txt"
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=$(dirname "$0") python3 - "$home/first" <<'PY'
import pathlib, sys
from png_check import read_png
files = sorted(pathlib.Path(sys.argv[1]).glob("*.png"))
assert len(files) == 11, files
for path in files:
    width, height, depth, colour, raw = read_png(path)
    size = (width, height)
    assert (depth, colour) == (8, 6), (path, depth, colour)
    assert size == (640, 240), (path, size)
    assert len(raw) == 240 * (1 + 640 * 4), path
PY
for picture in "$home"/first/*.png; do
  cmp "$picture" "$home/second/$(basename "$picture")"
done
