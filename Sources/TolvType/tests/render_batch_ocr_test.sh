#!/bin/sh
# Runs the batch window render tool into a fresh folder and checks that it
# wrote well-formed PNG images of the window's size: the job with its
# recognised text in the light and the dark appearance, with a light and a
# dark window, the page rows drawn, and the two renderings different.
#   render_batch_ocr_test.sh TOOL
set -eu
tool=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  "$tool" "$home/out" >"$home/printed.txt"
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=$(dirname "$0") python3 - "$home/out" "$home/printed.txt" <<'PY'
import pathlib, sys
from png_check import read_png, read_rows
folder = pathlib.Path(sys.argv[1])
printed = dict(line.split("\t") for line in open(sys.argv[2]).read().splitlines())
names = ["batch-ocr-light.png", "batch-ocr-dark.png"]
assert sorted(printed) == sorted(names), printed
raws, backgrounds = {}, {}
for name in names:
    width, height, _, _, raw = read_png(folder / name)
    assert printed[name] == f"{width}x{height}" == "900x650", (name, printed[name], width, height)
    raws[name] = raw
    rows, channels = read_rows(folder / name)
    at = lambda x, y: rows[y][x * channels:x * channels + channels]
    # The top bar's right end, left of the run button: the window's fill.
    backgrounds[name] = sum(at(width // 2, 4)[:3]) / 3
    # The page list holds several rows: many colours in its column.
    column = {bytes(at(x, y)[:3]) for y in range(100, 300) for x in range(20, 250)}
    assert len(column) > 20, (name, "no rows drawn", len(column))
assert len(set(raws.values())) == 2, "the two renderings are the same"
assert backgrounds["batch-ocr-light.png"] > 200 > 80 > backgrounds["batch-ocr-dark.png"], backgrounds
PY
