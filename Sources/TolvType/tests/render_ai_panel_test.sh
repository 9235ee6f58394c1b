#!/bin/sh
# Runs the AI panel's render tool into a fresh folder and checks that it
# wrote five well-formed PNG images of the printed size, all different: the
# card opaque inside its rounded corners and clear outside them, and the dark
# appearance darker than the light one.
#   render_ai_panel_test.sh TOOL
set -eu
tool=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  "$tool" "$home/out" >"$home/printed.txt"
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=$(dirname "$0") python3 - "$home/out" "$home/printed.txt" <<'PY'
import pathlib, sys
from png_check import read_card
folder = pathlib.Path(sys.argv[1])
printed = dict(line.split("\t") for line in open(sys.argv[2]).read().splitlines())
names = ["ai-panel-light.png", "ai-panel-dark.png", "ai-panel-writing.png", "ai-panel-vertical.png",
         "ai-panel-rtl.png"]
assert sorted(printed) == sorted(names), printed
pixels, brightness = {}, {}
for name in names:
    assert printed[name] == "520x500", (name, printed[name])
    pixels[name], rows, brightness[name] = read_card(folder / name, "520x500")
assert len(set(pixels.values())) == len(names), "two images look the same"
assert brightness["ai-panel-dark.png"] < brightness["ai-panel-light.png"] / 2, brightness
PY
