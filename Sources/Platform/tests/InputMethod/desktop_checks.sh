# Sourced by the desktop tests' session helpers (ibus_session.sh,
# fcitx5_session.sh) after desktop_waits.sh: what a test's window or client
# shows after its steps, and the checks of it. The helpers set session_root,
# where each program's log goes, and failures, the count of failed checks.
#
#   lines_shown LOG PROGRAM...
#                    what PROGRAM prints, its lines joined by "|"; what it
#                    writes to standard error goes to LOG.log
#   expect_shown SHOW LOG EXPECTED COUNT ARGUMENT...
#                    runs SHOW with the arguments, of which the first COUNT
#                    are no steps, and compares what it shows with EXPECTED;
#                    a failure prints the log SHOW kept in LOG.log
#   expect_shown_like SHOW LOG PATTERN COUNT ARGUMENT...
#                    the same with a pattern (shell wildcards)
#   await_shown SHOW EXPECTED COUNT ARGUMENT...
#                    runs SHOW again and again until it shows EXPECTED, for
#                    up to a minute
#   await_shown_like SHOW PATTERN COUNT ARGUMENT...
#                    the same with a pattern

lines_shown() {
  lines_log="$1"
  shift
  "$@" 2>"$session_root/$lines_log.log" | paste -sd '|'
}

expect_shown() { check_shown prints 1 "$@"; }
expect_shown_like() { check_shown prints_like 1 "$@"; }
await_shown() {
  await_show="$1"
  shift
  check_shown prints 60 "$await_show" "" "$@"
}
await_shown_like() {
  await_show="$1"
  shift
  check_shown prints_like 60 "$await_show" "" "$@"
}

# check_shown MATCH TRIES SHOW LOG EXPECTED COUNT ARGUMENT...: SHOW's output
# matched (prints, prints_like) a second apart at most TRIES times; a failure
# prints the last output and, with a LOG, that log.
check_shown() {
  check_match="$1" check_tries="$2" check_show="$3" check_log="$4" check_expected="$5" check_count="$6"
  shift 6
  if poll "$check_tries" 1 "$check_match" "$check_expected" "$check_show" "$@"; then
    shift "$check_count"
    echo "ok: $* -> $shown"
    return
  fi
  shift "$check_count"
  echo "FAIL: $*"
  echo "  expected: $check_expected"
  echo "  actual:   $shown"
  [ -z "$check_log" ] || sed "s/^/  $check_log: /" "$session_root/$check_log.log"
  failures=$((failures + 1))
}
