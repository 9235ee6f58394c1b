#!/bin/sh
# imetool engine on generated "mn_cyrl" and "mvf" folders: settings, a table
# loaded from a path, learning into an attached model that is saved, reset,
# snapshotted, restored, exported and imported, and failures that stop the
# run with the engine's own message.
set -eu
imetool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

printf 'сар\t5\nсайн\t3\nнар\t2\n' > "$dir/words.tsv"
"$imetool" imlx-make --lang mn_cyrl "$dir/words.tsv" "$dir/mn_cyrl.imlx" > /dev/null
printf 'нар\tblock_word\n' > "$dir/mn_cyrl_block.tsv"
printf 'сар сайн\tblock_assoc\n' > "$dir/more_block.tsv"
model="$dir/mn_cyrl_user.json"

"$imetool" engine "$dir/mn_cyrl.imlx" recall 0xffffffff cache-gamma 0.5 phrase-in-complete 1 \
  load blocklist "$dir/more_block.tsv" \
  attach mn_cyrl "$model" "$dir/mn_cyrl_block.tsv" 1 \
  commit "САР сайн нар" "" "" "" save export - > "$dir/out"
grep -qx 'recall: 0x3ff' "$dir/out"
grep -qx "load blocklist: $dir/more_block.tsv" "$dir/out"
grep -qx 'commit: composition not learned' "$dir/out"
grep -q '"words": {' "$dir/out"
grep -q '"сар": 1.0' "$dir/out"
if grep -q '"нар"' "$dir/out"; then exit 1; fi
[ -f "$model" ]

# Overlays: loaded, prepared apart and taken, replaced, removed and counted.
printf 'сар\tsar\nсайн\tsain\n' > "$dir/pack.txt"
printf 'нар\n' > "$dir/hot.txt"
printf 'bad \377\n' > "$dir/bad.txt"
"$imetool" engine "$dir/mn_cyrl.imlx" overlay wp1 "$dir/pack.txt" prepare hotwords mn_cyrl "$dir/hot.txt" \
  overlay wp1 "$dir/pack.txt" overlays unload wp1 unload wp1 overlays > "$dir/out"
grep -qx 'overlay wp1: 2 entries' "$dir/out"
grep -qx 'prepare hotwords: 1 entries' "$dir/out"
grep -qx 'overlays: 3 entries' "$dir/out"
grep -qx 'unload wp1: removed' "$dir/out"
grep -qx 'unload wp1: not installed' "$dir/out"
grep -qx 'overlays: 1 entries' "$dir/out"
if "$imetool" engine "$dir/mn_cyrl.imlx" overlay wp1 "$dir/bad.txt" 2> "$dir/err"; then exit 1; fi
grep -q 'engine overlay: .*not UTF-8' "$dir/err"

# The model file is read back by the next run; snapshot, reset, restore.
"$imetool" engine "$dir/mn_cyrl.imlx" attach mn_cyrl "$model" - 1 snapshot "$dir/snap.json" \
  reset export - restore "$dir/snap.json" export - validate mn_cyrl "$dir/snap.json" > "$dir/out"
[ "$(grep -c '"сар": 1.0' "$dir/out")" = 1 ]
grep -qx 'validate: ok' "$dir/out"
grep -q '"words": {}' "$dir/out"

# Import into a second model, replacing and merging.
"$imetool" engine "$dir/mn_cyrl.imlx" attach mn_cyrl "$dir/other/mn_cyrl_user.json" - 0 \
  learn "нар" "" import "$dir/snap.json" 1 export - > "$dir/out" 2> "$dir/err" && exit 1
grep -q 'engine import: 用户模型导入失败，原模型保持不变: ' "$dir/err"
mkdir "$dir/other"
"$imetool" engine "$dir/mn_cyrl.imlx" attach mn_cyrl "$dir/other/mn_cyrl_user.json" - 0 \
  learn "нар" "" import "$dir/snap.json" 1 export - > "$dir/out"
grep -q '"нар": 1.0' "$dir/out"
grep -q '"сар": 1.0' "$dir/out"

# A snapshot of another language is refused with the engine's text.
printf 'alpha\t1\n' > "$dir/latin_words.tsv"
"$imetool" imlx-make --lang latin "$dir/latin_words.tsv" "$dir/latin.imlx" > /dev/null
if "$imetool" engine "$dir/latin.imlx" validate latin "$dir/snap.json" 2> "$dir/err"; then exit 1; fi
grep -qx 'imetool: engine validate: 用户模型快照校验失败: model language mismatch' "$dir/err"

# Failures: an engine that cannot open, a step the tool does not know, an
# unknown table, a model folder that is a file.
if "$imetool" engine "$dir/none.imlx" 2> "$dir/err"; then exit 1; fi
grep -q '^imetool: engine: ' "$dir/err"
if "$imetool" engine "$dir/mn_cyrl.imlx" fly 2> /dev/null; then exit 1; fi
if "$imetool" engine "$dir/mn_cyrl.imlx" load nothing "$dir/more_block.tsv" 2> /dev/null; then exit 1; fi
: > "$dir/file"
if "$imetool" engine "$dir/mn_cyrl.imlx" attach mn_cyrl "$dir/file/mn_cyrl_user.json" - 0 learn "сар" "" \
  save 2> "$dir/err" > /dev/null; then exit 1; fi
grep -q '^imetool: engine save: 用户模型保存失败: ' "$dir/err"
printf '{"v": 3}' > "$dir/bad_user.json"
if "$imetool" engine "$dir/mn_cyrl.imlx" attach mn_cyrl "$dir/bad_user.json" - 0 2> "$dir/err"; then exit 1; fi
grep -q 'engine attach: 用户模型挂载失败，原模型保持不变: ' "$dir/err"

# Traditional Mongolian opens the same way.
printf '\341\240\260\341\240\240\341\240\242\341\240\250\t4\n' > "$dir/mvf_words.tsv"
"$imetool" imlx-make --lang mvf "$dir/mvf_words.tsv" "$dir/mvf.imlx" > /dev/null
printf '\341\240\260\341\240\240\341\240\242\341\240\250\tsain\n' > "$dir/mvf_translit.tsv"
"$imetool" engine "$dir/mvf.imlx" attach mvf - - 0 learn "$(printf '\341\240\260\341\240\240\341\240\242\341\240\250')" "" \
  export - | grep -q '"n": 1.0'

"$imetool" version | grep -q '"version":"0.10.0"'
"$imetool" help | grep -q 'attach LANG MODEL'
echo ok
