#!/bin/sh
# The program typing into a Qt 6 and a Qt 5 line edit and text edit on a
# virtual X display, through an IBus daemon of its own and Qt's IBus input
# context, as in every KDE program. The program speaks to the daemon through
# a proxy (ibus_delay_proxy.py) that holds messages back as a row says, so
# that a click meets the daemon's and the program's messages in the orders a
# busy machine gives them.
#   qt_typing_test.sh PROGRAM COMPONENT_TOOL TEST_APPLICATION SESSION_HELPER FIELDS_SCRIPT
set -u
fields="$5"
qt_python=""
for python in /usr/bin/python3 python3; do
  if "$python" -c 'import PyQt6.QtWidgets' 2>/dev/null; then
    qt_python="$python"
    break
  fi
done
if [ -z "$qt_python" ]; then
  echo "SKIPPED: Qt 6 for Python is not installed (scripts/setup installs python3-pyqt6)"
  exit 77
fi
if ! ls /usr/lib/*/qt6/plugins/platforminputcontexts/libibusplatforminputcontextplugin.so >/dev/null 2>&1; then
  echo "SKIPPED: Qt 6's IBus input context is not installed (scripts/setup installs qt6-base-dev)"
  exit 77
fi
. "$(dirname "$0")/tolvtype_on_ibus.sh"
export TOLV_IBUS_ENGINE="$engine"
printf '[General]\ninput.language="zh"\n' >"$settings"

start_display

# serve: a daemon of its own for the rows that follow, with the program on
# it through the proxy. The first engine a daemon makes is focused before
# the daemon has learnt that the engine is told each field's program.
serve() {
  start_daemon
  start_proxy
  IBUS_ADDRESS="$proxy_address" start_engine "$program"
}
# stop_serving: the program, the proxy and the daemon end.
stop_serving() {
  kill "$engine_pid"
  while running "$engine_pid"; do sleep 0.1; done
  kill "$proxy_pid" "$daemon_pid"
  while running "$daemon_pid"; do sleep 0.1; done
}

# fields_text STEP...: what the line edit and the text edit of Qt $version
# hold after the steps (qt_text_fields.py), joined by "|".
fields_text() {
  lines_shown fields env TOLV_QT="$version" TOLV_PROXY_RULES="$rules" QT_QPA_PLATFORM=xcb QT_IM_MODULE=ibus \
    "$qt_python" "$fields" "$@"
}
expect_fields() {
  expected="$1"
  shift
  expect_shown fields_text fields "$expected" 0 "$@"
}
# expect_held EXPECTED RULE STEP...: the same with the messages between the
# program and the daemon held back as RULE says ("DIRECTION MEMBER SECONDS",
# ibus_delay_proxy.py; a rule's "release" holds until the step "release");
# a second at the end lets the last of them in.
expect_held() {
  expected="$1"
  printf '%s\n' "$2" >"$rules"
  shift 2
  expect_fields "$expected" "$@" sleep:1
  rm -f "$rules"
}

for version in 6 5; do
  if [ "$version" = 5 ] && { ! "$qt_python" -c 'import PyQt5.QtWidgets' 2>/dev/null ||
    ! ls /usr/lib/*/qt5/plugins/platforminputcontexts/libibusplatforminputcontextplugin.so >/dev/null 2>&1; }; then
    echo "SKIPPED: Qt 5: its IBus input context or PyQt5 is not installed (scripts/setup installs python3-pyqt5)"
    continue
  fi
  echo "Qt $version:"
  serve
  # A click into the other field mid-composition, once the field shows it
  # (a busy machine's answers come after any quiet spell): Qt commits the
  # composition where it was, as typed, once; what follows goes into the
  # field clicked. First on a new daemon, whose first engine answers late
  # whether it is told the field's program, and is focused without it.
  # Each row reads the fields once the field typed into last shows its
  # word committed.
  expect_held "nihao|世界" "up Get 0.3" sleep:1 nihao shows:nihao @2 shijie +space shows:世界
  await_shown fields_text "你好|" 0 nihao +space
  expect_fields "你好我想去北京|" nihao +space woxiangqubeijing +space shows:你好我想去北京
  expect_fields "|你好我想去北京" @2 nihao +space woxiangqubeijing +space shows:你好我想去北京
  expect_fields "nihao|世界" nihao shows:nihao @2 shijie +space shows:世界
  expect_fields "世界|nihao" @2 nihao shows:nihao @1 shijie +space shows:世界
  # The program learns of Qt's reset late, or Qt learns of the program's
  # answer to it only after the focus moved and the next keys went out.
  expect_held "nihao|世界" "down Reset 0.5" nihao shows:nihao @2 shijie +space shows:世界
  expect_held "nihao|世界" "up Reset 0.5" nihao shows:nihao @2 shijie +space shows:世界
  # The last key reaches the program, or its answer reaches Qt, only after
  # the click: Qt has committed the composition it was shown and moved the
  # focus in one step, so that key's letter can reach no field but the one
  # clicked. It goes into none, and nothing of the composition follows it.
  expect_held "niha|世界" "down ProcessKeyEvent#9 release" nihao shows:niha @2 release shijie +space shows:世界
  expect_held "niha|世界" "up UpdatePreeditText#5 release" nihao shows:niha @2 release shijie +space shows:世界
  # A click inside the field mid-composition commits it there, once (a space
  # parts the Latin letters from the Chinese after them).
  expect_fields "nihao 世界|" nihao shows:nihao ! shijie +space "shows:nihao 世界"
  expect_fields "|nihao 世界" @2 nihao shows:nihao ! shijie +space "shows:nihao 世界"
  stop_serving
done

finish
