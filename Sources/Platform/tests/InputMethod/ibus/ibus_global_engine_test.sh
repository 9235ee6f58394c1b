#!/bin/sh
# The input-source observer end to end: another program selects engines on
# a daemon of the test's own, and the observer reports each selection.
#   ibus_global_engine_test.sh ECHO_ENGINE WATCHER
set -u
engine_program="$1"
watcher="$2"
. "$(dirname "$0")/ibus_session.sh"

start_daemon
start_engine "$engine_program"

reports="$session_root/reports"
"$watcher" 1 >"$reports" 2>"$session_root/watcher.log" &
watcher_pid=$!
session_pids="$session_pids $watcher_pid"
attempt=0
until grep -q '^ready$' "$reports"; do
  attempt=$((attempt + 1))
  [ "$attempt" -le 200 ] || { echo "FAIL: the watcher never got ready"; cat "$session_root/watcher.log"; exit 1; }
  sleep 0.05
done

select_engine tolv-echo engine.log
attempt=0
while kill -0 "$watcher_pid" 2>/dev/null; do
  attempt=$((attempt + 1))
  [ "$attempt" -le 200 ] || { echo "FAIL: no report of the selection"; cat "$reports"; exit 1; }
  sleep 0.05
done
if [ "$(tail -n 1 "$reports")" = "tolv-echo" ]; then
  echo "ok: the selection of tolv-echo was reported"
else
  echo "FAIL: reported $(cat "$reports")"
  failures=$((failures + 1))
fi
finish
