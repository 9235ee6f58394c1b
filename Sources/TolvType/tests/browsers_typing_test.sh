#!/bin/sh
# The program typing into the programs people type into most, on a virtual X
# display through an IBus daemon of its own: two text areas of a page in
# Firefox and in Chromium (read back from the page's title), and GNOME's
# terminal running a line editor, which reports no text around its cursor.
# Each program skips when it is missing.
#   browsers_typing_test.sh PROGRAM COMPONENT_TOOL TEST_APPLICATION SESSION_HELPER PAGE
set -u
page="$5"
. "$(dirname "$0")/tolvtype_on_ibus.sh"
printf '[General]\ninput.language="zh"\n' >"$settings"

start_display
start_daemon
start_engine "$program"
export LC_ALL=C.UTF-8 NO_AT_BRIDGE=1

# select_engine: TolvType is the input method of every field from now on.
select_engine() {
  env TOLV_IBUS_ENGINE="$engine" "$TOLV_GTK_PYTHON" -c '
import os, sys
import gi
gi.require_version("IBus", "1.0")
from gi.repository import IBus
sys.exit(0 if IBus.Bus().set_global_engine(os.environ["TOLV_IBUS_ENGINE"]) else 1)'
}

. "$(dirname "$0")/browsers/pages.sh"

# browser_rows NAME WINDOW PAIRED: the rows every browser types. PAIRED is
# what a bracket leaves: the caret between the marks, or the opening mark
# alone in Firefox, which resets its field as the caret moves between them.
browser_rows() {
  await_page "$2" "你好|" nihao +space
  expect_page "$2" "$1" "你好|" nihao +space
  expect_page "$2" "$1" "$3" nihao "(" hao +space
  # A click into the other field: the composition is committed once, as
  # typed, where it was typed; what follows goes into the field clicked.
  expect_page "$2" "$1" "nihao|世界" nihao @2 shijie +space
}

if command -v firefox-esr >/dev/null 2>&1; then
  if open_firefox "$page"; then
    select_engine
    browser_rows Firefox "$browser" "你好（好|"
  fi
  kill "$firefox_pid" 2>/dev/null
  wait "$firefox_pid" 2>/dev/null
else
  echo "SKIPPED: Firefox is not installed (scripts/setup installs firefox-esr)"
fi

if command -v chromium >/dev/null 2>&1; then
  if open_chromium "$page"; then
    select_engine
    browser_rows Chromium "$browser" "你好（好）|"
  fi
else
  echo "SKIPPED: Chromium is not installed (scripts/setup installs chromium)"
fi

# GNOME's terminal runs a line editor (Python's readline, as a shell's) that
# writes the lines typed into a file; it reports no text around its cursor.
if command -v gnome-terminal >/dev/null 2>&1; then
  : >"$session_root/terminal.txt"
  # The bus starts the terminal's server, in the session's environment.
  dbus-update-activation-environment DISPLAY GTK_IM_MODULE LC_ALL HOME XDG_CONFIG_HOME XDG_DATA_HOME \
    XDG_CACHE_HOME XDG_RUNTIME_DIR GSETTINGS_BACKEND IBUS_ADDRESS 2>/dev/null
  gnome-terminal --title=terminal --geometry=60x8+0+0 -- /usr/bin/python3 "$(cd "$(dirname "$0")" && pwd)/line_editor.py" \
    "$session_root/terminal.txt" >"$session_root/terminal.log" 2>&1
  if terminal=$(window_of "terminal"); then
    # terminal_text STEP...: the line the steps typed (ended by Return).
    terminal_text() {
      before=$(wc -l <"$session_root/terminal.txt")
      xdotool windowfocus --sync "$terminal"
      for step in "$@"; do
        case "$step" in
          +*) xdotool key --clearmodifiers "${step#+}" ;;
          *) xdotool type --delay 40 "$step" ;;
        esac
        sleep 0.3
      done
      xdotool key --clearmodifiers Return
      sleep 0.8
      tail -n +$((before + 1)) "$session_root/terminal.txt" | paste -sd '|'
    }
    select_engine
    poll 31 1 prints "你好" terminal_text nihao +space
    echo "GNOME Terminal:"
    for row in "你好|nihao +space" "你好（好）|nihao ( hao +space"; do
      # shellcheck disable=SC2086
      expect_shown terminal_text "" "${row%%|*}" 0 ${row#*|}
    done
  else
    echo "FAIL: GNOME Terminal did not open"
    sed 's/^/  terminal: /' "$session_root/terminal.log"
    failures=$((failures + 1))
  fi
else
  echo "SKIPPED: GNOME Terminal is not installed (scripts/setup installs gnome-terminal)"
fi

finish
