#!/bin/sh
# Runs the window-frame render tool into a fresh folder and checks that it
# wrote well-formed PNG images of the printed size: the settings window's
# buttons at rest, hovered and in a window that cannot be resized, all
# different and all in the top right corner, and a tool panel's frame in the
# light and the dark appearance, see-through outside its rounded card, with
# a light and a dark card and a drawn title.
#   render_window_chrome_test.sh TOOL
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
buttons = ["window-chrome-rest.png", "window-chrome-hover.png", "window-chrome-fixed.png"]
panels = ["panel-chrome-light.png", "panel-chrome-dark.png"]
assert sorted(printed) == sorted(buttons + panels), printed
pixels = {}
for name in buttons:
    width, height, _, _, raw = read_png(folder / name)
    assert printed[name] == f"{width}x{height}" == "120x40", (name, printed[name], width, height)
    pixels[name] = raw
    # The buttons draw only in the right half, along the top.
    rows, channels = read_rows(folder / name)
    fill = rows[height - 1][0:channels]
    drawn = {(x, y) for y, row in enumerate(rows) for x in range(width) if row[x * channels:(x + 1) * channels] != fill}
    assert drawn and min(x for x, _ in drawn) >= width // 4 and max(y for _, y in drawn) < 34, (name, sorted(drawn)[:5])
assert len(set(pixels.values())) == 3, "two states look the same"

def brightness(pixel):
    return sum(pixel[:3]) / 3

cards = {}
for name in panels:
    rows, channels = read_rows(folder / name)
    assert channels == 4, name
    height, width = len(rows), len(rows[0]) // 4
    assert printed[name] == f"{width}x{height}" == "240x120", (name, printed[name], width, height)
    at = lambda x, y: rows[y][x * 4:x * 4 + 4]
    for x, y in [(0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1)]:
        assert at(x, y)[3] == 0, (name, "corner", x, y, at(x, y))
    # Below the cells, inside the card: its fill.
    card = at(width // 2, height - 10)
    assert card[3] == 255, (name, card)
    cards[name] = brightness(card)
    # The title bar's left part holds the drawn title.
    title = {at(x, y)[:3] for y in range(5, 35) for x in range(16, 100)}
    assert len(title) > 8, (name, "no title drawn")
assert cards["panel-chrome-light.png"] > 200 > 80 > cards["panel-chrome-dark.png"], cards
PY
