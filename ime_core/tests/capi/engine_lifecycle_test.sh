#!/bin/sh
# Writes a generated "mvf" and "mn_cyrl" folder with imetool and runs the C
# program over them.
set -eu
imetool="$1"
program="$2"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

sain='ᠰᠠᠢᠨ'
nar='ᠨᠠᠷ'
mkdir "$dir/mvf" "$dir/mn_cyrl"
printf '%s\t5\n%s\t3\n' "$sain" "$nar" > "$dir/mvf/words.tsv"
"$imetool" imlx-make --lang mvf "$dir/mvf/words.tsv" "$dir/mvf/mvf.imlx" > /dev/null
printf '%s\tsain\n%s\tnar\n' "$sain" "$nar" > "$dir/mvf/mvf_translit.tsv"
printf '%s\tblock_word\n' "$nar" > "$dir/mvf/mvf_block.tsv"
printf 'ᠠ\tᠡ\t0.5\n' > "$dir/mvf/extra_keymap.tsv"

printf 'сар\t5\nсайн\t3\n' > "$dir/mn_cyrl/words.tsv"
"$imetool" imlx-make --lang mn_cyrl "$dir/mn_cyrl/words.tsv" "$dir/mn_cyrl/mn_cyrl.imlx" > /dev/null
printf 'муу\tblock_word\n' > "$dir/mn_cyrl/mn_cyrl_block.tsv"

"$program" "$dir"
