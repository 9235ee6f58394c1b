# Sourced by the program's tests on an IBus daemon of their own, after
# ibus_session.sh and before the daemon starts: writes the component file of
# the tool named by $component_tool where the daemon reads it, and sets
# engine (the input source) and settings (the program's settings file).
engine=cn.sarvelun.inputmethod.TolvType
settings="$XDG_CONFIG_HOME/TolvType/$engine.ini"
mkdir -p "$XDG_CONFIG_HOME/TolvType" "$XDG_DATA_HOME/applications"
"$component_tool" >"$IBUS_COMPONENT_PATH/TolvType.xml" || exit 1
export QT_QPA_PLATFORM=offscreen
