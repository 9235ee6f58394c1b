# Sourced by scripts/test: `ctest_with_retries BUILD ARGS...` runs the tests of
# the build folder BUILD once each (ARGS go to ctest). The desktop tests race
# real toolkits, daemons and compositors on a loaded machine: one of them
# that failed runs once more, and the run names it. Every other test gets
# one run, so a fault that shows one run in two fails. Returns 0 when every
# test passed, on its retry or before.

ctest_desktop_labels='^(ibus|gnome|clients|fcitx5|package)$'

ctest_with_retries() {
  local build="$1" status=0 retry_status=0 name pattern=''
  shift
  local failed_log="$build/Testing/Temporary/LastTestsFailed.log"
  local failed=() desktop=() retry=() others=() still=()
  rm -f "$failed_log"
  ctest_run "$build" "$@" || status=$?
  [ "$status" -ne 0 ] || return 0
  mapfile -t failed < <(ctest_failed "$failed_log")
  [ "${#failed[@]}" -gt 0 ] || return "$status"

  mapfile -t desktop < <(ctest --test-dir "$build" -N -L "$ctest_desktop_labels" | sed -n 's/^ *Test *#[0-9]*: //p')
  for name in "${failed[@]}"; do
    if printf '%s\n' "${desktop[@]}" | grep -qxF -- "$name"; then retry+=("$name"); else others+=("$name"); fi
  done
  if [ "${#retry[@]}" -gt 0 ]; then
    # Test names hold regular-expression characters (the "." of most).
    for name in "${retry[@]}"; do
      pattern+="${pattern:+|}$(printf '%s' "$name" | sed 's/[][\.*^$+?()|]/\\&/g')"
    done
    echo "retrying ${#retry[@]} failed desktop test(s) once: ${retry[*]}"
    rm -f "$failed_log"
    ctest_run "$build" -R "^($pattern)\$" || retry_status=$?
    mapfile -t still < <(ctest_failed "$failed_log")
    for name in "${retry[@]}"; do
      if [ "$retry_status" -ne 0 ] && printf '%s\n' "${still[@]}" | grep -qxF -- "$name"; then
        echo "failed again on its retry: $name"
      else
        echo "passed only on its retry: $name"
      fi
    done
  fi
  [ "${#others[@]}" -eq 0 ] || echo "failed, not retried: ${others[*]}"
  # The last ctest summary was the retry's: the whole run's closes it.
  local total failures
  total=$(ctest --test-dir "$build" -N "$@" | sed -n 's/^Total Tests: //p')
  failures=$((${#others[@]} + ${#still[@]}))
  echo "tests: $((total - failures)) passed, $failures failed"
  [ "$retry_status" -eq 0 ] && [ "${#others[@]}" -eq 0 ]
}

# A test that waits for ever fails after 15 minutes with its output, rather
# than holding the whole run; a test may set a TIMEOUT of its own.
ctest_run() {
  local build="$1"
  shift
  ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 900 "$@"
}

# The names of the tests that ctest's last run left failed, one a line.
ctest_failed() {
  [ ! -f "$1" ] || sed -n 's/^[0-9]*://p' "$1"
}
