#!/bin/sh
# The program's own modes in a fresh home: the usage when asked for it, the
# self-check reading a damaged phrase file without moving it and speaking of
# this desktop, the mode that wins choosing the application when an
# installer option stands beside a render mode, and modes that end quietly.
#   program_modes_test.sh PROGRAM
set -eu
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

run() {
  status=0
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    QT_QPA_PLATFORM=offscreen IBUS_ADDRESS= "$program" "$@" >"$home/out.txt" 2>"$home/err.txt" || status=$?
}
fail() {
  echo "TolvType $1" >&2
  cat "$home/out.txt" "$home/err.txt" >&2
  exit 1
}

for option in --help -h; do
  run "$option"
  [ "$status" = 0 ] || fail "$option: exit status $status, expected 0"
  grep -qx '用法: TolvType \[选项\]' "$home/out.txt" || fail "$option: no usage on standard output"
  grep -qx '  --doctor' "$home/out.txt" || fail "$option: the usage lacks the modes"
  [ ! -s "$home/err.txt" ] || fail "$option: printed on standard error"
done

# A damaged phrase file beside one put aside earlier: the self-check reports
# it and leaves both as they are.
phrases=$home/data/TolvType/user_phrases.json
mkdir -p "$home/data/TolvType"
printf 'not json' >"$phrases"
printf 'earlier damage' >"$phrases.corrupt"
run --doctor
grep -qxF "个性短语: △ 文件无法读取:$phrases" "$home/out.txt" || fail "--doctor: the damaged phrase file is not reported"
[ "$(cat "$phrases")" = 'not json' ] || fail "--doctor: the phrase file changed"
[ "$(cat "$phrases.corrupt")" = 'earlier damage' ] || fail "--doctor: the earlier copy changed"
[ ! -e "$phrases.corrupt.2" ] || fail "--doctor: the phrase file was moved aside"
for foreign in TIS Carbon Sparkle screencapture 系统设置 'Input Methods 目录' MDM; do
  ! grep -qF -- "$foreign" "$home/out.txt" || fail "--doctor: speaks of \"$foreign\""
done
grep -qF '以上 IBus 状态不代替真实菜单验证' "$home/out.txt" || fail "--doctor: no IBus state"
grep -qF '全局热键: X 服务器按键抓取' "$home/out.txt" || fail "--doctor: no word of the key grabs"
grep -qF '自更新: 只下载并校验签名,不自动安装' "$home/out.txt" || fail "--doctor: no word of the updater"
run --version
grep -qE '^TolvType .* / 更新只校验不安装$' "$home/out.txt" || fail "--version: unexpected line"

# An installer or settings option beside a render mode: the render mode
# decides, with the widgets it draws; here it refuses the option as a
# language code instead of aborting.
for option in --install --settings; do
  run --render-panel "$home/render" "$option"
  [ "$status" = 1 ] || fail "--render-panel DIR $option: exit status $status, expected 1"
  grep -qx '✗ 没有可识别的语种码' "$home/out.txt" || fail "--render-panel DIR $option: no refusal"
  ! grep -qF QApplication "$home/err.txt" || fail "--render-panel DIR $option: no widget application"
done

# A mode's end once started a worker thread that could outlive the
# application object (or run without one) and warn on the user's terminal,
# now and then: each of these ends 50 times without a word on standard error
# from Qt.
round=0
while [ "$round" -lt 50 ]; do
  round=$((round + 1))
  run --version
  ! grep -qF QEventLoop "$home/err.txt" || fail "--version (run $round): a warning at its end"
  for option in --install --settings; do
    run --render-panel "$home/render" "$option"
    ! grep -qF QEventLoop "$home/err.txt" || fail "--render-panel DIR $option (run $round): a warning at its end"
  done
done
