#!/bin/sh
# The fcitx5 add-on's package on this machine, as an fcitx5 user meets it:
# apt-get installs it with the program's package; an fcitx5 started as a
# log-in (no add-on folder of a build, nothing of TolvType in the user's
# folder but the group that lists it) loads the add-on from its own folder,
# which starts the installed program, and a field types Chinese and Cyrillic
# Mongolian through it; then apt-get purge removes both packages' files.
# Installs into the real /usr, so it needs root and runs once at a time on
# the machine (the program's package test shares its lock).
#   debian_package_fcitx5_test.sh PACKAGE_FOLDER VERSION TESTS_FOLDER
set -u
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: the test installs the packages into /usr, which needs root (CI runs it as root)"
  exit 77
fi
for tool in apt-get dpkg flock; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed"
    exit 77
  fi
done
# The session helper runs this script again under a session bus of its own,
# with the helper's arguments: the installed program and fcitx5's own
# add-on folder; this script's own go along in the environment.
export TOLV_PACKAGE_FOLDER="${TOLV_PACKAGE_FOLDER:-$(realpath "$1")}"
export TOLV_PACKAGE_VERSION="${TOLV_PACKAGE_VERSION:-$2}"
export TOLV_FCITX5_TESTS="${TOLV_FCITX5_TESTS:-$3}"
debs="$TOLV_PACKAGE_FOLDER/tolvtype_${TOLV_PACKAGE_VERSION}_amd64.deb"
debs="$debs $TOLV_PACKAGE_FOLDER/tolvtype-data_${TOLV_PACKAGE_VERSION}_all.deb"
debs="$debs $TOLV_PACKAGE_FOLDER/tolvtype-fcitx5_${TOLV_PACKAGE_VERSION}_amd64.deb"
set -- /usr/lib/tolvtype/TolvType "" /usr/lib/x86_64-linux-gnu/fcitx5
. "$TOLV_FCITX5_TESTS/fcitx5_session.sh"
notes=$(mktemp -d /tmp/tolv-package-test-XXXXXX)

mkdir -p /run/lock
exec 9>/run/lock/tolvtype-package-test.lock
if ! flock -w 900 9; then
  echo "FAIL: another run of a package test held the lock for 15 minutes"
  exit 1
fi
mark=/var/tmp/tolvtype-package-test.installed
export DEBIAN_FRONTEND=noninteractive
if dpkg-query -W -f='${Status}' tolvtype 2>/dev/null | grep -q ' installed$'; then
  if [ ! -f "$mark" ]; then
    echo "SKIPPED: tolvtype is installed on this machine, not by this test, which would remove it"
    exit 77
  fi
  apt-get purge -y -q tolvtype-fcitx5 tolvtype tolvtype-data >"$notes/purge.log" 2>&1 || { cat "$notes/purge.log"; exit 1; }
fi
rm -f "$mark"
purge_packages() {
  [ -f "$mark" ] || return 0
  apt-get purge -y -q tolvtype-fcitx5 tolvtype tolvtype-data >"$notes/purge.log" 2>&1
  status=$?
  rm -f "$mark"
  return "$status"
}
trap 'purge_packages; rm -rf "$notes"; cleanup' EXIT
trap 'exit 1' HUP INT TERM

touch "$mark"
# shellcheck disable=SC2086
if ! apt-get install -y -q --no-install-recommends $debs >"$notes/install.log" 2>&1; then
  cat "$notes/install.log"
  echo "FAIL: apt-get install $debs"
  exit 1
fi
dpkg-query -L tolvtype-fcitx5 | grep -vx '/\.' | LC_ALL=C sort >"$notes/package-files"

use_language zh
start_fcitx5
await_front "1 text: 你好|1 preedit: |1 candidates: " nihao +space
use_language mn_cyrl
await_front "1 text: сайн |1 preedit: |1 candidates: " vgay +space
pgrep -f '^/usr/lib/tolvtype/TolvType' >/dev/null || { echo "FAIL: the installed program never ran"; failures=$((failures + 1)); }

for pid in $session_pids $(service_pid); do kill "$pid" 2>/dev/null; done
wait 2>/dev/null
session_pids=""
if ! purge_packages; then
  cat "$notes/purge.log"
  echo "FAIL: apt-get purge"
  exit 1
fi
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    [ -d "$path" ] && [ -n "$(dpkg-query -S "$path" 2>/dev/null)" ] && continue
    echo "FAIL: $path is left after the purge"
    failures=$((failures + 1))
  fi
done <"$notes/package-files"
[ "$failures" -gt 0 ] || echo "ok: installed, typed through the installed add-on and purged"
finish
