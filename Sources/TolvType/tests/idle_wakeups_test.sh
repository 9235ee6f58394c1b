#!/bin/sh
# An idle service leaves the processor alone: once it has typed and settled,
# its threads wake at most ten times in 30 s, with TolvType selected and
# with another engine selected.
#   idle_wakeups_test.sh PROGRAM COMPONENT_TOOL TEST_APPLICATION SESSION_HELPER OTHER_ENGINE WAKEUP_COUNTER
set -u
. "$(dirname "$0")/tolvtype_on_ibus.sh"
other_engine="$5"
wakeup_counter="$6"
limit=10

printf '[General]\ninput.language="mn_cyrl"\n' >"$settings"
start_daemon
start_engine "$program"
await_typing "$engine" "сайн " vgay space
# The daemon starts a service of its own when the field asks before the one
# started here has claimed the daemon; one of the two then ends by itself.
# This session's services: the one started here (unless it ended, reaped or
# not) and those the daemon started.
services() {
  state=$(ps -o stat= -p "$engine_pid" 2>/dev/null) && [ "${state#Z}" = "$state" ] && echo "$engine_pid"
  pgrep -P "$daemon_pid" -f -x "$program"
}
one_service() { [ "$(services | wc -l)" -eq 1 ]; }
if ! poll 1200 0.05 one_service; then
  echo "FAIL: more than one service serves the daemon:"
  services
  exit 1
fi
service=$(services)
"$other_engine" >"$session_root/other.log" 2>&1 &
session_pids="$session_pids $!"

# expect_idle WHAT: the service's wake-ups in 30 s, after the work of its
# start (the crash upload 8 s after it) is done.
expect_idle() {
  sleep 10
  count=$("$wakeup_counter" "$service" 30 2>"$session_root/wakeups.log")
  if [ "$count" -le "$limit" ]; then
    echo "ok: $count wake-ups in 30 s $1"
  else
    echo "FAIL: $count wake-ups in 30 s $1, at most $limit expected; by thread:"
    cat "$session_root/wakeups.log"
    failures=$((failures + 1))
  fi
}

expect_idle "with TolvType selected"
select_engine tolv-echo other.log
expect_idle "with another engine selected"

finish
