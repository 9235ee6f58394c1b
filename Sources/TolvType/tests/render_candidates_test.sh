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
python3 - "$home/out" "$home/renders.json" <<'PY'
import json, pathlib, struct, sys, zlib
folder = pathlib.Path(sys.argv[1])
renders = json.load(open(sys.argv[2]))["renders"]
skins = {r["skin"] for r in renders}
arrangements = {r["arrangement"] for r in renders}
assert len(skins) == 13, skins
assert arrangements == {"bar", "list", "grid", "columns", "rtl-bar"}, arrangements
assert len(renders) == 13 * 2 * 5, len(renders)

def png_size(path):
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, size = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert zlib.crc32(kind + body) == crc, (path, kind)
        if kind == b"IHDR":
            size = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    zlib.decompress(idat)
    return list(size), data

images = {}
for r in renders:
    name = r["file"]
    size, data = png_size(folder / name)
    assert size == r["size"], (name, size, r["size"])
    images[name] = data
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
