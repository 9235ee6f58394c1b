#!/bin/sh
# imetool complete, predict and correct on the built language folders: each
# answers with JSON rows, and the rows of a typed prefix begin with it.
set -eu
imetool="$1"
TOLV_LANGDATA="$2"
export TOLV_LANGDATA

fail() {
  echo "query commands: $*" >&2
  exit 1
}

# rows LANG COMMAND ARGS...: prints the command's JSON, which holds rows.
rows() {
  lang="$1"
  shift
  out=$("$imetool" "$@") || fail "$lang: $* failed"
  case "$out" in
    '[{"w":'*'}]') ;;
    *) fail "$lang: $* printed $out" ;;
  esac
}

# leads LANG TYPED: the first row of completing TYPED begins with it.
leads() {
  rows "$1" complete "$1" "$2"
  case "$out" in
    "[{\"w\":\"$2"*) ;;
    *) fail "$1: completing $2 printed $out" ;;
  esac
}

# offers LANG TYPED WORD: completing TYPED offers WORD on the first page.
offers() {
  rows "$1" complete "$1" "$2"
  case "$out" in
    *"{\"w\":\"$3\","*) ;;
    *) fail "$1: completing $2 does not offer $3: $out" ;;
  esac
}

# never LANG COMMAND TYPED WORD: the command's rows for TYPED lack WORD.
never() {
  out=$("$imetool" "$2" "$1" "$3") || fail "$1: $2 $3 failed"
  case "$out" in
    *"{\"w\":\"$4\","*) fail "$1: $2 $3 offers $4: $out" ;;
  esac
}

# corrects LANG TYPED WORD: the first rows of correcting TYPED hold WORD.
corrects() {
  rows "$1" correct "$1" "$2"
  case "$out" in
    *"{\"w\":\"$3\","*) ;;
    *) fail "$1: correcting $2 does not offer $3: $out" ;;
  esac
}

leads latin hel
leads latin inter
offers latin Hel hello
corrects latin hwllo hello
corrects latin seperate separate
rows latin correct latin recieve
rows latin predict latin --context "the"
leads mn_cyrl сай
leads mn_cyrl монгол
offers mn_cyrl Улаанб Улаанбаатар
offers mn_cyrl улаанб Улаанбаатар
rows mn_cyrl correct mn_cyrl Улаанбаатар
case "$out" in '[{"w":"Улаанбаатар",'*) ;; *) fail "mn_cyrl: a name typed exactly is corrected: $out" ;; esac
offers mn_cyrl байна байна
# Everyday inflected forms are words of their own, offered before they are typed out.
offers mn_cyrl байн байна
offers mn_cyrl гэс гэсэн
offers mn_cyrl бол болно
offers mn_cyrl сайнаар сайнаар
never mn_cyrl complete хаалгаа хаалгааа
# A word the dictionary marks as never to suggest stays out of every answer.
hidden=$(grep -m1 -v '^#' "$TOLV_LANGDATA/mn_cyrl/mn_cyrl_block.tsv" | cut -f1)
[ -n "$hidden" ] || fail "mn_cyrl: the block list is empty"
never mn_cyrl complete "$hidden" "$hidden"
"$imetool" lookup mn_cyrl "#" > /dev/null 2>&1 && fail "mn_cyrl: a comment line became a word"
rows mn_cyrl correct mn_cyrl монгл
rows mn_cyrl predict mn_cyrl --context "сайн"
leads bo བོ
offers bo བཀྲ བཀྲ་ཤིས
offers bo སློབ་ སློབ་གྲྭ
rows bo correct bo ཀམས
leads ug كىت
offers ug كىت كىتاب
offers ug مەك مەكتەپ
# An inflected form the word list lacks and the text writes (of the
# distribution), taken from the corpus.
offers ug تەقسىماتن تەقسىماتنىڭ
rows ug correct ug كىتب
rows ug predict ug --context "كىتاب"
leads kk_arab قاز
offers kk_arab كىت كىتاپ
offers kk_arab ٴبىل ٴبىلىم
# The hamza key types ء; the engine reads it as the front-vowel mark.
offers kk_arab ءبىل ٴبىلىم
corrects kk_arab قازق قازاق
# A form of stacked suffixes the lists lack and the text writes
# (үлестірімінің), taken from the corpus.
offers kk_arab ۇلەستىرىمى ۇلەستىرىمىنىڭ
rows kk_arab predict kk_arab --context "قازاق"
rows mvf complete mvf o
rows mvf predict mvf --context "ᠠ"
echo ok
