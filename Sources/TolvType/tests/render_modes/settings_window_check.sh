# The settings window's render mode: its usage, the tabs it is asked for
# and their files, the dark appearance, the window's height, the backdrop
# taken from the environment without touching the stored settings, the
# user's interface language read right to left, and the translate tab's
# empty history.
. "$(dirname "$0")/common.sh"

tabs="welcome input languages voice translate phrasesClip wordPacks appearance hotkeys sync account offlineAi about"
settings_file="$XDG_CONFIG_HOME/TolvType/cn.sarvelun.inputmethod.TolvType.ini"

# tabs_drawn NAME: the tabs of the run's "✓" lines, in order, on one line.
tabs_drawn() {
  sed -n 's/^✓ settings_\([A-Za-z]*\)\.png .*/\1/p' "$work/$1.out" | tr '\n' ' ' | sed 's/ $//'
}

run_mode 1 usage --render-settings
expect_printed usage "用法: TolvType --render-settings <输出目录> [tab…]"

# Every tab, in the sidebar's order, in a window 1000 points wide and 720
# high including its drawn chrome.
run_mode 0 all --render-settings "$work/all"
[ "$(tabs_drawn all)" = "$tabs" ] || fail "drew $(tabs_drawn all)"
[ "$(grep -c '^✓ .*  1000×720  .' "$work/all.out")" = 13 ] || fail "sizes: $(cat "$work/all.out")"
expect_printed all "界面背景:grassland"
[ "$(tail -n 2 "$work/all.out")" = "$(printf '\n产物目录:%s' "$work/all")" ] || fail "no closing line"
expect_files "$work/all" $(for tab in $tabs; do echo "settings_$tab.png"; done)
# settings_about.png is read below with the other appearances.
sizes=$(picture_sizes $(for tab in $tabs; do [ "$tab" = about ] || echo "$work/all/settings_$tab.png"; done))
[ "$(echo "$sizes" | grep -c ' 1000x720$')" = 12 ] || fail "picture sizes: $sizes"

# Repeats are drawn again; arguments that begin with "-" are no tab names,
# and names that are no tab are passed over in silence.
run_mode 0 repeated --render-settings "$work/repeated" about welcome about
[ "$(tabs_drawn repeated)" = "about welcome about" ] || fail "drew $(tabs_drawn repeated)"
expect_files "$work/repeated" settings_about.png settings_welcome.png
run_mode 1 unknown --render-settings "$work/unknown" -x nosuch
expect_printed unknown "✗ 没有可识别的分页名(可用:$tabs)"
[ -z "$(ls -A "$work/unknown")" ] || fail "unknown tab names wrote files"
run_mode 0 some_unknown --render-settings "$work/some_unknown" nosuch voice
[ "$(tabs_drawn some_unknown)" = voice ] || fail "drew $(tabs_drawn some_unknown)"
! grep -q nosuch "$work/some_unknown.out" || fail "nosuch was mentioned"
run_mode 0 option --render-settings "$work/option" -v
[ "$(tabs_drawn option)" = "$tabs" ] || fail "drew $(tabs_drawn option)"

# A folder that cannot be made fails every tab, each saying so.
: >"$work/plain_file"
run_mode 1 unwritable --render-settings "$work/plain_file/out" about voice
expect_printed unwritable "✗ settings_about.png 写入失败"
expect_printed unwritable "✗ settings_voice.png 写入失败"
expect_printed unwritable "产物目录:$work/plain_file/out"

# Only "1" is dark; a height that is no number is the usual 720.
TOLV_RENDER_DARK=1 run_mode 0 dark --render-settings "$work/dark"
TOLV_RENDER_DARK=true TOLV_RENDER_HEIGHT=abc run_mode 0 light --render-settings "$work/light" about
cmp -s "$work/all/settings_about.png" "$work/light/settings_about.png" || fail "TOLV_RENDER_DARK=true or TOLV_RENDER_HEIGHT=abc changed the picture"
TOLV_RENDER_HEIGHT=900 run_mode 0 tall --render-settings "$work/tall" about
grep -q '^✓ settings_about.png  *1000×900  ' "$work/tall.out" || fail "tall: $(cat "$work/tall.out")"
[ "$(picture_sizes "$work/tall/settings_about.png")" = "settings_about.png 1000x900" ] || fail "the tall picture"

# A translation history of the user's own is not shown.
mkdir -p "$XDG_DATA_HOME/TolvType"
printf '[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","at":700000000,"from":"zh","to":"mvf","input":"草原","output":"ᠲᠠᠯ\xe1\xa0\x8eᠠ","source":"local"}]' \
  >"$XDG_DATA_HOME/TolvType/translate_history.json"
run_mode 0 history --render-settings "$work/history" translate
cmp -s "$work/all/settings_translate.png" "$work/history/settings_translate.png" || fail "the translate tab shows the user's history"

# The backdrop: the user's when TOLV_RENDER_BACKDROP is empty, a named one
# for this run only, and no picture for a name that is none.
mkdir -p "$(dirname "$settings_file")"
printf '[General]\nbackdrop=desert\nui.language=ug\n' >"$settings_file"
TOLV_RENDER_BACKDROP= run_mode 0 users_backdrop --render-settings "$work/users_backdrop" about
expect_printed users_backdrop "界面背景:desert"
TOLV_RENDER_BACKDROP=Starry run_mode 1 starry --render-settings "$work/starry" about
expect_printed starry "✗ TOLV_RENDER_BACKDROP=Starry 无法识别(可用:none grassland snowland tianshan desert starry aurora mist linen tide dusk garden)"
[ -z "$(ls -A "$work/starry")" ] || fail "an unknown backdrop wrote files"
stored=$(sha256sum <"$settings_file")
TOLV_RENDER_BACKDROP=mist run_mode 0 mist --render-settings "$work/mist"
expect_printed mist "界面背景:mist"
[ "$(sha256sum <"$settings_file")" = "$stored" ] || fail "the stored settings changed: $(cat "$settings_file")"

# Every page differs in the dark, and in the Uyghur interface (right to
# left) over the mist backdrop; one page is looked at closely.
for tab in $tabs; do
  for other in dark mist; do
    ! cmp -s "$work/all/settings_$tab.png" "$work/$other/settings_$tab.png" || fail "$other settings_$tab.png is the light one"
  done
done
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here/.." python3 - "$work/all/settings_about.png" \
  "$work/dark/settings_about.png" "$work/mist/settings_about.png" <<'PY'
import pathlib, sys
from png_check import read_rows

def brightness(rows, channels):
    samples = [sum(row[i:i + 3]) for row in rows[::4] for i in range(0, len(row), channels * 4)]
    return sum(samples) / len(samples)

pictures = {}
for argument in sys.argv[1:]:
    rows, channels = read_rows(pathlib.Path(argument))
    assert (len(rows[0]) // channels, len(rows)) == (1000, 720), argument
    pictures[argument] = (rows, channels)
light, dark, rtl = pictures.values()
assert brightness(*dark) < brightness(*light) / 2, (brightness(*dark), brightness(*light))

def pixel(picture, x, y):
    rows, channels = picture
    return rows[y][x * channels:x * channels + 3]

# Low in the window the sidebar is of one colour: on the left, and on the
# right when the interface reads right to left.
sidebar = pixel(light, 5, 700)
assert pixel(rtl, 994, 700) == sidebar, (pixel(rtl, 994, 700), sidebar)
assert pixel(rtl, 5, 700) != sidebar
PY
