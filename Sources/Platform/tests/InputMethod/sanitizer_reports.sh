#!/bin/sh
# Runs a desktop test in a sanitizer build, where CMake puts this script in
# front of every desktop test's command: what a sanitizer finds in any
# process of ours that the test starts fails the test. Those processes (the
# service, its keeper, the test's own programs) mostly report as they end,
# after the test has stopped them, into logs the test prints only when a
# case fails. Here every process started under the test writes its reports
# into a folder of the test's own instead; once the test has ended, and every
# process that was given that folder with it, each report there is printed
# and fails the test.
#
#   sh sanitizer_reports.sh COMMAND...
#
# The status is the command's, 1 when a report was written. The session
# helpers see TOLV_SANITIZER_REPORTS set: they give the processes they stop
# the time their exit check takes, and leave the logs of what they started
# in that folder as they end. Beside AddressSanitizer, GCC's
# undefined-behaviour checker writes to the process's error output whatever
# its log_path says, so its reports are looked for in those logs.
set -u
reports=$(mktemp -d "${TMPDIR:-/tmp}/tolv-sanitizer-XXXXXX") || exit 1
# Each report in a file named after its program and process; the table of
# the suppressions that matched would be a file of its own.
report_options="log_path=$reports/report:log_exe_name=1:print_suppressions=0"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}$report_options"
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}$report_options"
UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}$report_options"
TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}$report_options"
TOLV_SANITIZER_REPORTS="$reports"
export ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS TOLV_SANITIZER_REPORTS

"$@"
status=$?
# From here on no process started is given the folder.
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS TOLV_SANITIZER_REPORTS

# The processes given the folder: a test may stop one without waiting for
# it, and it writes its leak report only at the very end.
carriers() {
  grep -alsF "$report_options" /proc/[0-9]*/environ | sed 's|^/proc/\([0-9]*\)/environ$|\1|'
}
tries=0
while left=$(carriers) && [ -n "$left" ] && [ "$tries" -lt 600 ]; do
  tries=$((tries + 1))
  sleep 0.1
done
for pid in $left; do
  echo "note: process $pid ($(cat "/proc/$pid/comm" 2>/dev/null)) still runs a minute after the test; its reports are not checked"
done

found=0
for report in "$reports"/report.*; do
  [ -f "$report" ] || continue
  found=1
  program=${report#"$reports"/report.}
  echo "FAIL: a sanitizer report of ${program%.*} (process ${report##*.}):"
  cat "$report"
done
for log in "$reports"/*.log; do
  grep -qE "(:[0-9]+:[0-9]+|<unknown>): runtime error: " "$log" 2>/dev/null || continue
  found=1
  echo "FAIL: undefined behaviour reported in ${log##*/}:"
  grep -E -A 12 "(:[0-9]+:[0-9]+|<unknown>): runtime error: " "$log"
done
rm -rf "$reports"
[ "$found" = 0 ] || exit 1
exit "$status"
