#!/bin/sh
# The cache files of a generated traditional Mongolian folder (LINES lines
# of transliteration table): the first open builds the indexes and writes
# both caches; the next maps them, reads no transliteration text and answers
# every query byte for byte as before. Damaged or foreign caches are refused
# and rebuilt, the lexicon is never changed, and the caches come out the
# same with one and with four workers.
set -eu
imetool="$1"
lines="$2"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

fail() {
  echo "translit caches: $*" >&2
  exit 1
}

"$imetool" mvf-fixture --lines "$lines" "$dir/mvf" > /dev/null
lexicon="$dir/mvf/mvf.imlx"
table="$dir/mvf/mvf_translit.tsv"
core="$dir/mvf/mvf_core.aux"
translit="$dir/mvf/mvf_translit.aux"
lexicon_sum=$(sha256sum < "$lexicon")

# Codes of the table, whole and as two- and five-character prefixes.
queries=""
for code in $(awk -F '\t' 'NR % 9973 == 1 && NF >= 2 { print $2 }' "$table"); do
  short=$(printf '%s' "$code" | cut -c1-2)
  mid=$(printf '%s' "$code" | cut -c1-5)
  queries="$queries --translit $code --translit $short --translit $mid"
done

# open NAME [OPTIONS]: opens the folder, output in $dir/NAME, answers in $dir/NAME.answers.
open() {
  name="$1"
  shift
  # shellcheck disable=SC2086
  "$imetool" open "$@" $queries "$lexicon" > "$dir/$name" || fail "$name: the folder does not open"
  grep -E '^(bucket|exact|top) |^(prefix_idx|fvs_idx|phrase_head_idx|phrase_idx|abbrev_map|translit|translit_prefix):' \
    "$dir/$name" | sed 's/ (mapped)$//' > "$dir/$name.answers"
}

open cold
grep -qx "cache mvf_core.aux: none, built, written" "$dir/cold" || fail "cold: core cache not written"
grep -qx "cache mvf_translit.aux: none, built, written" "$dir/cold" || fail "cold: transliteration cache not written"
grep -Eq "^file mvf_translit.tsv: [0-9]+ lines taken, [0-9]+ skipped$" "$dir/cold" || fail "cold: table not read"
[ -s "$core" ] && [ -s "$translit" ] || fail "cold: cache files missing"

# Without the table: a warm open must not need it.
mv "$table" "$dir/table.tsv"
open warm
grep -qx "cache mvf_core.aux: installed (mapped)" "$dir/warm" || fail "warm: core cache not mapped"
grep -qx "cache mvf_translit.aux: installed (mapped)" "$dir/warm" || fail "warm: transliteration cache not mapped"
if grep -q "^file mvf_translit.tsv" "$dir/warm"; then fail "warm: the table was read"; fi
cmp -s "$dir/cold.answers" "$dir/warm.answers" || fail "warm: answers differ: $(diff "$dir/cold.answers" "$dir/warm.answers" | head -5)"
mv "$dir/table.tsv" "$table"
cp "$core" "$dir/core.good"
cp "$translit" "$dir/translit.good"

# damaged NAME REASON: both caches were refused for REASON, rebuilt and
# written again with the same bytes, and the answers are the same.
damaged() {
  open "$1"
  grep -qx "cache mvf_translit.aux: refused ($2), rebuilt, written" "$dir/$1" ||
    fail "$1: $(grep '^cache' "$dir/$1")"
  grep -Eq "^cache mvf_core.aux: refused \(.*\), rebuilt, written$" "$dir/$1" || fail "$1: core cache trusted"
  cmp -s "$dir/cold.answers" "$dir/$1.answers" || fail "$1: answers differ"
  cmp -s "$core" "$dir/core.good" && cmp -s "$translit" "$dir/translit.good" || fail "$1: rebuilt caches differ"
}

# A flipped byte in the header (the magic).
for file in "$core" "$translit"; do
  printf 'X' | dd of="$file" bs=1 seek=1 conv=notrunc 2> /dev/null
done
damaged flipped "wrong magic, version or reserved word"

# A truncated last section.
for file in "$core" "$translit"; do
  truncate -s -5 "$file"
done
damaged truncated "a section runs past the end of the file"

# The caches of another lexicon of the same language.
"$imetool" mvf-fixture --lines 20000 --seed 9 "$dir/other" > /dev/null
"$imetool" open "$dir/other/mvf.imlx" > /dev/null
cp "$dir/other/mvf_core.aux" "$core"
cp "$dir/other/mvf_translit.aux" "$translit"
damaged foreign "made for another lexicon (fingerprint differs)"

[ "$(sha256sum < "$lexicon")" = "$lexicon_sum" ] || fail "the lexicon changed"

# One and four workers build the same caches.
for workers in 1 4; do
  rm -f "$core" "$translit"
  "$imetool" open --workers "$workers" "$lexicon" > /dev/null
  cmp -s "$core" "$dir/core.good" || fail "core cache differs with $workers workers"
  cmp -s "$translit" "$dir/translit.good" || fail "transliteration cache differs with $workers workers"
done
echo ok
