#!/bin/sh
# Learning from the candidates chosen in GTK windows on a virtual X display,
# through an IBus daemon of its own and GTK's IBus module: a word chosen
# below the first row comes first the next time its keys are typed, in a
# field of its own, after a word and after the program started again.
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

finish
