#!/bin/sh
# Runs the settings-pages render tool into a fresh folder and checks that it
# wrote a well-formed PNG image of the printed window size for the
# Appearance page's skins, both sheets, and the sync page and device rows
# drawn alone in the light, dark and right-to-left looks; that the looks of
# a picture differ; and that a sheet dims the window behind it.
#   render_settings_pages_test.sh TOOL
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
looks = ["light", "dark", "rtl"]
alone = ["sync", "syncDevices"]
names = [f"settings-{page}-{look}.png" for page in alone for look in looks]
skins = ["settings-appearance-skins-light.png", "settings-appearance-skins-dark.png"]
sheets = ["settings-sheet-latinApps.png", "settings-sheet-zhFuzzy.png"]
names += skins + sheets
assert sorted(printed) == sorted(names), sorted(set(printed) ^ set(names))
images = {}
raw = {}
for name in names:
    width, height, _, _, data = read_png(folder / name)
    assert printed[name] == f"{width}x{height}" == "1000x720", (name, printed[name], width, height)
    raw[name] = data

def pixel(name, x, y):
    if name not in images:
        images[name] = read_rows(folder / name)
    rows, channels = images[name]
    return rows[y][x * channels:x * channels + 3]

for page in alone:
    looks_of_page = {raw[f"settings-{page}-{look}.png"] for look in looks}
    assert len(looks_of_page) == 3, f"two looks of {page} are the same"
assert raw[skins[0]] != raw[skins[1]]
# A sheet dims the window behind it: below the picture band the sidebar is
# one plain colour, darker under a sheet.
for sheet in sheets:
    assert raw[sheet] != raw[skins[0]], sheet
    assert pixel(sheet, 5, 700) != pixel(skins[0], 5, 700), sheet
PY
