#!/bin/sh
# imetool model-scores and fuzzy-prefixes on a generated folder: the words
# after a number, the successors of a stem, and a query's alternatives.
set -eu
imetool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

printf 'alpha\t5\nbeta\t3\n' > "$dir/words.tsv"
"$imetool" imlx-make --version 3 --lang latin "$dir/words.tsv" "$dir/latin.imlx" > /dev/null
printf 'alpha\t3\nbeta\t1\n' > "$dir/latin_num_bigram.tsv"
printf 's\t-\tback\t-\t1\n' > "$dir/latin_suffix_table.tsv"
printf 'gamma\tbeta\t2\n' > "$dir/latin_stem_bigram.tsv"

"$imetool" model-scores "$dir/latin.imlx" 12 > "$dir/out"
[ "$(cat "$dir/out")" = "$(printf '2 scores\n0.30000000000000004\talpha\n0.1\tbeta')" ]
"$imetool" model-scores --top 1 "$dir/latin.imlx" 12 > "$dir/out"
[ "$(cat "$dir/out")" = "$(printf '2 scores\n0.30000000000000004\talpha')" ]
"$imetool" model-scores "$dir/latin.imlx" alpha gammas > "$dir/out"
[ "$(cat "$dir/out")" = "$(printf '1 scores\n0.09600000000000002\tbeta')" ]
"$imetool" model-scores --base "$dir/latin.imlx" 12 | grep -qx "0 base scores"
"$imetool" model-scores --recall 0 "$dir/latin.imlx" 12 | grep -qx "0 scores"

"$imetool" fuzzy-prefixes "$dir/latin.imlx" ab > "$dir/out"
[ "$(cat "$dir/out")" = "$(printf '2 prefixes\n0.35\taab\n0.35\tabb')" ]
"$imetool" fuzzy-prefixes --recall 0 "$dir/latin.imlx" ab | grep -qx "0 prefixes"
"$imetool" fuzzy-prefixes --wide "$dir/latin.imlx" abc | grep -qx "8 prefixes"

if "$imetool" fuzzy-prefixes "$dir/latin.imlx" 2> /dev/null; then exit 1; fi
if "$imetool" model-scores --top x "$dir/latin.imlx" 2> /dev/null; then exit 1; fi
if "$imetool" model-scores "$dir/none.imlx" 2> /dev/null; then exit 1; fi
echo ok
