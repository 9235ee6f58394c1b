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
"$bridge" >"$session_root/bridge.log" 2>&1 &
session_pids="$session_pids $!"
# The bridge names itself on the display once it serves.
await_start "IBus's X11 bridge" bridge.log sh -c 'xprop -root XIM_SERVERS 2>/dev/null | grep -q "@server=ibus"'
# On the display, where its windows can be seen.
QT_QPA_PLATFORM=xcb start_engine "$program"

export XMODIFIERS=@im=ibus LC_ALL=C.UTF-8
# terminal N X Y: terminal N at (X, Y), writing the lines typed into it to file N.
terminal() {
  : >"$session_root/typed$1"
  xterm -title "terminal $1" -geometry 40x4+"$2"+"$3" -xrm 'XTerm*inputMethod: ibus' \
    -e /usr/bin/python3 -c '
import readline, sys
with open(sys.argv[1], "a") as typed:
    while True:
        try:
            line = input()
        except EOFError:
            break
        typed.write(line + "\n")
        typed.flush()' "$session_root/typed$1" >"$session_root/terminal$1.log" 2>&1 &
  session_pids="$session_pids $!"
  attempt=0
  until id=$(xdotool search --onlyvisible --name "^terminal $1\$" 2>/dev/null) && [ -n "$id" ]; do
    attempt=$((attempt + 1))
    if [ "$attempt" -gt 200 ]; then
      echo "FAIL: xterm did not start"
      cat "$session_root/terminal$1.log"
      exit 1
    fi
    sleep 0.05
  done
  echo "$id"
}
first=$(terminal 1 0 0) || exit 1
second=$(terminal 2 0 200) || exit 1
root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
# shows_composition: whether the program's composition window shows (it has
# the composition for its title, the program's other windows its name).
shows_composition() {
  for window in $(xdotool search --onlyvisible --pid "$engine_pid" 2>/dev/null); do
    [ "$(xdotool getwindowname "$window" 2>/dev/null)" = TolvType ] || return 0
  done
  return 1
}
# switch N: terminal N takes the focus at once, as a window manager gives it:
# each terminal tells IBus of its own focus change, in either order.
switch() {
  if [ "$1" = 1 ]; then id="$first"; else id="$second"; fi
  xdotool windowfocus --sync "$id"
}
# focus N: terminal N takes the focus, as a window manager gives it on a click.
# The terminal that has it loses it first, and N takes it once the program
# has seen it go (its composition window is gone; five seconds at most).
focus() {
  if [ "$1" = 1 ]; then id="$first"; else id="$second"; fi
  if [ "$(xdotool getwindowfocus 2>/dev/null)" != "$id" ]; then
    xdotool windowfocus --sync "$root"
    attempt=0
    while shows_composition && [ "$attempt" -lt 50 ]; do
      attempt=$((attempt + 1))
      sleep 0.1
    done
  fi
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1 windowfocus --sync "$id"
}
focus 1
sleep 0.5
env TOLV_IBUS_ENGINE="$engine" "$TOLV_GTK_PYTHON" -c '
import os, sys
import gi
gi.require_version("IBus", "1.0")
from gi.repository import IBus
sys.exit(0 if IBus.Bus().set_global_engine(os.environ["TOLV_IBUS_ENGINE"]) else 1)' ||
  { echo "FAIL: the input method cannot be selected"; exit 1; }

# terminals_text STEP...: what the steps typed into the two terminals (the
# lines ended with Return), joined by "|", and for each step "?TEXT" or
# "?-TEXT" "=TEXT" when the program shows a window of that title then, else
# "=-". The first terminal has the focus at the start. A step is "@N"
# (terminal N takes the focus), "%N" (terminal N takes it at once, the
# terminals telling IBus in either order), "!" (a click inside the terminal
# that has the focus), "?TEXT" (whether the window shows, given five seconds
# to appear),
# "?-TEXT" (the same, given five seconds to go), "+KEY" (a key as X names it)
# or a word typed key by key.
terminals_text() {
  before1=$(wc -c <"$session_root/typed1")
  before2=$(wc -c <"$session_root/typed2")
  focus 1
  focused=1
  shown=""
  for step in "$@"; do
    case "$step" in
      @*) focused="${step#@}"; focus "$focused" ;;
      %*) focused="${step#%}"; switch "$focused" ;;
      !) focus "$focused" ;;
      \?-*) shown="$shown=$(shows "${step#\?-}" gone)" ;;
      \?*) shown="$shown=$(shows "${step#\?}" shown)" ;;
      +*) xdotool key --clearmodifiers "${step#+}" ;;
      *) xdotool type --delay 40 "$step" ;;
    esac
    sleep 0.3
  done
  # The engine answers on its own time on a busy machine: the files are read
  # once they have not grown for 0.6 s (five seconds at most).
  last=""
  quiet=0
  attempt=0
  while [ "$quiet" -lt 6 ] && [ "$attempt" -lt 50 ]; do
    now="$(wc -c <"$session_root/typed1") $(wc -c <"$session_root/typed2")"
    if [ "$now" = "$last" ]; then quiet=$((quiet + 1)); else quiet=0; last="$now"; fi
    attempt=$((attempt + 1))
    sleep 0.1
  done
  printf '%s|%s%s' "$(tail -c +$((before1 + 1)) "$session_root/typed1" | paste -sd ' ')" \
    "$(tail -c +$((before2 + 1)) "$session_root/typed2" | paste -sd ' ')" "$shown"
}
# shows TEXT UNTIL: TEXT when a window of that title shows, else "-", once
# it is UNTIL (shown or gone) or five seconds have passed.
shows() {
  attempt=0
  while :; do
    if [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]; then now=shown; else now=gone; fi
    attempt=$((attempt + 1))
    if [ "$now" = "$2" ] || [ "$attempt" -ge 50 ]; then break; fi
    sleep 0.1
  done
  if [ "$now" = shown ]; then echo "$1"; else echo -; fi
}
expect_terminals() {
  expected="$1"
  shift
  expect_shown terminals_text terminals "$expected" 0 "$@"
}
: >"$session_root/terminals.log"

await_shown terminals_text "你好|" nihao +space +Return
expect_terminals "你好我想去北京|" nihao +space woxiangqubeijing +space +Return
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
attempt=0
until [ -n "$(find "$XDG_DATA_HOME" -name zh_user.json 2>/dev/null)" ] || [ "$attempt" -gt 150 ]; do
  attempt=$((attempt + 1))
  sleep 0.1
done
if [ "$attempt" -le 150 ]; then
  echo "ok: the choice in the terminal is in the Chinese model file"
else
  echo "FAIL: no Chinese model file after a choice in the terminal"
  failures=$((failures + 1))
fi
expect_terminals "试验|" shiyan +space +Return
# A switch to the other window and back at once, the new window's focus
# reaching IBus first: the composition is committed where it was, as typed.
expect_terminals "nihao吗|" nihao %2 %1 ma +space +Return
# An opening mark gets its partner, with the cursor between them: xterm
# reports no text, and still takes the arrow that moves it.
expect_terminals "你好（好）|" nihao "(" hao +space +Return

finish
