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

leads latin hel
leads latin inter
rows latin correct latin recieve
rows latin predict latin --context "the"
leads mn_cyrl сай
leads mn_cyrl монгол
rows mn_cyrl correct mn_cyrl монгл
rows mn_cyrl predict mn_cyrl --context "сайн"
leads bo བོ
rows bo correct bo ཀམས
rows mvf complete mvf w
rows mvf predict mvf --context "ᠠ"
echo ok
