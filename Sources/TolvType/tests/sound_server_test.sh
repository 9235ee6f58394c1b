#!/bin/sh
# Runs the sound-server tests of the application's test program ($1) against
# a private PulseAudio server with one source, "sine", a 440 Hz tone at
# 44.1 kHz, reachable only through a socket in a temporary folder.
set -eu
tests="$1"
dir="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
mkdir -p "$dir/home" "$dir/runtime"
chmod 700 "$dir/runtime"
# The socket module comes last, so the socket appears once the source is there.
HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  --use-pid-file=false --log-target=stderr --log-level=error \
  -L "module-sine-source rate=44100 frequency=440 source_name=sine" \
  -L "module-native-protocol-unix socket=$dir/runtime/native auth-anonymous=1" &
pid=$!
tries=0
while [ ! -S "$dir/runtime/native" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$pid" 2>/dev/null; then
    echo "the sound server did not start" >&2
    exit 1
  fi
  sleep 0.05
done
PULSE_SERVER="unix:$dir/runtime/native" TOLV_TEST_SOUND_SERVER=1 QT_QPA_PLATFORM=offscreen \
  dbus-run-session -- "$tests" --gtest_filter='SoundServerTest.*' > "$dir/output" 2>&1 || status=$?
cat "$dir/output"
[ "${status:-0}" -eq 0 ] || exit 1
# Every test ran: none was skipped for want of the server.
if grep -q 'SKIPPED' "$dir/output" || ! grep -q '^\[  PASSED  \] 2 tests' "$dir/output"; then
  echo "the sound-server tests did not all run" >&2
  exit 1
fi
