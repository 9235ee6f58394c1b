# The batch recognition mode: status 1 and nothing written without a folder,
# and a stop it says why; with a folder, silently the nine files of the four
# jobs, every picture whole and 900×650, light and dark drawn so, each state
# drawn differently, the preview at most 1000 pixels on its longer side, and
# nothing left in the temporary folder.
. "$(dirname "$0")/common.sh"
export TMPDIR="$work/tmp"
mkdir "$TMPDIR" "$work/here"

(cd "$work/here" && run_mode 1 batch-none --render-batch-ocr)
[ -z "$(ls -A "$work/here")" ] || fail "--render-batch-ocr without a folder wrote: $(ls -A "$work/here")"
[ ! -s "$work/batch-none.out" ] || fail "--render-batch-ocr without a folder printed: $(cat "$work/batch-none.out")"

touch "$work/plain-file"
run_mode 1 batch-blocked --render-batch-ocr "$work/plain-file/out"
[ "$(wc -l <"$work/batch-blocked.out")" = 1 ] || fail "a folder that cannot be made is not told in one line: $(cat "$work/batch-blocked.out")"

run_mode 0 batch --render-batch-ocr "$work/batch" ignored
[ ! -s "$work/batch.out" ] || fail "--render-batch-ocr printed: $(cat "$work/batch.out")"
set --
for state in empty pages progress importing; do
  set -- "$@" "batch-$state-light.png" "batch-$state-dark.png"
done
expect_files "$work/batch" "$@" preview-source.png
leftover=$(find "$TMPDIR" -maxdepth 1 -name 'batch-ocr-preview-*')
[ -z "$leftover" ] || fail "the fixture folder stayed behind: $leftover"
[ "$(cd "$work/batch" && cksum "$@" | awk '{ print $1 }' | sort -u | wc -l)" = 8 ] ||
  fail "two batch pictures are the same"

# Each picture decoded once: whole, of more than one colour, its size, and
# the brightness of the title bar. The job whose import runs has no page yet:
# where the imported job lists its pages, it looks as the empty job does.
(cd "$work/batch" && PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here/.." python3 - "$@" preview-source.png) <<'PY' >&2 ||
import pathlib, sys
from png_check import read_rows
page_lists = {}
for name in sys.argv[1:]:
    rows, channels = read_rows(pathlib.Path(name))
    page_lists[name] = [row[:260 * channels] for row in rows[110:580]]
    width, height = len(rows[0]) // channels, len(rows)
    pixels = {row[i:i + channels] for row in rows for i in range(0, len(row), channels)}
    assert len(pixels) > 1, f"{name}: of one colour"
    if name == "preview-source.png":
        assert max(width, height) == 1000, (name, width, height)
        continue
    assert (width, height) == (900, 650), (name, width, height)
    bar = sum(rows[8][width // 2 * channels:width // 2 * channels + 3]) / 3
    assert (bar > 200) if name.endswith("-light.png") else (bar < 80), (name, "title bar brightness", bar)
for theme in ("light", "dark"):
    empty, importing, pages = (page_lists[f"batch-{state}-{theme}.png"] for state in ("empty", "importing", "pages"))
    assert importing == empty != pages, f"the {theme} picture of the import under way shows pages"
PY
  fail "a batch picture is wrong"
