#!/bin/sh
# The built language folders: each opens (Chinese: its lexicon and tables
# only, since a Chinese engine needs the lexical prefix index, which is not
# built yet), holds common words of its language, and names its sources.
set -eu
imetool="$1"
TOLV_LANGDATA="$2"
export TOLV_LANGDATA
out=$(mktemp)
trap 'rm -f "$out"' EXIT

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
  "$imetool" open "$lang" > "$out" || fail "$lang does not open"
  grep -qx "language: $lang" "$out" || fail "$lang: wrong language code"
  words=$(sed -n 's/^words: //p' "$out")
  [ "$words" -ge "$min" ] || fail "$lang: $words words, expected at least $min"
  for file in "$@"; do
    grep -Eq "^file $file: [1-9][0-9]* lines taken, 0 skipped$" "$out" || fail "$lang: $file not taken whole"
  done
  grep -q '^version: ' "$TOLV_LANGDATA/$lang/SOURCES.txt" || fail "$lang: SOURCES.txt names no version"
  grep -q '^licence: ' "$TOLV_LANGDATA/$lang/SOURCES.txt" || fail "$lang: SOURCES.txt names no licence"
}

opens latin 120000
lookup latin the hello world because people house English Monday "don't"
"$imetool" lookup latin the > "$out" && grep -qx "the	id [0-9]*	weight 4096" "$out" || fail "latin: 'the' is not in the most common class"

opens mn_cyrl 500000 mn_cyrl_block.tsv mn_cyrl_suffix_table.tsv mn_cyrl_suffix_chain.tsv
lookup mn_cyrl монгол сайн хүн ном ус улс гэр ажил сургууль

opens bo 20000
lookup bo བོད ཡིན ཡོད དང ཀྱི བཀྲ ཤིས ལ
"$imetool" open bo | grep -qx 'word separator: "་"' || fail "bo: word separator is not the tsheg"

opens mvf 40
lookup mvf ᠠ ᠡ ᠢ ᠣ ᠤ ᠮ ᠨ ᠭ
grep -qx "ᠠ	a" "$TOLV_LANGDATA/mvf/mvf_translit.tsv" || fail "mvf: no Latin key for the letter a"

if "$imetool" open zh > /dev/null 2> "$out"; then fail "zh: the engine opened without a lexical prefix index"; fi
grep -q 'lexical prefix index' "$out" || fail "zh: unexpected failure: $(cat "$out")"
"$imetool" imlx-info "$TOLV_LANGDATA/zh/zh.imlx" > "$out"
grep -qx 'checksum: ok' "$out" || fail "zh: lexicon checksum: $(cat "$out")"
lookup zh 的 了 我们 中国 你好 谢谢 电脑 北京
grep -qx "中国	zhong'guo" "$TOLV_LANGDATA/zh/zh_translit.tsv" || fail "zh: no reading zhong'guo for 中国"
grep -q "^了	le	" "$TOLV_LANGDATA/zh/zh_reading.tsv" || fail "zh: no weighted reading le for 了"
grep -qx "头发	頭髮" "$TOLV_LANGDATA/zh/zh_s2t.tsv" || fail "zh: no traditional form of 头发"
echo ok
