#!/bin/sh
# Runs the translation window's render tool into a fresh folder and checks
# that it wrote six well-formed PNG images of the printed size, all
# different: the card opaque inside its rounded corners and clear outside
# them, the dark appearance darker than the light one, and the recent
# translations' column (on the trailing side) in a colour of its own.
#   render_translate_window_test.sh TOOL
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
names = ["translate-window-light.png", "translate-window-dark.png", "translate-window-image.png",
         "translate-window-pdf.png", "translate-window-voice.png", "translate-window-rtl.png"]
assert sorted(printed) == sorted(names), printed
pixels, brightness = {}, {}
for name in names:
    assert printed[name] == "680x560", (name, printed[name])
    pixels[name], rows, brightness[name] = read_card(folder / name, "680x560")
    width, height = 680, 560
    # Low in the window, away from any text: the main column on the card,
    # the history column on the sidebar colour.
    low = rows[height - 40]
    near = 60 * 4 if name != "translate-window-rtl.png" else (width - 60) * 4
    far = (width - 60) * 4 if name != "translate-window-rtl.png" else 60 * 4
    assert low[near:near + 3] != low[far:far + 3], f"{name}: the history column has no colour of its own"
assert len(set(pixels.values())) == len(names), "two images look the same"
assert brightness["translate-window-dark.png"] < brightness["translate-window-light.png"] / 2, brightness
PY
