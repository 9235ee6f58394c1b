# The translation window's render mode: its usage, the three pictures of its
# modes, drawn light whatever the user's appearance, and the user's
# translation history left as it was.
. "$(dirname "$0")/common.sh"

run_mode 1 usage --render-translate
expect_printed usage "用法: TolvType --render-translate <输出目录>"

settings_file="$XDG_CONFIG_HOME/TolvType/cn.sarvelun.inputmethod.TolvType.ini"
mkdir -p "$(dirname "$settings_file")" "$XDG_DATA_HOME/TolvType"
printf '[General]\nui.appearance=dark\n' >"$settings_file"
history="$XDG_DATA_HOME/TolvType/translate_history.json"
printf '[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","at":700000000,"from":"zh","to":"mvf","input":"草原","output":"ᠲᠠᠯ\xe1\xa0\x8eᠠ","source":"local"}]' \
  >"$history"
kept=$(sha256sum <"$history")

# Arguments after the folder are ignored.
run_mode 0 shots --render-translate "$work/out" extra
for shot in text voice image; do
  expect_printed shots "$(printf '✓ %-24s  680×540' "translate_$shot.png")"
done
[ "$(tail -n 2 "$work/shots.out")" = "$(printf '\n产物目录:%s' "$work/out")" ] || fail "no closing line"
expect_files "$work/out" translate_text.png translate_voice.png translate_image.png
sizes=$(picture_sizes "$work/out/translate_voice.png" "$work/out/translate_image.png")
[ "$(echo "$sizes" | grep -c ' 680x540$')" = 2 ] || fail "picture sizes: $sizes"
[ "$(sha256sum <"$history")" = "$kept" ] || fail "the user's translation history changed"

PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here/.." python3 - "$work/out/translate_text.png" <<'PY'
import pathlib, sys
from png_check import read_rows
rows, channels = read_rows(pathlib.Path(sys.argv[1]))
assert (len(rows[0]) // channels, len(rows)) == (680, 540)
samples = [sum(row[i:i + 3]) / 3 for row in rows[::4] for i in range(0, len(row), channels * 4)]
assert len(set(samples)) > 1
# A light window: mostly white and light grey.
assert sum(samples) / len(samples) > 200, sum(samples) / len(samples)
PY

# A folder that cannot be made fails every picture, each saying so.
: >"$work/plain_file"
run_mode 1 unwritable --render-translate "$work/plain_file/out"
for shot in text voice image; do
  expect_printed unwritable "✗ translate_$shot.png 写入失败"
done
expect_printed unwritable "产物目录:$work/plain_file/out"
