#!/bin/sh
# Runs the tool panels' render tool into a fresh folder and checks that it
# wrote a well-formed PNG image of the printed size for each panel in both
# appearances, that no two are the same, and that each panel's dark image is
# darker than its light one.
#   render_tool_panels_test.sh TOOL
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
panels = ["phrases", "clipboard", "emoji"]
names = [f"tool-panel-{panel}-{look}.png" for panel in panels for look in ["light", "dark"]]
assert sorted(printed) == sorted(names), printed
pixels, brightness = {}, {}
for name in names:
    width, height, _, _, raw = read_png(folder / name)
    assert printed[name] == f"{width}x{height}", (name, printed[name], width, height)
    assert width >= 400 and height >= 300, (name, width, height)
    pixels[name] = raw
    rows, channels = read_rows(folder / name)
    opaque = [row[i:i + 3] for row in rows[::8] for i in range(0, len(row), 32)
              if channels == 3 or row[i + 3] == 255]
    assert opaque, f"{name} is see-through"
    brightness[name] = sum(sum(rgb) for rgb in opaque) / len(opaque)
assert len(set(pixels.values())) == len(names), "two images look the same"
for panel in panels:
    dark, light = f"tool-panel-{panel}-dark.png", f"tool-panel-{panel}-light.png"
    assert brightness[dark] < brightness[light], (panel, brightness[dark], brightness[light])
PY
