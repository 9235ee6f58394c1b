#!/bin/sh
# Runs the settings-pages render tool into a fresh folder and checks that it
# wrote a well-formed PNG image of the printed window size for every page and
# every page drawn alone in the light, dark and right-to-left looks, for the
# Appearance page's skins and for both sheets; that the three looks of a page
# differ; and that the
# right-to-left shell has its sidebar on the right (the sidebar's pixels of
# the left look reappear mirrored).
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
tabs = ["welcome", "input", "languages", "voice", "phrasesClip", "wordPacks", "hotkeys", "account",
        "offlineAi", "about", "appearance"]
looks = ["light", "dark", "rtl"]
alone = ["sync", "syncDevices"]
names = [f"settings-{tab}-{look}.png" for tab in tabs + alone for look in looks]
skins = ["settings-appearance-skins-light.png", "settings-appearance-skins-dark.png"]
names += skins
names += ["settings-sheet-latinApps.png", "settings-sheet-zhFuzzy.png"]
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

for tab in tabs + alone:
    looks_of_tab = {raw[f"settings-{tab}-{look}.png"] for look in looks}
    assert len(looks_of_tab) == 3, f"two looks of {tab} are the same"
for tab in tabs:
    light, rtl = f"settings-{tab}-light.png", f"settings-{tab}-rtl.png"
    # Below the picture band the sidebar is one plain colour: on the left in
    # the light look, on the right in the right-to-left one.
    sidebar = pixel(light, 5, 700)
    assert pixel(rtl, 994, 700) == sidebar, (tab, pixel(rtl, 994, 700), sidebar)
    assert pixel(rtl, 5, 700) != sidebar, tab
# A sheet dims the window behind it.
for sheet in ["settings-sheet-latinApps.png", "settings-sheet-zhFuzzy.png"]:
    assert raw[sheet] != raw["settings-input-light.png"], sheet
    assert pixel(sheet, 5, 700) != pixel("settings-input-light.png", 5, 700), sheet
# The skins part of the Appearance page is another part of it, in both looks.
assert raw[skins[0]] != raw[skins[1]]
assert raw[skins[0]] != raw["settings-appearance-light.png"]
PY
