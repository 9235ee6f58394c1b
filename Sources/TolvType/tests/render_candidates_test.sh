#!/bin/sh
# Renders the candidate fixture in every skin and appearance and checks the
# printed JSON against the files: every image a well-formed PNG of the
# printed size, the pages a partition of the list into pages of at most nine,
# every frame inside its view, right-to-left bars running from the right, and
# the dark images different from the light ones.
#   render_candidates_test.sh TOOL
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
skins = {r["skin"] for r in renders}
arrangements = {r["arrangement"] for r in renders}
assert len(skins) == 13, skins
assert arrangements == {"bar", "list", "grid", "columns", "rtl-bar"}, arrangements
assert len(renders) == 13 * 2 * 5, len(renders)

images = {}
for r in renders:
    name = r["file"]
    width, height, _, _, _ = read_png(folder / name)
    size = [width, height]
    assert size == r["size"], (name, size, r["size"])
    images[name] = (folder / name).read_bytes()
    pages = r["pages"]
    assert pages and pages[0][0] == 0, (name, pages)
    for (a, b), (c, d) in zip(pages, pages[1:]):
        assert b == c, (name, pages)
    for a, b in pages:
        assert 0 < b - a <= 9, (name, pages)
    lower, upper = r["shown"]
    frames = r["frames"]
    assert len(frames) == upper - lower, (name, len(frames), r["shown"])
    width, height = r["view"]
    for x, y, w, h in frames:
        assert w > 0 and h > 0, (name, frames)
        assert x >= -0.01 and x + w <= width + 0.01, (name, x, w, width)
        assert y >= -0.01 and y + h <= height + 0.01, (name, y, h, height)
    if r["arrangement"] == "grid":
        assert r["shown"] == [0, pages[-1][1]], name
    else:
        assert r["shown"] == pages[0], name
    if r["arrangement"] == "rtl-bar":
        xs = [f[0] for f in frames]
        assert xs == sorted(xs, reverse=True), (name, xs)
for r in renders:
    if r["appearance"] == "light":
        dark = r["file"].replace("-light-", "-dark-")
        assert images[r["file"]] != images[dark], r["file"]
PY
