#!/bin/sh
# The engine process on a desktop whose display goes away, as at the
# desktop's log-out: it ends by itself, with status 0, saving as a quit
# does, and leaves no crash report (an exit under running threads could
# crash).
#   display_loss_test.sh PROGRAM COMPONENT_TOOL TEST_APPLICATION SESSION_HELPER
set -u
. "$(dirname "$0")/tolvtype_on_ibus.sh"
printf '[General]\ninput.language="mn_cyrl"\n' >"$settings"

start_display
start_daemon
# On the X display, as on a desktop, not offscreen.
export QT_QPA_PLATFORM=xcb
start_engine "$program"
await_typing "$engine" "сайн " vgay space

kill "$display_pid"
if ! poll 200 0.05 all_ended "$engine_pid"; then
  echo "FAIL: the engine still runs 10 s after its display went away"
  failures=$((failures + 1))
else
  status=0
  wait "$engine_pid" || status=$?
  [ "$status" = 0 ] || { echo "FAIL: the engine ended with status $status"; failures=$((failures + 1)); }
fi
reports=$(ls "$XDG_DATA_HOME/TolvType/logs/crash_queue" 2>/dev/null | grep -E '^(signal|crash)-')
[ -z "$reports" ] || { echo "FAIL: the engine left crash reports: $reports"; failures=$((failures + 1)); }

finish
