# Sourced by the IBus end-to-end tests: gives the test a session bus, an IBus
# daemon and folders of its own, and runs typing cases against an engine.
# The tests' shared waits and checks (desktop_waits.sh, desktop_checks.sh)
# come with it.
#
#   session_helpers=FOLDER     (the folder of this file)
#   . "$session_helpers/ibus_session.sh" "$@"
#                              (re-runs the calling script under dbus-run-session)
#   start_display              starts a virtual X display for GTK programs
#                              (before the daemon, which takes its address
#                              from the display; its process is display_pid);
#                              skips the test (exit 77) without Xvfb,
#                              xdotool, GTK 3 for Python or IBus's GTK 3
#                              module
#   start_daemon               starts the daemon (daemon_pid), which reads the
#                              component files put into $IBUS_COMPONENT_PATH
#                              before (with daemon_cache=auto set first, it
#                              starts from the user's registry cache as a
#                              log-in's daemon does, in place of reading no
#                              cache)
#   start_engine COMMAND...    starts the engine process (engine_pid)
#   select_engine NAME LOG     makes NAME the daemon's global engine once its
#                              process offers it; fails the test with the
#                              process's log LOG after ten seconds
#   expect_typing ENGINE EXPECTED STEP...
#                              types the steps through the test application and
#                              compares what the application shows
#   await_typing ENGINE EXPECTED STEP...
#                              types the steps again and again until the
#                              application shows what is expected (an engine
#                              still loading its language), for up to a minute
#   expect_windows SCRIPT COUNT EXPECTED STEP...
#                              types the steps into COUNT GTK windows (the
#                              program SCRIPT opens them) and compares their
#                              texts, joined by "|", with EXPECTED
#   await_windows SCRIPT COUNT EXPECTED STEP...
#                              the same, again and again as await_typing does
#   finish                     reports and exits
#
# A machine without ibus-daemon or dbus-run-session skips the test (exit 77);
# scripts/setup installs both.
for tool in ibus-daemon dbus-run-session ibus; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done
if [ -z "${TOLV_IBUS_SESSION:-}" ]; then
  export TOLV_IBUS_SESSION=1
  exec dbus-run-session -- sh "$0" "$@"
fi

. "$session_helpers/../desktop_waits.sh"
. "$session_helpers/../desktop_checks.sh"

session_root=$(mktemp -d /tmp/tolv-ibus-XXXXXX)
export HOME="$session_root"
export XDG_CONFIG_HOME="$session_root/config" XDG_DATA_HOME="$session_root/data"
export XDG_CACHE_HOME="$session_root/cache" XDG_RUNTIME_DIR="$session_root/runtime"
export IBUS_COMPONENT_PATH="$session_root/component"
export GSETTINGS_BACKEND=memory
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$IBUS_COMPONENT_PATH"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY IBUS_ADDRESS
session_pids=""
failures=0

# running PID: whether PID is a process that has not ended (a child that
# ended but was not waited for yet counts as ended).
running() {
  case $(ps -o stat= -p "$1" 2>/dev/null) in
    "" | Z*) return 1 ;;
  esac
}
# all_ended PID...: whether none of the processes runs; those that do are
# in left.
all_ended() {
  left=""
  for pid in "$@"; do running "$pid" && left="$left $pid"; done
  [ -z "$left" ]
}
# A process that ignores the request to end (ibus-x11 at times) is ended by
# force after five seconds, so that the test never waits for it for ever; in
# a sanitizer build after half a minute, as our programs check their memory
# as they end; that build's check reads the session's logs
# (sanitizer_reports.sh).
stop_tries=50
[ -z "${TOLV_SANITIZER_REPORTS:-}" ] || stop_tries=300
cleanup() {
  for pid in $session_pids; do kill "$pid" 2>/dev/null; done
  # shellcheck disable=SC2086
  poll "$stop_tries" 0.1 all_ended $session_pids ||
    for pid in $left; do kill -KILL "$pid" 2>/dev/null; done
  wait 2>/dev/null
  [ -z "${TOLV_SANITIZER_REPORTS:-}" ] || cp "$session_root"/*.log "$TOLV_SANITIZER_REPORTS/" 2>/dev/null
  rm -rf "$session_root"
}
trap cleanup EXIT

start_display() {
  for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIPPED: $tool is not installed (scripts/setup installs it)"
      exit 77
    fi
  done
  # Debian's own Python, which has GTK's bindings, ahead of any other.
  TOLV_GTK_PYTHON=""
  for python in /usr/bin/python3 python3; do
    if "$python" -c 'import gi; gi.require_version("Gtk", "3.0"); from gi.repository import Gtk' 2>/dev/null; then
      TOLV_GTK_PYTHON="$python"
      break
    fi
  done
  if [ -z "$TOLV_GTK_PYTHON" ]; then
    echo "SKIPPED: GTK 3 for Python is not installed (scripts/setup installs python3-gi and gir1.2-gtk-3.0)"
    exit 77
  fi
  if ! ls /usr/lib/*/gtk-3.0/3.0.0/immodules/im-ibus.so >/dev/null 2>&1; then
    echo "SKIPPED: IBus's GTK 3 module is not installed (scripts/setup installs ibus-gtk3)"
    exit 77
  fi
  export TOLV_GTK_PYTHON
  # Xvfb writes the number of the display it found free.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$session_root/display" \
    >"$session_root/xvfb.log" 2>&1 &
  display_pid=$!
  session_pids="$session_pids $display_pid"
  await_start "the virtual X display" xvfb.log test -s "$session_root/display"
  export DISPLAY=":$(cat "$session_root/display")" GTK_IM_MODULE=ibus
}

# await_start WHAT LOG COMMAND...: waits up to ten seconds for COMMAND to
# succeed; else the test fails with the log LOG of what did not start.
await_start() {
  what="$1"
  log="$2"
  shift 2
  poll 200 0.05 "$@" || { echo "FAIL: $what did not start"; cat "$session_root/$log"; exit 1; }
}

daemon_answers() { ibus address >/dev/null 2>&1 && ibus list-engine >/dev/null 2>&1; }

start_daemon() {
  ibus-daemon --panel=disable --emoji-extension=disable --config=disable --cache="${daemon_cache:-none}" \
    >"$session_root/daemon.log" 2>&1 &
  daemon_pid=$!
  session_pids="$session_pids $daemon_pid"
  await_start "the IBus daemon" daemon.log daemon_answers
}

start_engine() {
  "$@" >"$session_root/engine.log" 2>&1 &
  engine_pid=$!
  session_pids="$session_pids $engine_pid"
}

# The engine registers itself a moment after it starts. The command's status
# also tells whether it could set the X keyboard layout, so the selection is
# read back instead.
selects() { ibus engine "$1" >/dev/null 2>&1; [ "$(ibus engine 2>/dev/null)" = "$1" ]; }
select_engine() {
  poll 200 0.05 selects "$1" || { echo "FAIL: $1 could not be selected"; cat "$session_root/$2"; exit 1; }
}

# What the test application shows after typing: typed_text ENGINE STEP...
typed_text() {
  "$TOLV_IBUS_APPLICATION" "$@" 2>"$session_root/application.log"
}

# What the GTK windows show, joined by "|": windows_text SCRIPT COUNT STEP...
windows_text() { lines_shown windows "$TOLV_GTK_PYTHON" "$@"; }

expect_typing() {
  engine="$1"
  expected="$2"
  shift 2
  expect_shown typed_text application "$expected" 1 "$engine" "$@"
}

await_typing() {
  engine="$1"
  expected="$2"
  shift 2
  await_shown typed_text "$expected" 1 "$engine" "$@"
}

expect_windows() {
  script="$1"
  count="$2"
  expected="$3"
  shift 3
  expect_shown windows_text windows "$expected" 2 "$script" "$count" "$@"
}

await_windows() {
  script="$1"
  count="$2"
  expected="$3"
  shift 3
  await_shown windows_text "$expected" 2 "$script" "$count" "$@"
}

finish() {
  if [ "$failures" -gt 0 ]; then
    sed 's/^/  engine: /' "$session_root/engine.log"
    echo "$failures case(s) failed"
    exit 1
  fi
  exit 0
}
