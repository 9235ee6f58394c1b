#!/bin/sh
# Runs a command with a Secret Service of its own on the current session bus
# (run it inside dbus-run-session): a fresh gnome-keyring-daemon whose login
# keyring is created and unlocked with a random test password, which the
# command finds in TOLV_TEST_KEYRING_PASSWORD. The daemon and its files are
# gone when the command ends.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/tolv-keyring-XXXXXX") || exit 1
mkdir -m 700 "$root/runtime"
TOLV_TEST_KEYRING_PASSWORD="keyring-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
export TOLV_TEST_KEYRING_PASSWORD
printf '%s' "$TOLV_TEST_KEYRING_PASSWORD" |
  HOME="$root" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime" \
    gnome-keyring-daemon --foreground --unlock --components=secrets >"$root/daemon.log" 2>&1 &
daemon=$!

owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null | grep -q true
}
tries=0
until owned; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$daemon" 2>/dev/null; then
    echo "with_keyring: gnome-keyring-daemon did not come up" >&2
    cat "$root/daemon.log" >&2
    kill "$daemon" 2>/dev/null
    rm -rf "$root"
    exit 1
  fi
  sleep 0.05
done

"$@"
status=$?
kill "$daemon" 2>/dev/null
wait "$daemon" 2>/dev/null
rm -rf "$root"
exit "$status"
