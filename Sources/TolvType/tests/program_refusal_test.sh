#!/bin/sh
# Runs the program with an unknown argument and, as the input-method
# service, with no IBus daemon to serve: each fails with a non-zero status
# and says why on standard error, the unknown argument with the usage.
#   program_refusal_test.sh PROGRAM
set -eu
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# expect STATUS TEXT ARGUMENT...: the program exits with STATUS, prints
# nothing on standard output and TEXT on standard error.
expect() {
  status=$1
  text=$2
  shift 2
  got=0
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    QT_QPA_PLATFORM=offscreen IBUS_ADDRESS= "$program" "$@" \
    >"$home/out.txt" 2>"$home/err.txt" || got=$?
  if [ "$got" != "$status" ]; then
    echo "TolvType $*: exit status $got, expected $status" >&2
    exit 1
  fi
  if [ -s "$home/out.txt" ]; then
    echo "TolvType $*: printed on standard output" >&2
    exit 1
  fi
  if ! grep -qF -- "$text" "$home/err.txt"; then
    echo "TolvType $*: standard error lacks \"$text\":" >&2
    cat "$home/err.txt" >&2
    exit 1
  fi
}

expect 2 "TolvType: 未知参数 --bogus" --bogus
expect 2 "  --settings" --bogus
expect 2 "用法: TolvType" zh
expect 1 "[TolvType] IMKServer 创建失败(连接名 cn.sarvelun.inputmethod.TolvType_Connection)"
