#!/bin/sh
# Renders the voice panel in each phase in both appearances and checks the
# printed JSON against the files: every image a well-formed PNG of the
# printed size, as wide as the panel asks: the status line's width plus the
# room of everything else in its row (the insets, the indicator, the button
# area, the close button and the spacing between them: 180 recording, 240
# ready, 144 otherwise), at least 220, 170 and 280 (recording, finishing,
# otherwise) and at most 320, 320 and 360; an empty status at the least
# and an over-long one at the most; failures taller than the one-row
# phases; and the dark images different from the light ones.
#   render_voice_panel_test.sh TOOL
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
cases = {r["case"] for r in renders}
assert cases == {"ready", "recording", "recording-click", "finishing", "failed-signin", "failed-retry",
                 "failed-mongolian", "completed", "hidden", "long"}, cases
assert len(renders) == 2 * len(cases), len(renders)
rules = {"recording": (180, 220, 320), "finishing": (144, 170, 320), "ready": (240, 280, 360)}
pixels, heights = {}, {}
for r in renders:
    width, height, _, _, raw = read_png(folder / r["file"])
    assert [width, height] == r["size"], (r["file"], width, height, r["size"])
    assert width == int(r["panelWidth"]), (r["file"], width, r["panelWidth"])
    extra, least, most = rules.get(r["phase"], (144, 280, 360))
    assert width == min(max(r["statusWidth"] + extra, least), most), (r["file"], width, r["statusWidth"])
    if r["case"] == "long":
        assert width == 360, (r["file"], width)
    if r["case"] == "hidden":
        assert width == 280, (r["file"], width)
    pixels[r["file"]] = raw
    heights[r["case"]] = height
for case in ("failed-signin", "failed-retry", "failed-mongolian"):
    assert heights[case] > heights["ready"], (case, heights)
for r in renders:
    if r["appearance"] == "light":
        dark = r["file"].replace("-light.png", "-dark.png")
        assert pixels[r["file"]] != pixels[dark], r["file"]
PY
