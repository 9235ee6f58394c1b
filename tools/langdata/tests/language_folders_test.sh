#!/bin/sh
# The built language folders: each opens with the cache files the build
# wrote, holds common words of its language and names its sources; Chinese
# readings walk through the lexical prefix index, built from the table and
# mapped from the cache alike. Nothing here depends on whether an earlier
# "imetool open" rewrote a folder's caches.
set -eu
imetool="$1"
TOLV_LANGDATA="$2"
export TOLV_LANGDATA
out=$(mktemp)
zh=$(mktemp -d)
trap 'rm -rf "$out" "$zh"' EXIT

fail() {
  echo "language folders: $*" >&2
  exit 1
}

# lookup LANG WORD...: every word is in the language's lexicon.
lookup() {
  "$imetool" lookup "$@" > "$out" || { cat "$out" >&2; fail "$1: a common word is missing"; }
}

# opens LANG MIN_WORDS FILE...: the engine opens the folder, with at least
# MIN_WORDS words, and takes every line of each table file named.
opens() {
  lang="$1"
  min="$2"
  shift 2
  "$imetool" open --no-cache-write "$lang" > "$out" || fail "$lang does not open"
  grep -qx "language: $lang" "$out" || fail "$lang: wrong language code"
  grep -q "^cache ${lang}_core.aux: installed" "$out" || fail "$lang: no core cache from the build"
  words=$(sed -n 's/^words: //p' "$out")
  [ "$words" -ge "$min" ] || fail "$lang: $words words, expected at least $min"
  for file in "$@"; do
    grep -Eq "^file $file: [1-9][0-9]* lines taken, 0 skipped$" "$out" || fail "$lang: $file not taken whole"
  done
  grep -q '^version: ' "$TOLV_LANGDATA/$lang/SOURCES.txt" || fail "$lang: SOURCES.txt names no version"
  grep -q '^licence: ' "$TOLV_LANGDATA/$lang/SOURCES.txt" || fail "$lang: SOURCES.txt names no licence"
}

# weight LANG WORD: the word's weight in the lexicon.
weight() {
  "$imetool" lookup "$1" "$2" > "$out" || fail "$1: $2 is missing"
  sed -n 's/^.*	weight //p' "$out"
}

# weighs_more LANG COMMON RARE: the corpus counts make the common word weigh more.
weighs_more() {
  [ "$(weight "$1" "$2")" -gt "$(weight "$1" "$3")" ] || fail "$1: $2 does not weigh more than $3"
}

opens latin 120000 latin_keymap.tsv
lookup latin the hello world because people house English Monday "don't"
weighs_more latin the then
weighs_more latin people peoples
grep -q '^package: fortunes$' "$TOLV_LANGDATA/latin/SOURCES.txt" || fail "latin: the corpus is not recorded"

opens mn_cyrl 500000 mn_cyrl_keymap.tsv mn_cyrl_block.tsv
# mapped LANG: the suffix table and its chains come from the core cache the
# build wrote, with every line of their files, and are not parsed again.
mapped() {
  ! grep -Eq "^file $1_suffix_(table|chain).tsv: " "$out" || fail "$1: the suffix tables were parsed from text"
  entries=$(grep -vc '^#' "$TOLV_LANGDATA/$1/$1_suffix_table.tsv")
  grep -Eq "^suffix_entries: $entries \(total [1-9][0-9]*\)$" "$out" || fail "$1: not every suffix is mapped"
  chains=$(grep -vc '^#' "$TOLV_LANGDATA/$1/$1_suffix_chain.tsv")
  grep -Eq "^suffix_chains: [1-9][0-9]* suffixes, $chains entries$" "$out" || fail "$1: not every chain is mapped"
}
mapped mn_cyrl
lookup mn_cyrl монгол сайн хүн ном ус улс гэр ажил сургууль
weighs_more mn_cyrl хүн хүндэтгэл


opens bo 70000 bo_keymap.tsv
lookup bo བོད ཡིན ཡོད དང ཀྱི བཀྲ ཤིས ལ བཀྲ་ཤིས ཁྱེད་རང སློབ་གྲྭ
"$imetool" open bo | grep -qx 'word separator: "་"' || fail "bo: word separator is not the tsheg"

opens ug 80000 ug_keymap.tsv
lookup ug كىتاب مەكتەپ ئۇيغۇر سالام يول كۈن ياخشى ئادەم
weighs_more ug بىر بىرلىك
"$imetool" lookup ug الكتاب > /dev/null 2>&1 && fail "ug: an Arabic word is in the lexicon"

opens kk_arab 250000 kk_arab_keymap.tsv
lookup kk_arab قازاق كىتاپ مەكتەپ ادام جول ٴبىلىم ٴبىر ٴۇي سالەم
weighs_more kk_arab ٴبىر ٴبىرىنشى

opens mvf 40
lookup mvf ᠠ ᠡ ᠢ ᠣ ᠤ ᠮ ᠨ ᠭ
# The letters under the engine's own romanisation: o for ᠣ (and ᠥ), not the table's key w.
for row in "ᠠ	a" "ᠣ	o" "ᠥ	o" "ᠤ	u" "ᠩ	ng"; do
  grep -qx "$row" "$TOLV_LANGDATA/mvf/mvf_translit.tsv" || fail "mvf: no row \"$row\""
done
grep -qx "ᠣ	w" "$TOLV_LANGDATA/mvf/mvf_translit.tsv" && fail "mvf: ᠣ is under the table's key w"

opens zh 300000
grep -q "^cache zh_translit.aux: installed" "$out" || fail "zh: no transliteration cache from the build"
grep -q "^cache zh_lattice.aux: installed" "$out" || fail "zh: no Chinese tables cache from the build"
! grep -q "^file zh_reading.tsv: " "$out" || fail "zh: the readings are parsed although their cache fits"
grep -Eq '^lexical prefix index: [0-9]{6,} nodes, ' "$out" || fail "zh: no lexical prefix index: $(grep '^lexical' "$out")"
# walks FILE: the reading walks of a copy of the folder, built or cached.
walks() {
  "$imetool" open --reading "zhong'guo" --reading "ni'hao" --reading "bei'jing" "$zh/zh.imlx" > "$out" ||
    fail "zh: the copy does not open"
  grep '^  ' "$out" > "$1"
}
cp "$TOLV_LANGDATA/zh/zh.imlx" "$TOLV_LANGDATA/zh/"*.tsv "$zh/"
walks "$zh/built"
grep -q "^cache zh_translit.aux: none, built, written" "$out" || fail "zh: no transliteration cache written"
grep -q "^cache zh_lattice.aux: none, built, written" "$out" || fail "zh: no Chinese tables cache written"
for file in zh_translit.tsv zh_reading.tsv zh_s2t.tsv; do
  grep -Eq "^file $file: [1-9][0-9]* lines taken, 0 skipped$" "$out" || fail "zh: $file not taken whole"
done
grep -Eq '^  guo \(sid [0-9]+\): node [0-9]+, .* exact [0-9]+ words .*:中国( |$)' "$zh/built" || fail "zh: zhong'guo does not reach 中国"
grep -Eq '^  hao \(sid [0-9]+\): node [0-9]+, .* exact [0-9]+ words .*:你好( |$)' "$zh/built" || fail "zh: ni'hao does not reach 你好"
grep -Eq '^  jing \(sid [0-9]+\): node [0-9]+, .* exact [0-9]+ words .*:北京( |$)' "$zh/built" || fail "zh: bei'jing does not reach 北京"
walks "$zh/mapped"
grep -q "^cache zh_translit.aux: installed (mapped)" "$out" || fail "zh: the transliteration cache is not used"
grep -q "^cache zh_lattice.aux: installed (mapped)" "$out" || fail "zh: the Chinese tables cache is not used"
cmp -s "$zh/built" "$zh/mapped" || fail "zh: the cached index walks differently"
"$imetool" imlx-info "$TOLV_LANGDATA/zh/zh.imlx" > "$out"
grep -qx 'checksum: ok' "$out" || fail "zh: lexicon checksum: $(cat "$out")"
lookup zh 的 了 我们 中国 你好 谢谢 电脑 北京
grep -qx "中国	zhong'guo" "$TOLV_LANGDATA/zh/zh_translit.tsv" || fail "zh: no reading zhong'guo for 中国"
grep -q "^了	le	" "$TOLV_LANGDATA/zh/zh_reading.tsv" || fail "zh: no weighted reading le for 了"
grep -qx "头发	頭髮" "$TOLV_LANGDATA/zh/zh_s2t.tsv" || fail "zh: no traditional form of 头发"
echo ok
