#!/bin/sh
# The program typing into LibreOffice Writer on GTK 3, on a virtual X display
# through an IBus daemon of its own. One Writer, with two documents in
# windows of their own, serves every case (it starts slowly); the test's
# macros (writer_macros) read and empty the documents.
#   writer_typing_test.sh PROGRAM COMPONENT_TOOL TEST_APPLICATION SESSION_HELPER MACRO_FOLDER
set -u
macros="$5"
if ! command -v soffice >/dev/null 2>&1 || [ ! -e /usr/lib/libreoffice/program/swriter ] ||
  ! ls /usr/lib/libreoffice/program/libvclplug_gtk3lo.so >/dev/null 2>&1; then
  echo "SKIPPED: LibreOffice Writer on GTK 3 is not installed (scripts/setup installs libreoffice-writer and libreoffice-gtk3)"
  exit 77
fi
. "$(dirname "$0")/tolvtype_on_ibus.sh"
printf '[General]\ninput.language="zh"\n' >"$settings"

start_display
start_daemon
start_proxy
start_engine "$program"

# Writer's own profile: no first-start dialogs, no corrections of its own,
# and the test's macros as the user's.
profile="$session_root/office"
mkdir -p "$profile/user/basic/Standard"
cp "$macros/script.xlc" "$profile/user/basic/"
cp "$macros/Standard/"* "$profile/user/basic/Standard/"
cat >"$profile/user/registrymodifications.xcu" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="ooSetupInstCompleted" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/AutoFunction/Completion"><prop oor:name="Enable" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/AutoCorrect"><prop oor:name="CapitalAtStartSentence" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
EOF
export SAL_USE_VCLPLUGIN=gtk3 TOLV_WRITER_TEXT="$session_root/writer.txt"
office_argument="-env:UserInstallation=file://$profile"
# Writer speaks to IBus through the proxy, which holds nothing back until
# a case writes a rule.
IBUS_ADDRESS="$proxy_address" soffice "$office_argument" --norestore --nologo --writer \
  >"$session_root/office.log" 2>&1 &
session_pids="$session_pids $!"
# Writer ends before the display does: without it Writer dies half-way and
# its starter, which the session waits for, can wait for it for ever. What
# does not end within five seconds is ended by force.
stop_writer() {
  writer_pids=$(pgrep -f -- "$office_argument" | tr '\n' ' ')
  [ -n "$writer_pids" ] || return 0
  kill $writer_pids 2>/dev/null
  poll 51 0.1 writer_ended || kill -KILL $writer_pids 2>/dev/null
}
writer_ended() { ! pgrep -f -- "$office_argument" >/dev/null; }
trap 'stop_writer; cleanup' EXIT

# macro NAME: runs the test's macro NAME in the running Writer, within a
# minute.
macro() {
  timeout -k 5 60 soffice "$office_argument" "macro:///Standard.Module1.$1" >>"$session_root/office.log" 2>&1
}
# window N: the window of document N, once it shows.
window() {
  poll 601 0.1 shows_window "^Untitled $1 - LibreOffice Writer\$" || return 1
  echo "$window_id"
}
first=$(window 1) || { echo "FAIL: Writer did not start"; cat "$session_root/office.log"; exit 1; }
macro OpenSecondDocument
second=$(window 2) || { echo "FAIL: Writer did not open a second document"; exit 1; }
# Side by side: without a window manager both open at the same place.
xdotool windowsize "$first" 600 400 windowmove "$first" 0 0
xdotool windowsize "$second" 600 400 windowmove "$second" 640 0
xdotool windowfocus --sync "$first"
env TOLV_IBUS_ENGINE="$engine" "$TOLV_GTK_PYTHON" -c '
import os, sys
import gi
gi.require_version("IBus", "1.0")
from gi.repository import IBus
sys.exit(0 if IBus.Bus().set_global_engine(os.environ["TOLV_IBUS_ENGINE"]) else 1)' ||
  { echo "FAIL: the input method cannot be selected"; exit 1; }

# document N: the window of document N.
document() { if [ "$1" = 1 ]; then echo "$first"; else echo "$second"; fi; }
root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
# click N: a click into the middle of document N's page.
click() {
  eval "$(xdotool getwindowgeometry --shell "$(document "$1")")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
}
# documents_text STEP...: what the two documents hold after the steps,
# joined by "|". The documents start empty with the first one focused. A
# step is "@N" (a click into document N), "!" (a click inside the document
# that has the focus), "^" (the desktop takes the keyboard and gives it
# back to that document, as a switch to another window and back), "+KEY"
# (a key as X names it) or a word typed key by key. Writer answers on its
# own time: each step is given a moment, and a click a longer one before it
# (the engine's last answer commits then) and after it (keys reach the
# document clicked only once Writer moved there).
documents_text() {
  macro ClearTexts
  # The user's click gives the first document the focus, whichever had it.
  click 1
  sleep 0.6
  focused=1
  for step in "$@"; do
    case "$step" in
      @* | !) sleep 0.6 ;;
    esac
    case "$step" in
      @*) focused="${step#@}"; click "$focused"; sleep 0.6 ;;
      !) click "$focused"; sleep 0.6 ;;
      ^) xdotool windowfocus --sync "$root"; sleep 0.6; xdotool windowfocus --sync "$(document "$focused")" ;;
      +*) xdotool key --clearmodifiers "${step#+}" ;;
      *) xdotool type --delay 40 "$step" ;;
    esac
    sleep 0.4
  done
  sleep 0.4
  rm -f "$TOLV_WRITER_TEXT"
  macro WriteTexts
  poll 101 0.1 test -f "$TOLV_WRITER_TEXT"
  cat "$TOLV_WRITER_TEXT" 2>/dev/null
}
expect_documents() {
  expected="$1"
  shift
  expect_shown documents_text office "$expected" 0 "$@"
}

await_shown documents_text "你好|" 0 nihao +space
expect_documents "你好我想去北京|" nihao +space woxiangqubeijing +space
# Each key after the first one of a composition extends it, though Writer
# shows the composition inside its own text.
expect_documents "我想去北京|" woxiangqubeijing +space
# A click inside the document mid-composition commits it there, as typed,
# once (a space parts the Latin letters from the Chinese after them).
expect_documents "nihao 世界|" nihao ! shijie +space
# A click into the other document mid-composition commits it where it was;
# what follows goes into the document clicked. So also when Writer, busy,
# reports its text with its copy of the composition only after the click
# (its reports are held back from the first key's on), in a document that
# has just taken the keyboard back: Writer drops its copy of the
# composition at the reset as always. Last: Writer keeps the keyboard in
# the document clicked.
printf 'up SetSurroundingText#2 3 alone\n' >"$rules"
expect_documents "nihao|世界" ^ nihao @2 shijie +space
rm -f "$rules"

finish
