#!/bin/sh
# The program typing into xterm through X's input methods (IBus's X11
# bridge) on a virtual X display: two terminals, each running a line editor
# (Python's readline, as a shell's) that writes the lines typed into a file
# of its own. xterm shows no composition itself, and reports no text around
# its cursor; the program shows the composition in a window of its own
# beside the candidates, and learns from what it committed there.
#   xterm_typing_test.sh PROGRAM COMPONENT_TOOL TEST_APPLICATION SESSION_HELPER
set -u
bridge=/usr/libexec/ibus-x11
if ! command -v xterm >/dev/null 2>&1; then
  echo "SKIPPED: xterm is not installed (scripts/setup installs it)"
  exit 77
fi
if [ ! -x "$bridge" ]; then
  echo "SKIPPED: IBus's X11 bridge is not installed (scripts/setup installs ibus)"
  exit 77
fi
if ! command -v xprop >/dev/null 2>&1; then
  echo "SKIPPED: xprop is not installed (scripts/setup installs x11-utils)"
  exit 77
fi
. "$(dirname "$0")/tolvtype_on_ibus.sh"
printf '[General]\ninput.language="zh"\n' >"$settings"

start_display
start_daemon
start_proxy
IBUS_ADDRESS="$proxy_address" "$bridge" >"$session_root/bridge.log" 2>&1 &
session_pids="$session_pids $!"
# The bridge names itself on the display once it serves.
await_start "IBus's X11 bridge" bridge.log sh -c 'xprop -root XIM_SERVERS 2>/dev/null | grep -q "@server=ibus"'
# On the display, where its windows can be seen.
QT_QPA_PLATFORM=xcb start_engine "$program"

export XMODIFIERS=@im=ibus LC_ALL=C.UTF-8
. "$(dirname "$0")/xterm_terminals.sh"
open_terminals ibus
focus 1
sleep 0.5
env TOLV_IBUS_ENGINE="$engine" "$TOLV_GTK_PYTHON" -c '
import os, sys
import gi
gi.require_version("IBus", "1.0")
from gi.repository import IBus
sys.exit(0 if IBus.Bus().set_global_engine(os.environ["TOLV_IBUS_ENGINE"]) else 1)' ||
  { echo "FAIL: the input method cannot be selected"; exit 1; }

await_terminals "你好|" nihao +space +Return
expect_terminals "你好我想去北京|" nihao +space woxiangqubeijing +space +Return
# IBus's X11 bridge hands the terminal what the program sends (a commit) on
# a later turn of its loop than the answer to a key, as a busy machine
# delays it: the Return typed after the word still comes after it.
printf 'down CommitText 0.5 alone\ndown ForwardKeyEvent 0.5 alone\n' >"$rules"
expect_terminals "你好我想去北京|" nihao +space woxiangqubeijing +space +Return
rm -f "$rules"
# The composition shows in the program's window while it lasts.
expect_terminals "我想去北京|=woxiangqubeijing=-" woxiangqubeijing "?woxiangqubeijing" +space \
  "?-woxiangqubeijing" +Return
# The focus moves to the other terminal mid-composition: the composition is
# committed where it was, as typed, once.
expect_terminals "nihao|世界" nihao @2 shijie +space +Return @1 +Return
# A click inside the terminal leaves the composition as it was.
expect_terminals "你好世界|" nihao ! shijie +space +Return
# xterm never reports its text: what the program commits is what it got, and
# a word chosen below the first row is learned (into the model file) and
# comes first the next time.
expect_terminals "试验|" shiyan 3 +Return
if poll 151 0.1 found_file zh_user.json; then
  echo "ok: the choice in the terminal is in the Chinese model file"
else
  echo "FAIL: no Chinese model file after a choice in the terminal"
  failures=$((failures + 1))
fi
expect_terminals "试验|" shiyan +space +Return
# A switch to the other window and back at once, the new window's focus
# reaching IBus first: the composition is committed where it was, as typed.
expect_terminals "nihao吗|" nihao %2 %1 ma +space +Return
# The answer to the release of the composition's last key reaches the
# bridge late, after the terminal lost the focus: X's input method client
# in xterm would take a release handed back so late for the next key it
# gets once the focus is back, and type that key itself ("nihaom啊").
printf 'down ProcessKeyEvent#10 1\n' >"$rules"
expect_terminals "nihao吗|" nihao @2 @1 ma +space +Return
rm -f "$rules"
# An opening mark gets its partner, with the cursor between them: xterm
# reports no text, and still takes the arrow that moves it.
expect_terminals "你好（好）|" nihao "(" hao +space +Return

finish
