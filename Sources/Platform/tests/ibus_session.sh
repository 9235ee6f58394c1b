# Sourced by the IBus end-to-end tests: gives the test a session bus, an IBus
# daemon and folders of its own, and runs typing cases against an engine.
#
#   . ibus_session.sh "$@"     (re-runs the calling script under dbus-run-session)
#   start_engine COMMAND...    starts the engine process
#   expect_typing ENGINE EXPECTED STEP...
#                              types the steps through the test application and
#                              compares what the application shows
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

cleanup() {
  for pid in $session_pids; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$session_root"
}
trap cleanup EXIT

ibus-daemon --panel=disable --emoji-extension=disable --config=disable --cache=none \
  >"$session_root/daemon.log" 2>&1 &
session_pids="$!"
attempt=0
until ibus address >/dev/null 2>&1 && ibus list-engine >/dev/null 2>&1; do
  attempt=$((attempt + 1))
  if [ "$attempt" -gt 200 ]; then
    echo "FAIL: the IBus daemon did not start"
    cat "$session_root/daemon.log"
    exit 1
  fi
  sleep 0.05
done

start_engine() {
  "$@" >"$session_root/engine.log" 2>&1 &
  session_pids="$session_pids $!"
}

expect_typing() {
  engine="$1"
  expected="$2"
  shift 2
  actual=$("$TOLV_IBUS_APPLICATION" "$engine" "$@" 2>"$session_root/application.log")
  if [ "$actual" = "$expected" ]; then
    echo "ok: $* -> $actual"
  else
    echo "FAIL: $*"
    echo "  expected: $expected"
    echo "  actual:   $actual"
    sed 's/^/  application: /' "$session_root/application.log"
    failures=$((failures + 1))
  fi
}

finish() {
  if [ "$failures" -gt 0 ]; then
    sed 's/^/  engine: /' "$session_root/engine.log"
    echo "$failures case(s) failed"
    exit 1
  fi
  exit 0
}
