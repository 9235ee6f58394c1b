# --render-statusbar: the 32 pictures in their order, each of the size its
# line prints, the labels of a shot, and refusals that draw nothing.
. "$(dirname "$0")/common.sh"

run_mode 1 statusbar_usage --render-statusbar
expect_printed statusbar_usage "用法: TolvType --render-statusbar <输出目录>"

out="$work/out/statusbar"
run_mode 0 statusbar --render-statusbar "$out"
set -- statusbar_zh.png statusbar_zh_enpunct.png statusbar_zh_latin.png statusbar_mvf.png \
  statusbar_ug_dark.png statusbar_zh_dark.png
for backdrop in none grassland snowland tianshan desert starry aurora mist linen tide dusk garden; do
  set -- "$@" "statusbar_bd_${backdrop}_light.png" "statusbar_bd_${backdrop}_dark.png"
done
set -- "$@" statusbar_compact_light.png statusbar_compact_dark.png
[ $# -eq 32 ] || fail "the check lists $# pictures"
expect_files "$out" "$@"

# One line per picture, in order, with the picture's own size.
grep '^✓ ' "$work/statusbar.out" | awk '{print $2, $3}' | sed 's/×/x/' >"$work/printed"
(cd "$out" && picture_sizes "$@") >"$work/measured"
diff "$work/measured" "$work/printed" >&2 || fail "printed sizes differ from the pictures"

# The labels: mode, punctuation, backdrop (the user's: grassland) and dark.
grep -q '^✓ statusbar_zh_latin\.png  *[0-9]*×[0-9]*  En ，。 grassland$' "$work/statusbar.out" ||
  fail "no Latin line in: $(cat "$work/statusbar.out")"
grep -q '^✓ statusbar_ug_dark\.png  *[0-9]*×[0-9]*  UG grassland(深色)$' "$work/statusbar.out" ||
  fail "no dark Uyghur line"
grep -q '^✓ statusbar_zh_enpunct\.png  *[0-9]*×[0-9]*  中 ,. grassland$' "$work/statusbar.out" ||
  fail "no Western punctuation line"
expect_printed statusbar "产物目录:$out"

# The compact bar is narrower than the expanded one.
compact=$(sed -n 's/^statusbar_compact_light.png \([0-9]*\)x.*/\1/p' "$work/measured")
expanded=$(sed -n 's/^statusbar_zh.png \([0-9]*\)x.*/\1/p' "$work/measured")
[ "$compact" -lt "$expanded" ] || fail "compact $compact is not narrower than expanded $expanded"

# A backdrop the program does not know: nothing is drawn.
TOLV_RENDER_BACKDROP=Starry run_mode 1 statusbar_unknown --render-statusbar "$work/unknown"
[ -z "$(ls -A "$work/unknown" 2>/dev/null)" ] || fail "pictures drawn for an unknown backdrop"
