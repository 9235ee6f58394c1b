#!/bin/sh
# Writes a generated "mvf" and "mn_cyrl" folder with imetool and runs the C
# query program over them.
set -eu
imetool="$1"
program="$2"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

mkdir "$dir/mvf" "$dir/mn_cyrl"
# A written suffix (U+202F YA I) among the words, counted 7.
printf 'ᠰᠠᠢᠨ\t5\n\342\200\257ᠶᠢ\t7\n' > "$dir/mvf/words.tsv"
"$imetool" imlx-make --lang mvf "$dir/mvf/words.tsv" "$dir/mvf/mvf.imlx" > /dev/null
printf 'ᠰᠠᠢᠨ\tsain\n' > "$dir/mvf/mvf_translit.tsv"

printf 'сар\t5\nсайн\t3\nсайхан\t2\n' > "$dir/mn_cyrl/words.tsv"
"$imetool" imlx-make --lang mn_cyrl "$dir/mn_cyrl/words.tsv" "$dir/mn_cyrl/mn_cyrl.imlx" > /dev/null

"$program" "$dir"
