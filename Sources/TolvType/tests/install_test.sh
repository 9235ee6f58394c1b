#!/bin/sh
# The installer on a desktop of the test's own, whose daemon starts from the
# user's registry cache as a log-in's does: the bundle is put into the user's
# input-methods folder, "--install" registers the input source (its
# component in the user's folder and in the user's IBus cache, nothing among
# the system's components), starts one service that answers ready over the
# handshake and enables the source, and says that the running daemon lists
# it once restarted; a second install at the same time waits for the first;
# after `ibus restart` the daemon lists the engine and the install reports
# it selectable; the self-check passes; "--uninstall" refuses while
# TolvType is selected and disables it otherwise; on GNOME the source is
# added to and removed from GNOME's own input sources instead of IBus's
# preloaded engines; where a system package provides the engine, the install
# writes no component of its own and only enables the source; after a crash
# of the service and a restart of the daemon, the daemon starts the service
# again by itself; "--stop-for-update" ends the service, which quits
# cleanly; an install read through a pipe returns although the service it
# started runs on.
#   install_test.sh BUNDLE TEST_APPLICATION SESSION_HELPER
set -u
bundle_source="$1"
export TOLV_IBUS_APPLICATION="$2"
session_helpers=$(dirname "$3")
. "$3"
# Settings that last from one process to the next, like the desktop's.
export GSETTINGS_BACKEND=keyfile QT_QPA_PLATFORM=offscreen

folder="$XDG_DATA_HOME/TolvType/InputMethods"
bundle="$folder/TolvType.app"
program="$bundle/Contents/MacOS/TolvType"
engine=cn.sarvelun.inputmethod.TolvType
mkdir -p "$folder"
cp -al "$bundle_source" "$bundle" 2>/dev/null || cp -a "$bundle_source" "$bundle"

# run NAME ARGUMENT...: runs the program, keeping its output in NAME.out.
run() {
  name="$1"
  shift
  status=0
  "$program" "$@" >"$session_root/$name.out" 2>&1 || status=$?
}
check() {
  if grep -qxF -- "$2" "$session_root/$1.out"; then return; fi
  echo "FAIL: $1 lacks the line \"$2\""
  sed 's/^/  /' "$session_root/$1.out"
  failures=$((failures + 1))
}
check_status() {
  if [ "$status" = "$2" ]; then return; fi
  echo "FAIL: $1 exited with $status, expected $2"
  sed 's/^/  /' "$session_root/$1.out"
  failures=$((failures + 1))
}
services() { pgrep -u "$(id -u)" -f -x "$program" | wc -l; }
check_value() {
  if [ "$2" = "$3" ]; then return; fi
  echo "FAIL: $1 is $2, expected $3"
  failures=$((failures + 1))
}
sources() { gsettings get org.gnome.desktop.input-sources sources; }
preloaded() { gsettings get org.freedesktop.ibus.general preload-engines; }

lists_engine() { ibus list-engine 2>/dev/null | grep -q "$engine"; }
daemon_lists() {
  poll 201 0.05 lists_engine && return
  echo "FAIL: $1"
  sed 's/^/  daemon: /' "$session_root/daemon.log"
  failures=$((failures + 1))
}

mkdir -p "$XDG_CONFIG_HOME/TolvType"
printf '[General]\ninput.language="mn_cyrl"\n' >"$XDG_CONFIG_HOME/TolvType/$engine.ini"
daemon_cache=auto
start_daemon
# The folder of the system's components, as a user sees it.
chmod 555 "$IBUS_COMPONENT_PATH"
restart_hint="△ TolvType 已登记并启用；运行中的 IBus 重启后才列出它：请运行 ibus restart，或注销后重新登录。"

# Two installs at once: one starts the service, the other waits on the
# launch lock and finds it ready; there is one service. The running daemon
# lists only the components it read at its start.
"$program" --install >"$session_root/second.out" 2>&1 &
second=$!
run install --install
check_status install 1
wait "$second"
status=$?
check_status second 1
check install "$restart_hint"
check second "$restart_hint"
grep -q '^✓ TolvType 输入服务已就绪 (pid=[0-9]*)$' "$session_root/install.out" "$session_root/second.out" ||
  { echo "FAIL: no install reported the ready service"; failures=$((failures + 1)); }
[ "$(services)" = 1 ] || { echo "FAIL: $(services) services run, expected one"; failures=$((failures + 1)); }
# Nothing among the system's components; the user's registry cache holds the
# engine, so that the restarted daemon knows it.
[ -z "$(ls -A "$IBUS_COMPONENT_PATH")" ] ||
  { echo "FAIL: the install wrote among the system's components: $(ls -A "$IBUS_COMPONENT_PATH")"; failures=$((failures + 1)); }
ibus read-cache 2>/dev/null | grep -q "<name>$engine</name>" ||
  { echo "FAIL: the user's IBus cache lacks the engine"; failures=$((failures + 1)); }
ibus restart >/dev/null 2>&1
daemon_lists "the restarted daemon does not list the engine"
run install --install
check_status install 0
check install "✓ TolvType 输入源已启用，可从系统输入菜单选择"
check install "  TolvType: enabled=true, selectable=true, name=TolvType"
check install "以上 IBus 状态不代替真实输入法菜单验证；可另开进程运行 --doctor 复查。"

run doctor --doctor
check_status doctor 0
check doctor "  ✓ 位置正确"
check doctor "自检通过。"

run uninstall --uninstall
check_status uninstall 0
check uninstall "✓ TolvType 输入源已停用"

# On GNOME the source is one of GNOME's input sources; the user's own stay.
gsettings set org.gnome.desktop.input-sources sources "[('xkb', 'us')]"
before=$(preloaded)
export XDG_CURRENT_DESKTOP=ubuntu:GNOME
run gnome --install
check_status gnome 0
check_value "GNOME's sources after the install" "$(sources)" "[('xkb', 'us'), ('ibus', '$engine')]"
check_value "IBus's preloaded engines on GNOME" "$(preloaded)" "$before"
run gnome-off --uninstall
check_status gnome-off 0
check gnome-off "✓ TolvType 输入源已停用"
check_value "GNOME's sources after the uninstall" "$(sources)" "[('xkb', 'us')]"
unset XDG_CURRENT_DESKTOP

# Selected, the source is not disabled.
run again --install
check_status again 0
ibus engine "$engine" >/dev/null 2>&1
run refused --uninstall
check_status refused 1
check refused "✗ 请先通过系统输入菜单切换到其他输入法，再运行卸载。"

# The service crashes; the daemon, restarted, knows the component from the
# cache and starts the service again for the next application. The keeper
# starts it again too: of the two, one serves and the other ends, in a
# sanitizer build once that build's slower start and exit are done.
for pid in $(pgrep -u "$(id -u)" -f -x "$program"); do kill -9 "$pid"; done
ibus restart >/dev/null 2>&1
daemon_lists "the restarted daemon does not know the component"
await_typing "$engine" "сайн " vgay space
surplus_tries=200
[ -z "${TOLV_SANITIZER_REPORTS:-}" ] || surplus_tries=1200
poll "$surplus_tries" 0.05 prints 1 services || {
  echo "FAIL: the daemon did not start one service again: $(services) services run"
  pgrep -a -u "$(id -u)" -f "$bundle/" | sed 's/^/  /'
  failures=$((failures + 1))
}

run stop --stop-for-update
check_status stop 0
check stop "✓ 旧 TolvType 服务已正常退出"
[ "$(services)" = 0 ] || { echo "FAIL: the service still runs after the stop"; failures=$((failures + 1)); }

# An install that a script reads through a pipe starts the service and
# returns: the service keeps none of the install's streams. A sanitizer
# build, which unwinds every allocation here the slow way, takes longer to
# start it.
piped_limit=10
[ -z "${TOLV_SANITIZER_REPORTS:-}" ] || piped_limit=60
if timeout "$piped_limit" sh -c '{ "$1" --install 2>&1; echo "exit status $?"; } | cat' sh "$program" >"$session_root/piped.out"; then
  status=$(sed -n 's/^exit status //p' "$session_root/piped.out")
else
  status="no end within $piped_limit s"
fi
check_status piped 0
[ "$(services)" = 1 ] || { echo "FAIL: the piped install did not start the service"; failures=$((failures + 1)); }
run stop --stop-for-update

# A system package provides the engine: the install removes the user's own
# component (it would offer the engine twice) and only enables the source.
chmod 755 "$IBUS_COMPONENT_PATH"
cat >"$IBUS_COMPONENT_PATH/tolvtype.xml" <<EOF
<?xml version="1.0" encoding="utf-8"?>
<component>
  <name>cn.sarvelun.inputmethod.TolvType_Connection</name>
  <description>TolvType</description>
  <exec>$program</exec>
  <version>1</version>
  <license>Proprietary</license>
  <author>TolvType</author>
  <homepage>https://example.org</homepage>
  <textdomain>TolvType</textdomain>
  <engines>
    <engine>
      <name>$engine</name>
      <longname>TolvType</longname>
      <description>TolvType</description>
      <language>other</language>
      <layout>default</layout>
    </engine>
  </engines>
</component>
EOF
chmod 555 "$IBUS_COMPONENT_PATH"
run unselect --uninstall
run package --install
check_status package 0
check package "· 系统软件包已提供 TolvType 输入法($IBUS_COMPONENT_PATH/tolvtype.xml)：只为本用户启用输入源，不另写组件。"
check package "✓ TolvType 输入源已启用，可从系统输入菜单选择"
[ ! -e "$XDG_DATA_HOME/TolvType/ibus-component/$engine.xml" ] ||
  { echo "FAIL: the user's own component is still there"; failures=$((failures + 1)); }
[ ! -e "$XDG_CONFIG_HOME/environment.d/60-tolvtype-ibus.conf" ] ||
  { echo "FAIL: the session still names the user's component folder"; failures=$((failures + 1)); }
[ "$(ls "$IBUS_COMPONENT_PATH")" = tolvtype.xml ] ||
  { echo "FAIL: the install wrote among the system's components: $(ls "$IBUS_COMPONENT_PATH")"; failures=$((failures + 1)); }
[ "$(services)" = 0 ] || { echo "FAIL: the install started a service of its own"; failures=$((failures + 1)); }
ibus restart >/dev/null 2>&1
daemon_lists "the restarted daemon does not list the package's engine"
chmod 755 "$IBUS_COMPONENT_PATH"

finish
