# Sourced by the fcitx5 end-to-end tests, whose arguments begin PROGRAM
# ADDON_OUTPUT SYSTEM_ADDON_FOLDER: gives the test a session bus, a virtual
# X display, folders of its own and a private fcitx5 that loads TolvType's
# add-on from the build (ADDON_OUTPUT, laid out as the build lays it out;
# an empty ADDON_OUTPUT leaves fcitx5 to its own add-on folder, where a
# package installed it) and starts PROGRAM as its service.
#
#   . fcitx5_session.sh "$@"   (re-runs the calling script under dbus-run-session)
#   use_language CODE          the input language of every new field
#   install_addon_for_user     puts the add-on's .conf files (its input
#                              methods') into the user's fcitx5 folder and
#                              names PROGRAM in its configuration, as the
#                              installer does
#   start_kwin TOOL            starts KDE's compositor headless with fcitx5 as
#                              its input method (see below) in place of
#                              start_fcitx5
#   start_fcitx5 [ITEMS]       starts fcitx5 in the foreground with a profile
#                              whose group lists ITEMS (default
#                              "keyboard-us tolvtype", TolvType active in every
#                              field), and waits until it owns its name; of
#                              the add-ons the tests need none of, only those
#                              TOLV_FCITX5_KEEP names (separated by spaces)
#                              are loaded
#   expect_front EXPECTED STEP...
#                              types the steps through fcitx5's D-Bus front
#                              (fcitx5_front_client.py) and compares the lines
#                              it prints, joined by "|", with the pattern
#                              EXPECTED (shell wildcards)
#   literal TEXT               TEXT as a pattern that matches only itself
#   await_front EXPECTED STEP...
#                              the same, again and again until it matches (a
#                              service still starting or loading its
#                              language), for up to a minute
#   use_gtk                    lets GTK programs type through fcitx5's GTK
#                              module; skips the test (exit 77) without
#                              xdotool, GTK 3 for Python or that module
#   expect_windows SCRIPT COUNT EXPECTED STEP...
#                              types the steps into COUNT GTK windows (the
#                              program SCRIPT opens them) and compares their
#                              texts, joined by "|", with the pattern EXPECTED
#   await_windows SCRIPT COUNT EXPECTED STEP...
#                              the same, again and again as await_front does
#   service_pid                the pid of the TolvType service, or nothing
#   stall_service SECONDS      stops the service for SECONDS, as a busy machine
#                              stalls it, while the test goes on
#   await_stall_end            waits until the stalled service goes on and
#                              answers the add-on again (half a minute at most)
#   finish                     reports and exits
#
# A machine without fcitx5, dbus-run-session, Xvfb or Debian's Python with
# GLib's bindings skips the test (exit 77); scripts/setup installs them.
program="$1"
addon_output="$2"
system_addons="$3"
# This folder, where the D-Bus front's client lies.
tests_folder="${TOLV_FCITX5_TESTS:-$(dirname "$0")}"
. "$tests_folder/../../Platform/tests/InputMethod/desktop_waits.sh"
. "$tests_folder/../../Platform/tests/InputMethod/desktop_checks.sh"
for tool in fcitx5 dbus-run-session Xvfb gdbus; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done
# Debian's own Python, which has GLib's bindings.
front_python=/usr/bin/python3
if ! "$front_python" -c 'from gi.repository import Gio' 2>/dev/null; then
  echo "SKIPPED: GLib for Python is not installed (scripts/setup installs python3-gi)"
  exit 77
fi
if { [ -n "$addon_output" ] && [ ! -f "$addon_output/lib/libtolvtype.so" ]; } || [ ! -d "$system_addons" ]; then
  echo "SKIPPED: the fcitx5 add-on is not built or fcitx5's add-on folder $system_addons is missing"
  exit 77
fi
if [ -z "${TOLV_FCITX5_SESSION:-}" ]; then
  export TOLV_FCITX5_SESSION=1
  exec dbus-run-session -- sh "$0" "$@"
fi

session_root=$(mktemp -d /tmp/tolv-fcitx5-XXXXXX)
export HOME="$session_root"
export XDG_CONFIG_HOME="$session_root/config" XDG_DATA_HOME="$session_root/data"
export XDG_CACHE_HOME="$session_root/cache" XDG_RUNTIME_DIR="$session_root/runtime"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 QT_QPA_PLATFORM=offscreen
export TOLV_FCITX5_LOG="$session_root/fcitx5.log"
if [ -n "$addon_output" ]; then
  export FCITX_ADDON_DIRS="$addon_output/lib:$system_addons"
fi
mkdir -p "$XDG_CONFIG_HOME/fcitx5/conf" "$XDG_CONFIG_HOME/TolvType" "$XDG_DATA_HOME/applications" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY IBUS_ADDRESS GTK_IM_MODULE QT_IM_MODULE XMODIFIERS
settings="$XDG_CONFIG_HOME/TolvType/cn.sarvelun.inputmethod.TolvType.ini"
service=cn.sarvelun.inputmethod.TolvType_Connection
session_pids=""
failures=0

# A sanitizer build's check reads the logs (sanitizer_reports.sh).
cleanup() {
  for pid in $session_pids $(service_pid); do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  [ -z "${TOLV_SANITIZER_REPORTS:-}" ] || cp "$session_root"/*.log "$TOLV_SANITIZER_REPORTS/" 2>/dev/null
  rm -rf "$session_root"
}
trap cleanup EXIT

use_language() {
  printf '[General]\ninput.language="%s"\n' "$1" >"$settings"
}

install_addon_for_user() {
  for kind in addon inputmethod; do
    mkdir -p "$XDG_DATA_HOME/fcitx5/$kind"
    cp "$addon_output/share/fcitx5/$kind/"*.conf "$XDG_DATA_HOME/fcitx5/$kind/"
  done
  printf 'Program=%s\n' "$program" >"$XDG_CONFIG_HOME/fcitx5/conf/tolvtype.conf"
}

# await_start WHAT LOG COMMAND...: waits up to twenty seconds for COMMAND
# to succeed; else the test fails with the log LOG of what did not start.
await_start() {
  what="$1"
  log="$2"
  shift 2
  poll 401 0.05 "$@" || { echo "FAIL: $what did not start"; cat "$session_root/$log"; exit 1; }
}

# Asks the bus daemon, which never starts a service for this question: a
# call to fcitx5's own name before it owns it would start a second fcitx5.
name_has_owner() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}

service_pid() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetConnectionUnixProcessID "$service" 2>/dev/null | sed -n 's/^(uint32 \([0-9]*\),)$/\1/p'
}

stall_service() {
  stalled=$(service_pid)
  [ -n "$stalled" ] || return 0
  kill -STOP "$stalled"
  (
    sleep "$1"
    kill -CONT "$stalled"
  ) &
  stall_job=$!
}

# The add-on says when the service did not answer in time and when it
# answers again.
answers_again() {
  said=$(grep -e "did not answer in time" -e "answers again" "$session_root/fcitx5.log" | tail -n 1)
  case "$said" in *"did not answer in time"*) return 1 ;; esac
}
await_stall_end() {
  [ -n "${stall_job:-}" ] || return 0
  wait "$stall_job"
  stall_job=""
  poll 301 0.1 answers_again
}

# fcitx5_profile ITEMS: fcitx5's group and behaviour, as start_fcitx5 takes them.
fcitx5_profile() {
  {
    printf '[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=tolvtype\n\n'
    index=0
    for item in ${1:-keyboard-us tolvtype}; do
      printf '[Groups/0/Items/%d]\nName=%s\nLayout=\n\n' "$index" "$item"
      index=$((index + 1))
    done
    printf '[GroupOrder]\n0=Default\n'
  } >"$XDG_CONFIG_HOME/fcitx5/profile"
  printf '[Behavior]\nActiveByDefault=True\n' >"$XDG_CONFIG_HOME/fcitx5/config"
}

# fcitx5_disabled ADDON...: fcitx5's add-ons that no test needs, but the
# given ones and those TOLV_FCITX5_KEEP names, joined by commas.
fcitx5_disabled() {
  disabled=""
  for addon in wayland waylandim kimpanel notificationitem notifications clipboard emoji quickphrase spell unicode \
    cloudpinyin pinyin table fcitx4frontend xim imselector punctuation chttrans fullwidth pinyinhelper; do
    case " ${TOLV_FCITX5_KEEP:-} $* " in *" $addon "*) ;; *) disabled="$disabled${disabled:+,}$addon" ;; esac
  done
  echo "$disabled"
}

start_fcitx5() {
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$session_root/display" \
    >"$session_root/xvfb.log" 2>&1 &
  session_pids="$session_pids $!"
  await_start "the virtual X display" xvfb.log test -s "$session_root/display"
  export DISPLAY=":$(cat "$session_root/display")"
  fcitx5_profile "${1:-}"
  fcitx5 --disable="$(fcitx5_disabled)" >"$session_root/fcitx5.log" 2>&1 &
  session_pids="$session_pids $!"
  await_start "fcitx5" fcitx5.log name_has_owner org.fcitx.Fcitx5
}

# start_kwin FAKE_INPUT_TOOL: KDE's compositor run headless on a virtual
# output, with fcitx5 as its input method (it starts fcitx5 and speaks to it
# through Wayland's input-method protocol) and the fake input it offers the
# tool a desktop file names; WAYLAND_DISPLAY names it from then on. The
# compositor runs from a copy of its program: the installed one carries a
# file capability that a container refuses. Skips the test (exit 77)
# without KWin or KDE's service cache builder.
start_kwin() {
  for tool in kwin_wayland kbuildsycoca5; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIPPED: $tool is not installed (scripts/setup installs kwin-wayland)"
      exit 77
    fi
  done
  cp "$(command -v kwin_wayland)" "$session_root/kwin_wayland"
  # KWin gives its fake input only to a program a desktop file names so.
  printf '[Desktop Entry]\nType=Application\nName=Test keys\nExec=%s\nNoDisplay=true\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n' \
    "$1" >"$XDG_DATA_HOME/applications/tolv-test-keys.desktop"
  kbuildsycoca5 --noincremental >"$session_root/sycoca.log" 2>&1
  fcitx5_profile
  printf '#!/bin/sh\nexec fcitx5 --disable=%s "$@"\n' "$(fcitx5_disabled wayland waylandim)" \
    >"$session_root/fcitx5-inputmethod"
  chmod +x "$session_root/fcitx5-inputmethod"
  unset DISPLAY
  "$session_root/kwin_wayland" --virtual --socket tolv-kwin --width 1280 --height 800 --no-lockscreen \
    --no-global-shortcuts --inputmethod "$session_root/fcitx5-inputmethod" >"$session_root/fcitx5.log" 2>&1 &
  session_pids="$session_pids $!"
  await_start "KWin with fcitx5" fcitx5.log name_has_owner org.fcitx.Fcitx5
  export WAYLAND_DISPLAY=tolv-kwin
}

use_gtk() {
  if ! command -v xdotool >/dev/null 2>&1; then
    echo "SKIPPED: xdotool is not installed (scripts/setup installs it)"
    exit 77
  fi
  if ! "$front_python" -c 'import gi; gi.require_version("Gtk", "3.0"); from gi.repository import Gtk' 2>/dev/null; then
    echo "SKIPPED: GTK 3 for Python is not installed (scripts/setup installs python3-gi and gir1.2-gtk-3.0)"
    exit 77
  fi
  if ! ls /usr/lib/*/gtk-3.0/3.0.0/immodules/im-fcitx5.so >/dev/null 2>&1; then
    echo "SKIPPED: fcitx5's GTK 3 module is not installed (scripts/setup installs fcitx5-frontend-gtk3)"
    exit 77
  fi
  export GTK_IM_MODULE=fcitx
}

windows_lines() { lines_shown windows "$front_python" "$@"; }

expect_windows() {
  script="$1"
  count="$2"
  expected="$3"
  shift 3
  expect_shown_like windows_lines windows "$expected" 2 "$script" "$count" "$@"
}

await_windows() {
  script="$1"
  count="$2"
  expected="$3"
  shift 3
  await_shown_like windows_lines "$expected" 2 "$script" "$count" "$@"
}

front_lines() { lines_shown front "$front_python" "$tests_folder/fcitx5_front_client.py" "$@"; }

literal() {
  printf '%s' "$1" | sed 's/[][*?]/[&]/g'
}

expect_front() {
  expected="$1"
  shift
  expect_shown_like front_lines front "$expected" 0 "$@"
}

await_front() {
  expected="$1"
  shift
  await_shown_like front_lines "$expected" 0 "$@"
}

finish() {
  if [ "$failures" -gt 0 ]; then
    sed 's/^/  fcitx5: /' "$session_root/fcitx5.log"
    echo "$failures case(s) failed"
    exit 1
  fi
  exit 0
}
