#!/bin/sh
# Renders the hint pill and the voice HUD in both appearances and checks the
# printed JSON against the files: every image a well-formed PNG of the
# printed size, hints 72 to 360 points wide, the right-to-left hint's symbol
# on the right and the others' on the left, and the dark images different
# from the light ones.
#   render_hud_test.sh TOOL
set -eu
tool=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  "$tool" "$home/out" >"$home/renders.json"
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=$(dirname "$0") python3 - "$home/out" "$home/renders.json" <<'PY'
import json, pathlib, sys
from png_check import read_png
folder = pathlib.Path(sys.argv[1])
renders = json.load(open(sys.argv[2]))["renders"]
cases = {(r["kind"], r["case"]) for r in renders}
assert {c for k, c in cases if k == "hint"} == {"language", "latin", "rtl", "mongolian", "long"}, cases
assert {c for k, c in cases if k == "voice"} == {"bars", "microphone"}, cases
assert len(renders) == 2 * len(cases), len(renders)

pixels = {}
for r in renders:
    width, height, _, _, raw = read_png(folder / r["file"])
    size = [width, height]
    assert size == r["size"], (r["file"], size, r["size"])
    pixels[r["file"]] = raw
    if r["kind"] == "hint":
        width, height = size
        assert 72 <= width <= 360, (r["file"], width)
        if r["case"] == "long":
            assert width == 360, r["file"]
        if r["case"] == "mongolian":
            assert height > 36 + 20, (r["file"], height)
        else:
            assert height == 36, (r["file"], height)
        if r["case"] != "long":
            x, y, w, h = r["symbol"]
            centre = x + w / 2
            if r["direction"] == "rtl":
                assert centre > width / 2, (r["file"], r["symbol"])
            else:
                assert centre < width / 2, (r["file"], r["symbol"])
for r in renders:
    if r["appearance"] == "light":
        dark = r["file"].replace("-light.png", "-dark.png")
        assert pixels[r["file"]] != pixels[dark], r["file"]
PY
