# Sourced by the program's tests on an IBus daemon of their own, whose
# arguments begin PROGRAM COMPONENT_TOOL TEST_APPLICATION SESSION_HELPER:
# gives the test its session (ibus_session.sh), writes the program's
# component file where the daemon will read it, and sets program, engine
# (the input source) and settings (the program's settings file), and
# start_proxy, which puts ibus_delay_proxy.py in front of the daemon started
# last: programs given IBUS_ADDRESS="$proxy_address" speak to the daemon
# through it, their messages held back as the file "$rules" says.
program="$1"
component_tool="$2"
export TOLV_IBUS_APPLICATION="$3"
session_helpers=$(dirname "$4")
. "$4"
engine=cn.sarvelun.inputmethod.TolvType
settings="$XDG_CONFIG_HOME/TolvType/$engine.ini"
mkdir -p "$XDG_CONFIG_HOME/TolvType" "$XDG_DATA_HOME/applications"
"$component_tool" >"$IBUS_COMPONENT_PATH/TolvType.xml" || exit 1
# The component's name, which the service owns on the daemon's bus.
export TOLV_IBUS_COMPONENT
TOLV_IBUS_COMPONENT=$(sed -n 's:^ *<name>\(.*\)</name>$:\1:p' "$IBUS_COMPONENT_PATH/TolvType.xml" | head -n 1)
export QT_QPA_PLATFORM=offscreen
rules="$session_root/proxy.rules"
start_proxy() {
  rm -f "$session_root/proxy.socket" "$rules"
  python3 "$(dirname "$0")/ibus_delay_proxy.py" "$session_root/proxy.socket" "$(ibus address)" "$rules" \
    >"$session_root/proxy.log" 2>&1 &
  proxy_pid=$!
  session_pids="$session_pids $proxy_pid"
  await_start "the proxy" proxy.log test -S "$session_root/proxy.socket"
  proxy_address="unix:path=$session_root/proxy.socket"
}
