#!/bin/sh
# imetool open on generated language folders: every language opens, prints
# its tables, indexes and caches, and counts bad table lines; Chinese lists its
# lexical prefix index and walks readings through it.
set -eu
imetool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

for lang in bo mvf mn_cyrl ug kk_arab latin; do
  printf 'alpha\t5\nbeta\t3\nalps\t2\n' > "$dir/words.tsv"
  "$imetool" imlx-make --version 3 --lang "$lang" "$dir/words.tsv" "$dir/$lang.imlx" > /dev/null
  printf 'alpha beta\tblock_word\nbad line\n' > "$dir/${lang}_block.tsv"
  printf 'alpha\t+7\nnot a word\t1\n' > "$dir/${lang}_num_bigram.tsv"
  printf 'alpha\talf\nbeta\tbet\n' > "$dir/${lang}_translit.tsv"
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

"$imetool" open "$dir/bo.imlx" | grep -qx "cache bo_core.aux: installed (mapped)"
"$imetool" open "$dir/mvf.imlx" > "$dir/out"
grep -qx "cache mvf_translit.aux: installed (mapped)" "$dir/out"
grep -qx "translit: 2 entries, 6 code bytes (mapped)" "$dir/out"

printf '中\t9\n中国\t8\n种\t3\n国\t5\n' > "$dir/zh_words.tsv"
"$imetool" imlx-make --version 3 --lang zh "$dir/zh_words.tsv" "$dir/zh.imlx" > /dev/null
if "$imetool" open "$dir/zh.imlx" 2> "$dir/err"; then exit 1; fi
grep -q "explicit transliteration source is missing or unreadable: $dir/zh_translit.tsv" "$dir/err"
printf "中\tzhong\n中国\tzhong'guo\n种\tzhong\n国\tguo\nnot a word\tguo\n" > "$dir/zh_translit.tsv"
"$imetool" open --reading "zhong'guo" "$dir/zh.imlx" > "$dir/out"
grep -qx "file zh_translit.tsv: 4 lines taken, 1 skipped" "$dir/out"
grep -qx "translit: 4 entries, 22 code bytes" "$dir/out"
grep -qx "lexical prefix index: 5 nodes, 3 edges, 2 labels, 414 syllables, 2 label syllables" "$dir/out"
grep -q "^  zhong (sid [0-9]*): node 2, continuing \[3, 4), .*exact 2 words 0:中 3:种$" "$dir/out"
grep -q "^  guo (sid [0-9]*): node 3, continuing \[4, 4), .*exact 1 words 1:中国$" "$dir/out"
"$imetool" open --reading "zhong'guo" "$dir/zh.imlx" > "$dir/warm"
grep -qx "lexical prefix index: 5 nodes, 3 edges, 2 labels, 414 syllables, 2 label syllables (mapped)" "$dir/warm"
[ "$(grep '^  ' "$dir/out")" = "$(grep '^  ' "$dir/warm")" ]
if "$imetool" open --reading "zhong'x" "$dir/zh.imlx" > /dev/null 2>&1; then exit 1; fi

if "$imetool" open "$dir/none.imlx" 2> /dev/null; then exit 1; fi
echo ok
