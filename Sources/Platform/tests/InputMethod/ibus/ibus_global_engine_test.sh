#!/bin/sh
# The input-source observer end to end: another program selects engines on
# a daemon of the test's own, and the observer reports each selection.
#   ibus_global_engine_test.sh ECHO_ENGINE WATCHER
set -u
engine_program="$1"
watcher="$2"
session_helpers=$(dirname "$0")
. "$session_helpers/ibus_session.sh"

start_daemon
start_engine "$engine_program"

reports="$session_root/reports"
"$watcher" 1 >"$reports" 2>"$session_root/watcher.log" &
watcher_pid=$!
session_pids="$session_pids $watcher_pid"
poll 200 0.05 grep -q '^ready$' "$reports" ||
  { echo "FAIL: the watcher never got ready"; cat "$session_root/watcher.log"; exit 1; }

select_engine tolv-echo engine.log
poll 200 0.05 all_ended "$watcher_pid" || { echo "FAIL: no report of the selection"; cat "$reports"; exit 1; }
if [ "$(tail -n 1 "$reports")" = "tolv-echo" ]; then
  echo "ok: the selection of tolv-echo was reported"
else
  echo "FAIL: reported $(cat "$reports")"
  failures=$((failures + 1))
fi
finish
