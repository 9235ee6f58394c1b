#!/bin/sh
# Runs the window-button render tool into a fresh folder and checks that it
# wrote three well-formed PNG images of the printed size, all different: the
# key window's, the inactive window's and the hovered button's.
#   render_window_chrome_test.sh TOOL
set -eu
tool=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  "$tool" "$home/out" >"$home/printed.txt"
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=$(dirname "$0") python3 - "$home/out" "$home/printed.txt" <<'PY'
import pathlib, sys
from png_check import read_png
folder = pathlib.Path(sys.argv[1])
printed = dict(line.split("\t") for line in open(sys.argv[2]).read().splitlines())
names = ["window-chrome-key.png", "window-chrome-inactive.png", "window-chrome-hover.png"]
assert sorted(printed) == sorted(names), printed
pixels = {}
for name in names:
    width, height, _, _, raw = read_png(folder / name)
    assert printed[name] == f"{width}x{height}" == "240x56", (name, printed[name], width, height)
    pixels[name] = raw
assert len(set(pixels.values())) == 3, "two states look the same"
PY
