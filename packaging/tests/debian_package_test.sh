#!/bin/sh
# The Debian packages on this machine, as a user meets them: apt-get
# installs the program's package with its language packs' package; an IBus
# daemon started as a log-in starts one (no IBUS_COMPONENT_PATH, its
# registry cache in the user's fresh folder, written at an earlier
# log-in before the package came) lists TolvType and starts the installed
# program for an application, which types Chinese and Cyrillic Mongolian
# through it; the program changes nothing below /usr and leaves in the
# user's folder no pack and at most 5 MB; then apt-get purge removes every
# file of both packages and leaves the user's folder as it was.
# Installs into the real /usr, so it needs root, runs once at a time on the
# machine (a lock) and leaves a package alone that it did not install.
#   debian_package_test.sh PACKAGE_FOLDER VERSION TEST_APPLICATION SESSION_HELPER
set -u
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: the test installs the package into /usr, which needs root (CI runs it as root)"
  exit 77
fi
for tool in apt-get dpkg flock; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed"
    exit 77
  fi
done
folder="$(realpath "$1")"
debs="$folder/tolvtype_${2}_amd64.deb $folder/tolvtype-data_${2}_all.deb"
export TOLV_IBUS_APPLICATION="$3"
session_helpers=$(dirname "$4")
. "$4"
engine=cn.sarvelun.inputmethod.TolvType
# The test's own records, apart from the user's folder it compares.
notes=$(mktemp -d /tmp/tolv-package-test-XXXXXX)
: >"$session_root/engine.log"
# A log-in's daemon reads the system's component folder and keeps its cache.
unset IBUS_COMPONENT_PATH

# One run at a time on the machine; a run that died with the package
# installed left its mark, and the next one removes that package first.
mkdir -p /run/lock
exec 9>/run/lock/tolvtype-package-test.lock
if ! flock -w 900 9; then
  echo "FAIL: another run of this test held the lock for 15 minutes"
  exit 1
fi
mark=/var/tmp/tolvtype-package-test.installed
export DEBIAN_FRONTEND=noninteractive
if dpkg-query -W -f='${Status}' tolvtype 2>/dev/null | grep -q ' installed$'; then
  if [ ! -f "$mark" ]; then
    echo "SKIPPED: tolvtype is installed on this machine, not by this test, which would remove it"
    exit 77
  fi
  apt-get purge -y -q tolvtype tolvtype-data >"$notes/purge.log" 2>&1 || { cat "$notes/purge.log"; exit 1; }
fi
rm -f "$mark"

purge_package() {
  [ -f "$mark" ] || return 0
  apt-get purge -y -q tolvtype tolvtype-data >"$notes/purge.log" 2>&1
  status=$?
  rm -f "$mark"
  return "$status"
}
trap 'for pid in $session_pids; do kill "$pid" 2>/dev/null; done; wait 2>/dev/null; purge_package; rm -rf "$notes"; cleanup' EXIT
trap 'exit 1' HUP INT TERM

daemon_pid() { echo "$session_pids" | awk '{print $NF}'; }
start_login_daemon() {
  ibus-daemon --panel=disable --emoji-extension=disable --config=disable >"$session_root/daemon.log" 2>&1 &
  session_pids="$session_pids $!"
  await_start "the IBus daemon" daemon.log daemon_answers
}
# Ends the daemon and the engine it started, as a log-out does.
stop_login_daemon() {
  ibus exit >/dev/null 2>&1
  pid=$(daemon_pid)
  wait "$pid" 2>/dev/null
  session_pids=$(echo "$session_pids" | sed "s/ *$pid\$//")
  attempt=0
  while pgrep -f '^/usr/lib/tolvtype/TolvType' >/dev/null && [ "$attempt" -lt 100 ]; do
    attempt=$((attempt + 1))
    sleep 0.1
  done
}
# The user's folder: every entry with its kind, size and contents' digest.
user_folder() {
  (cd "$HOME" && find . -path ./runtime -prune -o -printf '%y %s %p\n' | LC_ALL=C sort)
  (cd "$HOME" && find . -path ./runtime -prune -o -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum)
}

# An earlier log-in: no TolvType yet, and the daemon's cache written.
start_login_daemon
ibus list-engine | grep -q "$engine" && { echo "FAIL: the daemon lists TolvType before the install"; exit 1; }
stop_login_daemon
[ -n "$(ls -A "$XDG_CACHE_HOME/ibus" 2>/dev/null)" ] || { echo "FAIL: the daemon kept no registry cache"; exit 1; }

touch "$mark"
# shellcheck disable=SC2086 # two file names
if ! apt-get install -y -q --no-install-recommends $debs >"$notes/install.log" 2>&1; then
  cat "$notes/install.log"
  echo "FAIL: apt-get install $debs"
  exit 1
fi
dpkg-query -L tolvtype tolvtype-data | grep -vx '/\.' | LC_ALL=C sort -u >"$notes/package-files"

# The next log-in: the daemon notices the new component and starts the
# installed program for the application.
start_login_daemon
ibus list-engine | grep -q "$engine" || { echo "FAIL: the daemon does not list $engine"; failures=$((failures + 1)); }
# types_in LANGUAGE EXPECTED STEP...: the input language every new input
# context starts in; then the steps typed until the application shows what
# is expected, while the engine loads its language (each try of an engine
# that never starts takes ten seconds).
types_in() {
  printf '[General]\ninput.language="%s"\n' "$1" >"$XDG_CONFIG_HOME/TolvType/$engine.ini"
  expected=$2
  shift 2
  attempt=0
  until [ "$(typed_text "$engine" "$@")" = "$expected" ]; do
    attempt=$((attempt + 1))
    if [ "$attempt" -ge 20 ]; then
      echo "FAIL: $* never typed $expected through the installed engine"
      sed 's/^/  daemon: /' "$session_root/daemon.log"
      failures=$((failures + 1))
      return 1
    fi
    sleep 1
  done
  echo "ok: $* -> $expected"
}
mkdir -p "$XDG_CONFIG_HOME/TolvType"
types_in zh "你好" nihao space && types_in mn_cyrl "сайн " vgay space
pgrep -f '^/usr/lib/tolvtype/TolvType' >/dev/null || { echo "FAIL: the installed program never ran"; failures=$((failures + 1)); }
stop_login_daemon

# The user's folder holds what the user made, no language pack: the packs
# are read where the package put them.
if ls -d "$XDG_DATA_HOME"/TolvType/packs/*/ >/dev/null 2>&1; then
  echo "FAIL: the user's folder holds packs: $(ls "$XDG_DATA_HOME/TolvType/packs")"
  failures=$((failures + 1))
fi
home_kib=$(du -sk --exclude=./runtime "$HOME" | cut -f1)
if [ "$home_kib" -gt 5120 ]; then
  echo "FAIL: the user's folder takes $home_kib KiB after typing, more than 5 MB:"
  (cd "$HOME" && du -ak --exclude=./runtime . | sort -n | tail -n 10)
  failures=$((failures + 1))
else
  echo "ok: the user's folder takes $home_kib KiB and holds no pack"
fi

# Nothing written below /usr: every file as installed, nothing added to the
# package's own folders.
if ! dpkg --verify tolvtype tolvtype-data >"$notes/verify" 2>&1 || [ -s "$notes/verify" ]; then
  echo "FAIL: dpkg --verify: $(cat "$notes/verify")"
  failures=$((failures + 1))
fi
find /usr/lib/tolvtype /usr/share/tolvtype /usr/share/doc/tolvtype /usr/share/doc/tolvtype-data | LC_ALL=C sort >"$notes/present"
if ! comm -23 "$notes/present" "$notes/package-files" >"$notes/added" || [ -s "$notes/added" ]; then
  echo "FAIL: files below /usr that the package does not hold: $(cat "$notes/added")"
  failures=$((failures + 1))
fi

user_folder >"$notes/home-before"
if ! purge_package; then
  cat "$notes/purge.log"
  echo "FAIL: apt-get purge tolvtype"
  exit 1
fi
for package in tolvtype tolvtype-data; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'installed' &&
    { echo "FAIL: $package is still known to dpkg: $(dpkg-query -W -f='${Status}' "$package")"; failures=$((failures + 1)); }
done
while read -r path; do
  # Folders other packages share stay; the package's own files and folders go.
  if [ -e "$path" ] || [ -L "$path" ]; then
    [ -d "$path" ] && [ -n "$(dpkg-query -S "$path" 2>/dev/null)" ] && continue
    echo "FAIL: $path is left after the purge"
    failures=$((failures + 1))
  fi
done <"$notes/package-files"
user_folder >"$notes/home-after"
if ! diff "$notes/home-before" "$notes/home-after" >"$notes/home-changes"; then
  echo "FAIL: the purge changed the user's folder:"
  cat "$notes/home-changes"
  failures=$((failures + 1))
fi
[ "$failures" -gt 0 ] || echo "ok: installed, typed through the installed engine and purged"
finish
