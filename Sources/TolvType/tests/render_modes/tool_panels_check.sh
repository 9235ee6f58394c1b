# The tool panel mode: without a folder it prints its usage and fails; into
# a folder that cannot be made every picture fails. Otherwise it writes the
# ten panels light and dark, each line giving the panel's own size, each
# picture the panel with its shadow 36 points inside a canvas of the
# appearance's colour at twice the point resolution, no two alike, the dark
# panels darker than the light ones, and nothing written into the user's
# stores.
. "$(dirname "$0")/common.sh"

run_mode 1 usage --render-panels
expect_printed usage "用法: TolvType --render-panels <输出目录>"

# A folder that cannot be made: every picture fails and says so.
: >"$work/file"
run_mode 1 blocked --render-panels "$work/file/panels"
expect_printed blocked "✗ panel_ai_translate.png 渲染失败"
expect_printed blocked "✗ panel_clipboard_dark.png 渲染失败"
[ "$(grep -c '渲染失败$' "$work/blocked.out")" = 20 ] || fail "not every picture failed: $(cat "$work/blocked.out")"

out="$work/out/tool panels"
run_mode 0 panels --render-panels "$out"
cases="panel_ai_translate:520x500 panel_ai_writing:520x500 panel_translate_text:680x560
panel_translate_voice:680x560 panel_translate_image:680x560 panel_login:380x304
panel_login_countdown:380x304 panel_emoji:420x400 panel_phrase:380x360 panel_clipboard:380x360"
files=""
for look in "" _dark; do
  for entry in $cases; do
    file=${entry%%:*}$look.png
    size=${entry#*:}
    expect_printed panels "$(printf '✓ %-28s  %s×%s' "$file" "${size%x*}" "${size#*x}")"
    files="$files $file"
  done
done
expect_printed panels "产物目录:$out"
# shellcheck disable=SC2086
expect_files "$out" $files
[ "$(cd "$out" && sha256sum -- * | cut -d' ' -f1 | sort -u | wc -l)" = 20 ] || fail "two pictures are the same"
[ -z "$(find "$HOME" -name '*history*' -o -name '*phrases*')" ] ||
  fail "the render wrote into the user's stores: $(find "$HOME" -type f)"

PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here/.." python3 - "$out" $cases <<'PY'
import pathlib, sys
from png_check import read_rows

folder = pathlib.Path(sys.argv[1])
canvas = {"": (214, 219, 227), "_dark": (43, 46, 51)}
brightness = {}
for entry in sys.argv[2:]:
    name, size = entry.split(":")
    w, h = (int(v) for v in size.split("x"))
    for look, colour in canvas.items():
        file = f"{name}{look}.png"
        rows, channels = read_rows(folder / file)
        assert (len(rows[0]) // channels, len(rows)) == ((w + 72) * 2, (h + 72) * 2), (file, len(rows))
        at = lambda x, y: tuple(rows[y][x * channels:x * channels + 3])
        assert at(0, 0) == colour and at(len(rows[0]) // channels - 1, len(rows) - 1) == colour, (file, at(0, 0))
        # The shadow falls below the panel, darker than the bare canvas.
        below = at(72 + w, 72 + 2 * h + 16)
        assert sum(below) < sum(colour) - 6, (file, "no shadow", below, colour)
        panel = [at(x, y) for y in range(72, 72 + 2 * h, 16) for x in range(72, 72 + 2 * w, 16)]
        assert len(set(panel)) > 1, (file, "the panel is of one colour")
        brightness[file] = sum(map(sum, panel)) / len(panel)
for entry in sys.argv[2:]:
    name = entry.split(":")[0]
    assert brightness[f"{name}_dark.png"] < brightness[f"{name}.png"], (name, brightness)
PY
