#!/bin/sh
# The program typing into a Qt 6 line edit and text edit on a virtual X
# display, through an IBus daemon of its own and Qt's IBus input context, as
# in every KDE program.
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
start_daemon
start_engine "$program"

# fields_text STEP...: what the line edit and the text edit hold after the
# steps (qt_text_fields.py), joined by "|".
fields_text() {
  QT_QPA_PLATFORM=xcb QT_IM_MODULE=ibus "$qt_python" "$fields" "$@" 2>"$session_root/fields.log" | paste -sd '|'
}
expect_fields() {
  expected="$1"
  shift
  expect_shown fields_text fields "$expected" 0 "$@"
}

await_shown fields_text "你好|" nihao +space
expect_fields "你好我想去北京|" nihao +space woxiangqubeijing +space
expect_fields "|你好我想去北京" @2 nihao +space woxiangqubeijing +space
# A click into the other field mid-composition: Qt commits the composition
# where it was, as typed, once; what follows goes into the field clicked.
expect_fields "nihao|世界" nihao @2 shijie +space
expect_fields "世界|nihao" @2 nihao @1 shijie +space
# A click inside the field mid-composition commits it there, once (a space
# parts the Latin letters from the Chinese after them).
expect_fields "nihao 世界|" nihao ! shijie +space
expect_fields "|nihao 世界" @2 nihao ! shijie +space

finish
