#!/bin/sh
# Learning from the candidates chosen in GTK windows on a virtual X display,
# through an IBus daemon of its own and GTK's IBus module: a word chosen
# below the first row comes first the next time its keys are typed, in a
# field of its own, after a word and after the program started again; in
# the other languages, words typed and ended by a space are learned into the
# language's model file, and a word chosen below the first row comes first
# the next time.
#   gtk_learning_test.sh PROGRAM COMPONENT_TOOL TEST_APPLICATION SESSION_HELPER WINDOWS_SCRIPT
set -u
windows="$5"
. "$(dirname "$0")/tolvtype_on_ibus.sh"
export TOLV_IBUS_ENGINE="$engine"
printf '[General]\ninput.language="zh"\n' >"$settings"

start_display
start_daemon
start_engine "$program"
engine_process=$!
await_windows "$windows" 1 "你好" nihao +space

# Five words chosen below the first row (by the digit of their row), each
# in a fresh field of an application of its own; then each comes first in
# a fresh field.
picks="shiyan:3:试验 yuyan:3:寓言 lianxi:2:练习 shijian:2:事件 xuexi:2:学系"
for pick in $picks; do
  keys=${pick%%:*}
  row=${pick#*:}
  expect_windows "$windows" 1 "${row#*:}" "$keys" "${row%%:*}"
done
for pick in $picks; do
  expect_windows "$windows" 1 "${pick##*:}" "${pick%%:*}" +space
done
# A word chosen in a field that closes before its report of the commit
# reaches the program (the field's reports held back, as a busy desktop
# passes them on late) is learned all the same, once.
start_proxy
printf 'up SetSurroundingText 3 alone\n' >"$rules"
IBUS_ADDRESS="$proxy_address" expect_windows "$windows" 1 "世纪" shiji 3
rm -f "$rules"
expect_windows "$windows" 1 "世纪" shiji +space

# After the word it follows, the word chosen there comes first again, and
# in a field with nothing before it.
expect_windows "$windows" 1 "权力权利" quanli +space quanli 2
expect_windows "$windows" 1 "权利权利" quanli +space quanli +space
expect_windows "$windows" 1 "权利" quanli +space

# The model kept on disk gives the same pages to the program started again.
kill "$engine_process"
wait "$engine_process" 2>/dev/null
start_engine "$program"
await_windows "$windows" 1 "试验" shiyan +space
for pick in $picks; do
  expect_windows "$windows" 1 "${pick##*:}" "${pick%%:*}" +space
done

# use_language CODE: the input language each new window starts in.
use_language() {
  printf '[General]\ninput.language="%s"\n' "$1" >"$settings"
}
# model_written CODE: whether the language's model file is written within
# fifteen seconds of the words learned.
model_written() { poll 151 0.1 found_file "$1_user.json"; }
# chosen KEYS ROW: what a fresh window holds after KEYS and the digit of a
# row, typed again until the language's list is there (its engine loads).
chooses() {
  shown=$(windows_text "$windows" 1 "$1" "$2")
  case "$shown" in *[0-9]*) return 1 ;; esac
}
chosen() {
  poll 30 1 chooses "$1" "$2"
  echo "$shown"
}

# Cyrillic Mongolian typed word by word, each word ended by a space, as
# TolvType's layout types it: the words are learned (typed again while the
# language's engine, loading, learns nothing).
use_language mn_cyrl
round=0
learned=false
while [ "$round" -lt 3 ] && [ "$learned" = false ]; do
  round=$((round + 1))
  expect_windows "$windows" 1 "сайн байна монгол сайн " "vgay dgayg bkyukl vgay "
  if model_written mn_cyrl; then learned=true; fi
done
if [ "$learned" = true ]; then
  echo "ok: the words typed leave the Cyrillic Mongolian model file"
else
  echo "FAIL: no Cyrillic Mongolian model file after the words typed"
  failures=$((failures + 1))
fi

# In each language the second row of a prefix's list, chosen by its digit,
# comes first the next time. (Latin is no input language: Latin mode hands
# the keys to the application.)
for case in mn_cyrl:vgy bo:yi ug:sfl kk_arab:sfl; do
  code=${case%%:*}
  keys=${case#*:}
  use_language "$code"
  word=$(chosen "$keys" 2)
  first=$(chosen "$keys" 1)
  if [ "$first" = "$word" ]; then
    echo "ok: $code: $word, chosen second, comes first"
  else
    echo "FAIL: $code: $word, chosen second, does not come first"
    echo "  the first row writes: $first"
    failures=$((failures + 1))
  fi
  if model_written "$code"; then
    echo "ok: $code: the choice is in the language's model file"
  else
    echo "FAIL: $code: no model file"
    failures=$((failures + 1))
  fi
done

finish
