#!/bin/sh
# The engine's command-line modes in a fresh home, on the packs the bundle
# ships, read in place: the version line, the query usage and queries of
# every shipped language, the check of the packs, and probe verification;
# the home holds no pack afterwards.
#   engine_tools_test.sh PROGRAM
set -eu
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

run() {
  status=0
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data "$program" "$@" >"$home/out.txt" 2>&1 || status=$?
}
fail() {
  echo "TolvType $1" >&2
  cat "$home/out.txt" >&2
  exit 1
}
# expect STATUS TEXT ARGUMENT...: the exit status and a line of the output.
expect() {
  wanted=$1
  text=$2
  shift 2
  run "$@"
  [ "$status" = "$wanted" ] || fail "$*: exit status $status, expected $wanted"
  grep -qxF -- "$text" "$home/out.txt" || fail "$*: no line \"$text\""
}

run --version
grep -qE '^TolvType [0-9.]+\(构建 [0-9]+\) / 引擎 ime_core [0-9.]+ / 更新只校验不安装$' "$home/out.txt" ||
  fail "--version: unexpected line"

usage="用法: TolvType --query <mvf|mn_cyrl|bo|ug|kk_arab|zh> [前缀]"
expect 1 "$usage" --query
expect 1 "$usage" --query xx
expect 1 "$usage" --query Zh

# Every shipped pack is whole where it lies.
expect 0 "随包语种:mvf, mn_cyrl, bo, ug, kk_arab, zh" --install-packs
[ "$(grep -c '^  ✓ [a-z_]*  版本 0\.1\.0  [0-9]* 个文件$' "$home/out.txt")" = 6 ] || fail "--install-packs: not six whole packs"

# An upper-case Cyrillic prefix is looked up lower-cased; code points as U+XXXX.
expect 0 "  1. сайн   0.000005   [U+0441 U+0430 U+0439 U+043D]" --query mn_cyrl Сай
grep -q '^语种 mn_cyrl / 前缀 Сай / 候选 9 条 / 总耗时 [0-9]* ms (其中装载 [0-9]* ms 缓存 core=命中 translit=命中)$' \
  "$home/out.txt" || fail "--query mn_cyrl: unexpected summary"
# The query wins over a later option in the order of the modes.
expect 0 "  1. 中国人   0.028338   [U+4E2D U+56FD U+4EBA]" --doctor --query zh zhongguoren
# Chinese keys go through the Chinese analysis, not the completion of the
# other languages; an apostrophe splits syllables.
expect 0 "  1. 你好   1.000000   [U+4F60 U+597D]" --query zh nihao
grep -q '^语种 zh / 前缀 nihao / 候选 9 条 / 总耗时 [0-9]* ms (其中装载 [0-9]* ms 缓存 core=命中 translit=命中)$' \
  "$home/out.txt" || fail "--query zh nihao: unexpected summary"
expect 0 "  1. 你好   1.000000   [U+4F60 U+597D]" --query zh "ni'hao"
# Without keys the shipped pack predicts the words that begin a text.
expect 0 "  1. 的   0.016734   [U+7684]" --query zh
grep -q '^语种 zh / 前缀 (空,走联想) / 候选 9 条 / 总耗时 [0-9]* ms (其中装载 [0-9]* ms 缓存 core=命中 translit=命中)$' \
  "$home/out.txt" || fail "--query zh: unexpected summary"
# No candidate: the summary line alone, and a failure.
run --query zh NIHAO
[ "$status" = 1 ] || fail "--query zh NIHAO: exit status $status, expected 1"
grep -q '^语种 zh / 前缀 NIHAO / 候选 0 条 / 总耗时 [0-9]* ms' "$home/out.txt" || fail "--query zh NIHAO: no summary"
! grep -q '^  [0-9]*\. ' "$home/out.txt" || fail "--query zh NIHAO: candidates listed"
expect 0 "  1. ཀ   0.000076   [U+0F40]" --query bo ཀ
expect 0 "  1. ᠠ   0.006667   [U+1820]" --query mvf a
expect 0 "  1. كىتاب   0.000031   [U+0643 U+0649 U+062A U+0627 U+0628]" --query ug كىت
expect 0 "  1. كىتاپ   0.000010   [U+0643 U+0649 U+062A U+0627 U+067E]" --query kk_arab كىت

expect 1 "✗ 找不到金样文件;用 TOLV_PROBES 指定,或作为第一个参数传入" --probe-verify "$home/none.jsonl"
# Every probe of the shipped suite passes on the shipped packs.
expect 0 "探针比对:211 通过 / 0 失败 / 0 跳过(无词库)" --probe-verify --default
[ ! -e "$home/data/TolvType/packs/zh" ] || fail "the home holds a pack: $(ls "$home/data/TolvType/packs")"

# A language whose pack is gone, in a copy of the bundle, is skipped, and
# skips fail the gate.
bundle=$(dirname "$(dirname "$(dirname "$program")")")
cp -al "$bundle" "$home/TolvType.app" 2>/dev/null || cp -a "$bundle" "$home/TolvType.app"
rm -rf "$home/TolvType.app/Contents/Resources/packs/ug"
TOLV_BUNDLE="$home/TolvType.app"
export TOLV_BUNDLE
expect 1 "  △ 没有词库而跳过的语种:ug —— 用 TolvType --install-packs 核对随包词库" --probe-verify --default
grep -qx '探针比对:180 通过 / 0 失败 / 31 跳过(无词库)' "$home/out.txt" || fail "--probe-verify: unexpected verdict"
expect 1 "✗ ug 没有词库:$home/TolvType.app/Contents/Resources/packs/ug" --query ug كىت
