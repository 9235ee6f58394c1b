# Sourced by the program's tests on an IBus daemon of their own, whose
# arguments begin PROGRAM COMPONENT_TOOL TEST_APPLICATION SESSION_HELPER:
# gives the test its session (ibus_session.sh), writes the program's
# component file where the daemon will read it, and sets program, engine
# (the input source) and settings (the program's settings file).
program="$1"
component_tool="$2"
export TOLV_IBUS_APPLICATION="$3"
. "$4"
engine=cn.sarvelun.inputmethod.TolvType
settings="$XDG_CONFIG_HOME/TolvType/$engine.ini"
mkdir -p "$XDG_CONFIG_HOME/TolvType" "$XDG_DATA_HOME/applications"
"$component_tool" >"$IBUS_COMPONENT_PATH/TolvType.xml" || exit 1
export QT_QPA_PLATFORM=offscreen
