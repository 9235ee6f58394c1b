#!/bin/sh
# imetool open on generated language folders: every language but Chinese
# opens, prints its tables and indexes, and counts bad table lines.
set -eu
imetool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

for lang in bo mvf mn_cyrl ug kk_arab latin; do
  printf 'alpha\t5\nbeta\t3\nalps\t2\n' > "$dir/words.tsv"
  "$imetool" imlx-make --version 3 --lang "$lang" "$dir/words.tsv" "$dir/$lang.imlx" > /dev/null
  printf 'alpha beta\tblock_word\nbad line\n' > "$dir/${lang}_block.tsv"
  printf 'alpha\t+7\nnot a word\t1\n' > "$dir/${lang}_num_bigram.tsv"
  "$imetool" open "$dir/$lang.imlx" > "$dir/out"
  grep -qx "language: $lang" "$dir/out"
  grep -qx "words: 3" "$dir/out"
  grep -qx "file ${lang}_block.tsv: 1 lines taken, 1 skipped" "$dir/out"
  grep -qx "file ${lang}_keymap.tsv: not read" "$dir/out"
  grep -qx "num_bigram: 1 (total 7)" "$dir/out"
  grep -qx "prefix_idx: 9 keys" "$dir/out"
  grep -qx "predict_fb: 3" "$dir/out"
done
grep -qx 'word separator: " "' "$dir/out"
"$imetool" open "$dir/bo.imlx" | grep -qx 'word separator: "་"'

"$imetool" imlx-make --version 3 --lang zh "$dir/words.tsv" "$dir/zh.imlx" > /dev/null
if "$imetool" open "$dir/zh.imlx" 2> "$dir/err"; then exit 1; fi
grep -q 'lexical prefix index' "$dir/err"
if "$imetool" open "$dir/none.imlx" 2> /dev/null; then exit 1; fi
echo ok
