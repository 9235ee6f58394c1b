# The HUD modes. The preview shows its panels for 90 seconds and then ends
# by itself with status 0; it runs while the other modes are checked. The
# render mode fails silently without a folder or when the folder cannot be
# made, and otherwise writes, silently, the voice panel in each state (only
# recording with a reduced-motion twin) and the hint pill for each script,
# light and dark, at the sizes the panel and the pill ask for. The
# verification presses and releases the hold-to-talk control and says so.
. "$(dirname "$0")/common.sh"

timeout 150 "$program" --preview-hud >"$work/preview.out" 2>"$work/preview.err" &
preview=$!
# Never left running when a check fails.
trap 'kill "$preview" 2>/dev/null || :; rm -rf "$work"' EXIT

run_mode 1 usage --render-hud
[ ! -s "$work/usage.out" ] || fail "--render-hud without a folder printed: $(cat "$work/usage.out")"
: >"$work/file"
run_mode 1 blocked --render-hud "$work/file/hud"

out="$work/out/new/hud"
run_mode 0 hud --render-hud "$out" ignored
[ ! -s "$work/hud.out" ] || fail "--render-hud printed: $(cat "$work/hud.out")"
voices="ready recording reduced-motion finishing failed"
pills="chinese mongolian mongolian-native english tibetan"
files=""
for theme in light dark; do
  for name in $voices; do files="$files voice-$name-$theme.png"; done
  for name in $pills; do files="$files language-$name-$theme.png"; done
done
# shellcheck disable=SC2086
expect_files "$out" $files
# shellcheck disable=SC2086
(cd "$out" && picture_sizes $files) >"$work/sizes"
size() { sed -n "s/^$1 //p" "$work/sizes"; }
for theme in light dark; do
  [ "$(size "voice-recording-$theme.png")" = "$(size "voice-reduced-motion-$theme.png")" ] ||
    fail "the reduced-motion twin differs in size from voice-recording-$theme.png"
done
for name in $voices $pills; do
  case $name in
  chinese | mongolian | mongolian-native | english | tibetan) file=language-$name ;;
  *) file=voice-$name ;;
  esac
  [ "$(size "$file-light.png")" = "$(size "$file-dark.png")" ] || fail "$file: light and dark differ in size"
  ! cmp -s "$out/$file-light.png" "$out/$file-dark.png" || fail "$file: light and dark are the same"
done
# The voice panel's width bounds per phase; the pill's, and its height:
# one line of text, or the vertical script's column.
python3 - "$work/sizes" <<'PY'
import sys
sizes = {}
for line in open(sys.argv[1]):
    name, size = line.split()
    sizes[name] = tuple(int(v) for v in size.split("x"))
bounds = {"ready": (280, 360), "failed": (280, 360), "recording": (220, 320), "finishing": (170, 320)}
for name, (width, height) in sizes.items():
    kind, rest = name.split("-", 1)
    case = rest.rsplit("-", 1)[0]
    if kind == "voice" and case in bounds:
        least, most = bounds[case]
        assert least <= width <= most, (name, width)
    if kind == "language":
        assert 72 <= width <= 360, (name, width)
line = sizes["language-chinese-light.png"][1]
for name, (width, height) in sizes.items():
    if name.startswith("language-mongolian-native"):
        assert height > line, (name, height, line)
    elif name.startswith("language-"):
        assert height == line, (name, height, line)
assert sizes["voice-failed-light.png"][1] > sizes["voice-ready-light.png"][1], "no message row"
PY

run_mode 0 verify --verify-voice-hud
expect_printed verify "voice HUD held control retained; start=1 stop=1 phase=finishing"

kill -0 "$preview" 2>/dev/null || fail "--preview-hud ended early: $(cat "$work/preview.out" "$work/preview.err")"
status=0
wait "$preview" || status=$?
[ "$status" = 0 ] || fail "--preview-hud: exit status $status; it said: $(cat "$work/preview.out" "$work/preview.err")"
