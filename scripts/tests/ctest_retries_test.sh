#!/usr/bin/env bash
# scripts/lib/ctest_retries.sh on a small CTest project of its own: a failed
# desktop test runs once more and is named, any other failed test fails the
# run without a retry.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/ctest_retries.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each test passes when its marker exists; "flaky" tests create it on their
# first run, so they fail once and pass after.
mkdir -p "$work/src" "$work/markers"
cat > "$work/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(retries NONE)
enable_testing()
function(flaky name label)
  add_test(NAME \${name} COMMAND sh -c "test -e '$work/markers/\${name}' || { touch '$work/markers/\${name}'; exit 1; }")
  set_tests_properties(\${name} PROPERTIES LABELS "\${label}")
endfunction()
flaky(desktop.flaky ibus)
flaky(unit.flaky ime_core)
flaky(package.flaky "package;fcitx5")
add_test(NAME desktop.broken COMMAND false)
set_tests_properties(desktop.broken PROPERTIES LABELS gnome)
add_test(NAME unit.steady COMMAND true)
set_tests_properties(unit.steady PROPERTIES LABELS ime_core)
CMAKE
cmake -S "$work/src" -B "$work/build" > /dev/null

fail() {
  echo "ctest retries: $*" >&2
  cat "$work/out" >&2
  exit 1
}

# run EXPECTED_STATUS CTEST_ARGS...: a fresh run, its output in $work/out.
run() {
  local expected="$1" status=0
  shift
  rm -f "$work"/markers/*
  ctest_with_retries "$work/build" "$@" > "$work/out" 2>&1 || status=$?
  if [ "$expected" = 0 ]; then
    [ "$status" -eq 0 ] || fail "$* exited $status, expected success"
  else
    [ "$status" -ne 0 ] || fail "$* succeeded, expected a failure"
  fi
}
has() { grep -qxF -- "$1" "$work/out" || fail "no line \"$1\""; }
lacks() { ! grep -q -- "$1" "$work/out" || fail "a line with \"$1\""; }

run 0 -R 'unit\.steady'
lacks retrying
run 0 -R 'desktop\.flaky|package\.flaky|unit\.steady'
has "passed only on its retry: desktop.flaky"
has "passed only on its retry: package.flaky"
[ "$(tail -1 "$work/out")" = "tests: 3 passed, 0 failed" ] || fail "the run's own closing line is missing"
run 1 -R 'unit\.flaky'
has "failed, not retried: unit.flaky"
lacks retrying
run 1 -R 'desktop\.broken'
has "failed again on its retry: desktop.broken"
run 1
has "passed only on its retry: desktop.flaky"
has "failed again on its retry: desktop.broken"
has "failed, not retried: unit.flaky"
has "tests: 3 passed, 2 failed"
echo ok
