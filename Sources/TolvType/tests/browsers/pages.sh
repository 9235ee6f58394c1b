# Sourced by the browser tests once their display and input-method framework
# run: Firefox and Chromium each show the page of two text areas
# (two_fields.html), typed into through xdotool and read back from the
# page's title.
#
#   open_firefox PAGE     opens the page in Firefox (browser: its window);
#                         fails when Firefox shows no window
#   open_chromium PAGE    the same in Chromium
#   page_text WINDOW STEP...
#                         what the page's two fields hold after the steps,
#                         joined by "|" (see below)
#   expect_page WINDOW NAME EXPECTED STEP...
#                         compares that with EXPECTED
#   await_page WINDOW EXPECTED STEP...
#                         the steps again and again until the page shows
#                         what is expected (a service still loading its
#                         language), for half a minute
#   open_other_window     opens a small xterm that the step "%" gives the
#                         focus to; fails without xterm
#
# Each browser's output goes to SESSION_ROOT/NAME.log, which a failed start
# prints.

# window_of NAME: the id of the visible window whose title begins with NAME,
# once it shows (a minute at most).
window_of() {
  poll 601 0.1 shows_window "^$1" || return 1
  echo "$window_id"
}

open_firefox() {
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
    "file://$1" >"$session_root/firefox.log" 2>&1 &
  firefox_pid=$!
  session_pids="$session_pids $firefox_pid"
  opened "Firefox" firefox
}

open_chromium() {
  chromium --no-sandbox --no-first-run --disable-gpu --password-store=basic --user-data-dir="$session_root/chromium" \
    --window-position=0,0 --window-size=800,700 --app="file://$1" >"$session_root/chromium.log" 2>&1 &
  session_pids="$session_pids $!"
  opened "Chromium" chromium
}

open_other_window() {
  command -v xterm >/dev/null 2>&1 || return 1
  xterm -title "other window" -geometry 20x2+900+0 >/dev/null 2>&1 &
  session_pids="$session_pids $!"
  other_window=$(window_of "other window")
}

# opened NAME LOG: sets browser to the page's window, or says that it did not open.
opened() {
  if browser=$(window_of "fields:"); then return 0; fi
  echo "FAIL: $1 did not open the page"
  sed "s/^/  $2: /" "$session_root/$2.log"
  failures=$((failures + 1))
  return 1
}

# A step is "@N" (a click into field N), "%" (the other window takes the
# focus, then the browser's window again), "+KEY" (a key as X names it),
# "~SECONDS" (once the page shows the answers to the keys before it, the input
# method's service stops for that long while the next steps go on, and the
# page is read once it answers again: stall_service and
# await_stall_end, which fcitx5's session gives), "sleep:SECONDS" or a word
# typed key by key. The page starts with the first field focused and
# both empty (the browser reloads it first).
page_text() {
  window="$1"
  shift
  loaded=$(page_loaded)
  xdotool windowfocus --sync "$window" key --clearmodifiers F5
  poll 201 0.05 reloaded_since "$loaded"
  click 1
  for step in "$@"; do
    case "$step" in
      @*) settled_title >/dev/null; click "${step#@}" ;;
      %) settled_title >/dev/null; xdotool windowfocus --sync "$other_window"; sleep 0.6; xdotool windowfocus --sync "$window" ;;
      +*) xdotool key --clearmodifiers "${step#+}" ;;
      \~*) settled_title >/dev/null; stall_service "${step#\~}" ;;
      sleep:*) sleep "${step#sleep:}" ;;
      *) xdotool type --delay 40 "$step" ;;
    esac
    sleep 0.3
  done
  case " $* " in *" ~"*) await_stall_end ;; esac
  # Firefox adds its name to the title; Chromium's window of an app does not.
  settled_title ended | sed -n -e 's/ — Mozilla Firefox$//' -e 's/ \[[0-9]*\]$//' -e 's/^fields://p'
}
# page_loaded: when the page the window shows was loaded, as its title ends.
page_loaded() {
  xdotool getwindowname "$window" | sed -n 's/.* \[\([0-9]*\)\]\( — Mozilla Firefox\)\{0,1\}$/\1/p'
}
reloaded_since() { [ "$(page_loaded)" != "$1" ]; }
# settled_title [ended]: the window's title (the page's fields, the
# composition among them) once it has not changed for 0.6 s and, with
# "ended", no composition is open (ten seconds at most): the input method
# answers on its own time on a busy machine, and a click commits the
# composition shown.
settled_title() {
  last=""
  quiet=0
  attempt=0
  while [ "$attempt" -lt 100 ]; do
    now=$(xdotool getwindowname "$window")
    if [ "$now" = "$last" ]; then quiet=$((quiet + 1)); else quiet=0; last="$now"; fi
    if [ "$quiet" -ge 6 ] && { [ "${1:-}" != ended ] || [ "${now#composing:}" = "$now" ]; }; then break; fi
    attempt=$((attempt + 1))
    sleep 0.1
  done
  printf '%s\n' "$last"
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
await_page() {
  window="$1"
  expected="$2"
  shift 2
  poll 31 1 prints "$expected" page_text "$window" "$@"
}
