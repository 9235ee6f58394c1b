# The candidate window's render modes: "--render-panel" draws its fixed
# catalogue, "--render-candidate-fixture" the candidates of a fixture file
# mixed as the input method shows them.
. "$(dirname "$0")/common.sh"

# sizes_match NAME FILE...: every picture is its printed size with the same
# surface inset on every side (the printed size is the content's).
sizes_match() {
  name=$1
  shift
  picture_sizes "$@" >"$work/$name.sizes"
  python3 - "$work/$name.out" "$work/$name.sizes" <<'PY'
import re, sys
printed = {}
for line in open(sys.argv[1], encoding="utf-8"):
    found = re.match(r"(?:✓ )?(\S+?):?\s+(\d+)(?:×| × )(\d+)", line)
    if found:
        printed[found[1]] = (int(found[2]), int(found[3]))
insets = set()
for line in open(sys.argv[2]):
    name, size = line.split()
    width, height = map(int, size.split("x"))
    if name not in printed:
        continue
    w, h = printed[name]
    assert w >= 48 and 24 <= h <= 900, (name, w, h)
    insets.add((width - w, height - h))
assert len(insets) == 1, f"pictures and printed sizes disagree: {insets}"
(dx, dy), = insets
assert dx == dy and dx >= 0 and dx % 2 == 0, insets
PY
}

run_mode 1 usage --render-panel
expect_printed usage "用法: TolvType --render-panel <输出目录> [lang…]"

run_mode 1 unknown --render-panel "$work/unknown" fr xx
expect_printed unknown "✗ 没有可识别的语种码"
[ -d "$work/unknown" ] || fail "--render-panel did not create its folder before refusing the codes"
[ -z "$(ls -A "$work/unknown")" ] || fail "--render-panel drew before refusing the codes"

run_mode 0 panel --render-panel "$work/panel"
set --
for code in mvf mn_cyrl bo ug kk_arab zh; do
  set -- "$@" "candidates_${code}_light.png" "candidates_${code}_dark.png" "candidates_${code}_expanded.png"
done
for skin in paper indigo pine sand minimal grassland snowland tianshan desert starry cloud_bubble mint_bubble \
  berry_bubble; do
  set -- "$@" "skin_$skin.png" "skin_${skin}_dark.png"
done
set -- "$@" skin_snowland_mvf.png skin_starry_dark_mvf.png skin_grassland_column.png skin_tianshan_expanded.png \
  skin_starry_dark_expanded.png skin_cloud_bubble_mvf.png skin_mint_bubble_column.png \
  skin_berry_bubble_dark_expanded.png candidates-parity.png candidates_zh_paged.png candidates_zh_paged_dark.png \
  candidates_zh_hover.png candidates_calc.png candidates_mvf_paged.png candidates_zh_vertical.png \
  candidates_zh_vertical_dark.png candidates_ug_vertical.png
expect_files "$work/panel" "$@"
[ "$(grep -c '^✓ ' "$work/panel.out")" = 60 ] || fail "--render-panel printed no line for each picture but the parity one"
grep -q "candidates-parity" "$work/panel.out" && fail "--render-panel printed a line for the parity picture"
expect_printed panel "产物目录:$work/panel"
for line in "candidates_mvf_light.png .* 竖排" "candidates_ug_dark.png .* 横排 RTL(右对齐)" \
  "candidates_zh_expanded.png .* 展开网格" "skin_indigo_dark.png .* 皮肤 .*(深色)" \
  "candidates_zh_paged_dark.png .* zh 第 2/3 页 + ▾(深色)" "candidates_calc.png .* 行内计算 = 3" \
  "candidates_ug_vertical.png .* ug 竖列"; do
  grep -q "^✓ $line\$" "$work/panel.out" || fail "no line like \"✓ $line\" in: $(cat "$work/panel.out")"
done
(cd "$work/panel" && sizes_match panel "$@")
for code in mvf zh ug; do
  cmp -s "$work/panel/candidates_${code}_light.png" "$work/panel/candidates_${code}_dark.png" &&
    fail "the dark $code picture is the light one"
done

# A folder that cannot be made fails every picture aloud, the parity one
# silently, and still names the folder.
: >"$work/plain-file"
run_mode 1 blocked --render-panel "$work/plain-file/out" zh
[ "$(grep -c ' 渲染失败$' "$work/blocked.out")" = 45 ] || fail "not every picture failed: $(cat "$work/blocked.out")"
grep -q '^✓ ' "$work/blocked.out" && fail "a picture was written into no folder"
expect_printed blocked "产物目录:$work/plain-file/out"

# The same language twice draws its pictures twice; latin shows "sample".
run_mode 0 twice --render-panel "$work/twice" zh latin zh xx
[ "$(grep -c '^✓ candidates_zh_light.png ' "$work/twice.out")" = 2 ] || fail "zh given twice was not drawn twice"
grep -q '^✓ candidates_latin_light.png .* 横排 LTR$' "$work/twice.out" || fail "no latin line: $(cat "$work/twice.out")"

run_mode 1 one_argument --render-candidate-fixture "$work/fixture.json"
run_mode 1 three_arguments --render-candidate-fixture "$work/fixture.json" "$work/a" "$work/b"
[ -s "$work/one_argument.out" ] || [ -s "$work/three_arguments.out" ] && fail "a wrong argument count printed something"

echo '[]' >"$work/empty.json"
run_mode 0 empty --render-candidate-fixture "$work/empty.json" "$work/empty"
[ -s "$work/empty.out" ] && fail "an empty fixture printed: $(cat "$work/empty.out")"
[ -d "$work/empty" ] && [ -z "$(ls -A "$work/empty")" ] || fail "an empty fixture left no empty folder"

cat >"$work/fixture.json" <<'JSON'
[{"input": "nihao", "candidates": [{"word": "你好", "consumed": 5}, {"word": "拟好", "consumed": 5},
  {"word": "你", "consumed": 2}]},
 {"input": "zhongguo", "note": "ignored", "candidates": [{"word": "中国", "consumed": 8}]}]
JSON
run_mode 0 fixture --render-candidate-fixture "$work/fixture.json" "$work/fixture/out"
expect_files "$work/fixture/out" nihao-strip.png nihao-expanded.png nihao-tail.png zhongguo-strip.png \
  zhongguo-expanded.png zhongguo-tail.png
[ "$(wc -l <"$work/fixture.out")" = 6 ] || fail "not one line per fixture picture: $(cat "$work/fixture.out")"
grep -qx 'nihao-strip.png: [0-9]* × [0-9]*' "$work/fixture.out" || fail "no size line: $(cat "$work/fixture.out")"
sizes_match fixture "$work"/fixture/out/*.png

echo '[{"input": "a", "candidates": [{"word": "啊"}]}]' >"$work/broken.json"
run_mode 1 broken --render-candidate-fixture "$work/broken.json" "$work/broken"
[ "$(wc -l <"$work/broken.out")" = 1 ] || fail "not one error line: $(cat "$work/broken.out")"
[ -e "$work/broken" ] && fail "a broken fixture created its folder"
run_mode 1 unreadable --render-candidate-fixture "$work/none.json" "$work/unreadable"
expect_printed unreadable "无法读取夹具文件 $work/none.json"
exit 0
