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

# window_of NAME: the id of the visible window whose title begins with NAME,
# once it shows (a minute at most).
window_of() {
  attempt=0
  until id=$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -n 1) && [ -n "$id" ]; do
    attempt=$((attempt + 1))
    [ "$attempt" -gt 600 ] && return 1
    sleep 0.1
  done
  echo "$id"
}

# page_text WINDOW STEP...: what the page's two fields hold after the steps,
# joined by "|". A step is "@N" (a click into field N), "+KEY" (a key as X
# names it) or a word typed key by key. The page starts with the first field
# focused and both empty (the browser reloads it first).
page_text() {
  window="$1"
  shift
  xdotool windowfocus --sync "$window" key --clearmodifiers F5
  sleep 1.5
  click 1
  for step in "$@"; do
    case "$step" in
      @*) sleep 0.6; click "${step#@}" ;;
      +*) xdotool key --clearmodifiers "${step#+}" ;;
      *) xdotool type --delay 40 "$step" ;;
    esac
    sleep 0.3
  done
  sleep 0.8
  # Firefox adds its name to the title; Chromium's window of an app does not.
  xdotool getwindowname "$window" | sed -n -e 's/ — Mozilla Firefox$//' -e 's/^fields://p'
}
# click N: the middle of field N of the page (the page fills the window).
click() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + 300)) $((Y + 100 + ($1 - 1) * 300)) click 1
}
expect_page() {
  window="$1"
  name="$2"
  expected="$3"
  shift 3
  actual=$(page_text "$window" "$@")
  if [ "$actual" = "$expected" ]; then
    echo "ok: $name: $* -> $actual"
  else
    echo "FAIL: $name: $*"
    echo "  expected: $expected"
    echo "  actual:   $actual"
    failures=$((failures + 1))
  fi
}
# browser_rows NAME WINDOW: the rows every browser types.
browser_rows() {
  attempt=0
  until [ "$(page_text "$2" nihao +space)" = "你好|" ] || [ "$attempt" -ge 30 ]; do
    attempt=$((attempt + 1))
    sleep 1
  done
  expect_page "$2" "$1" "你好|" nihao +space
  # The pair's caret between its marks.
  expect_page "$2" "$1" "你好（好）|" nihao "(" hao +space
  # A click into the other field: the composition is committed once, as
  # typed, where it was typed; what follows goes into the field clicked.
  expect_page "$2" "$1" "nihao|世界" nihao @2 shijie +space
}

if command -v firefox-esr >/dev/null 2>&1; then
  profile="$session_root/firefox"
  mkdir -p "$profile"
  cat >"$profile/user.js" <<'PREFS'
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.sessionstore.resume_from_crash", false);
PREFS
  MOZ_ENABLE_WAYLAND=0 firefox-esr --kiosk -no-remote -profile "$profile" -width 800 -height 700 \
    "file://$page" >"$session_root/firefox.log" 2>&1 &
  firefox_pid=$!
  session_pids="$session_pids $firefox_pid"
  if browser=$(window_of "fields:"); then
    select_engine
    browser_rows Firefox "$browser"
  else
    echo "FAIL: Firefox did not open the page"
    sed 's/^/  firefox: /' "$session_root/firefox.log"
    failures=$((failures + 1))
  fi
  kill "$firefox_pid" 2>/dev/null
  wait "$firefox_pid" 2>/dev/null
else
  echo "SKIPPED: Firefox is not installed (scripts/setup installs firefox-esr)"
fi

if command -v chromium >/dev/null 2>&1; then
  chromium --no-sandbox --no-first-run --disable-gpu --password-store=basic --user-data-dir="$session_root/chromium" \
    --window-position=0,0 --window-size=800,700 --app="file://$page" >"$session_root/chromium.log" 2>&1 &
  session_pids="$session_pids $!"
  if browser=$(window_of "fields:"); then
    select_engine
    browser_rows Chromium "$browser"
  else
    echo "FAIL: Chromium did not open the page"
    sed 's/^/  chromium: /' "$session_root/chromium.log"
    failures=$((failures + 1))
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
  gnome-terminal --title=terminal --geometry=60x8+0+0 -- /usr/bin/python3 -c '
import readline, sys
with open(sys.argv[1], "a") as typed:
    while True:
        try:
            line = input()
        except EOFError:
            break
        typed.write(line + "\n")
        typed.flush()' "$session_root/terminal.txt" >"$session_root/terminal.log" 2>&1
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
    attempt=0
    until [ "$(terminal_text nihao +space)" = "你好" ] || [ "$attempt" -ge 30 ]; do
      attempt=$((attempt + 1))
      sleep 1
    done
    for row in "你好|nihao +space" "你好（好）|nihao ( hao +space"; do
      expected="${row%%|*}"
      # shellcheck disable=SC2086
      actual=$(terminal_text ${row#*|})
      if [ "$actual" = "$expected" ]; then
        echo "ok: GNOME Terminal: ${row#*|} -> $actual"
      else
        echo "FAIL: GNOME Terminal: ${row#*|}"
        echo "  expected: $expected"
        echo "  actual:   $actual"
        failures=$((failures + 1))
      fi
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
