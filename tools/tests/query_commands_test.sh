#!/bin/sh
# imetool complete, predict and correct on generated folders of every
# non-Chinese language: the rows come as the C interface's JSON, and each
# language's fuzzy path finds a word typed with one confusion of its script.
set -eu
imetool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

fail() {
  echo "query commands: $*" >&2
  exit 1
}

# folder LANG WORD<TAB>COUNT...: a generated folder with those words.
folder() {
  lang="$1"
  shift
  mkdir -p "$dir/$lang"
  : > "$dir/$lang/words.tsv"
  for line in "$@"; do printf '%s\n' "$line" >> "$dir/$lang/words.tsv"; done
  "$imetool" imlx-make --version 3 --lang "$lang" "$dir/$lang/words.tsv" "$dir/$lang/$lang.imlx" > /dev/null
}

# expect LANG COMMAND ARGS... -- JSON: the command prints exactly JSON.
expect() {
  lang="$1"
  shift
  out=$("$imetool" "$@") || fail "$lang: $* failed"
  [ "$out" = "$expected" ] || fail "$lang: $* printed $out, not $expected"
}

# finds LANG TYPED WORD: completing TYPED offers WORD.
finds() {
  out=$("$imetool" complete "$dir/$1/$1.imlx" "$2") || fail "$1: complete $2 failed"
  case "$out" in
    *"\"w\":\"$3\""*) ;;
    *) fail "$1: complete $2 printed $out, without $3" ;;
  esac
}

tab=$(printf '\t')

folder latin "hello${tab}50" "help${tab}30" "world${tab}20"
latin="$dir/latin/latin.imlx"
expected='[{"w":"hello","s":0.080000000000},{"w":"help","s":0.048000000000}]'
expect latin complete "$latin" hel
expected='[{"w":"hello","s":0.080000000000}]'
expect latin complete "$latin" hel --count 1
expected='[{"w":"hello","s":0.000000000500},{"w":"help","s":0.000000000300}]'
expect latin predict "$latin" --context "hello world"
expected='[]'
expect latin predict "$latin"
expected='[{"w":"help","s":1.000000000000}]'
expect latin correct "$latin" help --count 1
out=$("$imetool" correct "$latin" helo)
case "$out" in '[{"w":"hello",'*) ;; *) fail "latin: correct helo printed $out" ;; esac
finds latin hlelo hello

folder mn_cyrl "өдөр${tab}50" "сайн${tab}30"
finds mn_cyrl "өдор" "өдөр"
finds mn_cyrl "САЙ" "сайн"

folder kk_arab "ساعات${tab}50" "بالا${tab}30"
finds kk_arab "ساغات" "ساعات"

folder ug "مەكتەپ${tab}50" "بالا${tab}30"
finds ug "مېكتەپ" "مەكتەپ"

folder bo "ཁམས${tab}50" "བོད${tab}30"
finds bo "ཀམས" "ཁམས"

folder mvf "ᠣᠯᠠ${tab}50" "ᠭᠠᠷ${tab}30"
printf 'ᠣᠯᠠ\tola\nᠭᠠᠷ\tgar\n' > "$dir/mvf/mvf_translit.tsv"
finds mvf "ᠤᠯᠠ" "ᠣᠯᠠ"
finds mvf "ola" "ᠣᠯᠠ"

for lang in latin mn_cyrl kk_arab ug bo mvf; do
  "$imetool" predict "$dir/$lang/$lang.imlx" --context "x" > "$dir/out" || fail "$lang: predict failed"
  grep -q '^\[.*\]$' "$dir/out" || fail "$lang: predict printed no JSON array"
done

if "$imetool" complete "$latin" 2> /dev/null; then fail "complete without a query succeeded"; fi
if "$imetool" predict "$latin" --count x 2> /dev/null; then fail "a bad count was taken"; fi
echo ok
