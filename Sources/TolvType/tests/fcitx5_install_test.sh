#!/bin/sh
# The installer on an fcitx5 desktop of the test's own: with neither IBus nor
# fcitx5 running the service, the self-check and the installer name both;
# with fcitx5, "--install" puts the add-on's .conf files into the user's
# fcitx5 folder, where fcitx5 finds TolvType's input methods (one per
# language beside it, whose configure button opens TolvType's settings),
# starts the service and adds TolvType to fcitx5's input-method group, says
# that fcitx5's Left Shift hot key takes the Shift tap and changes it only
# when the user answers yes on a terminal; the self-check reports fcitx5;
# "--uninstall" removes TolvType from the group.
#   fcitx5_install_test.sh BUNDLE ADDON_OUTPUT SYSTEM_ADDON_FOLDER
set -u
bundle_source="$1"
. "$(dirname "$0")/fcitx5_session.sh"

folder="$XDG_DATA_HOME/TolvType/InputMethods"
bundle="$folder/TolvType.app"
program="$bundle/Contents/MacOS/TolvType"
mkdir -p "$folder"
cp -al "$bundle_source" "$bundle" 2>/dev/null || cp -a "$bundle_source" "$bundle"

run() {
  name="$1"
  shift
  status=0
  "$program" "$@" >"$session_root/$name.out" 2>&1 </dev/null || status=$?
}
check() {
  if grep -qxF -- "$2" "$session_root/$1.out"; then return; fi
  echo "FAIL: $1 lacks the line \"$2\""
  sed 's/^/  /' "$session_root/$1.out"
  failures=$((failures + 1))
}
# check_part NAME TEXT: the output NAME holds TEXT within a line.
check_part() {
  if grep -qF -- "$2" "$session_root/$1.out"; then return; fi
  echo "FAIL: $1 lacks \"$2\""
  sed 's/^/  /' "$session_root/$1.out"
  failures=$((failures + 1))
}
check_status() {
  if [ "$status" = "$2" ]; then return; fi
  echo "FAIL: $1 exited with $status, expected $2"
  sed 's/^/  /' "$session_root/$1.out"
  failures=$((failures + 1))
}
check_value() {
  if [ "$2" = "$3" ]; then return; fi
  echo "FAIL: $1 is $2, expected $3"
  failures=$((failures + 1))
}
controller() {
  gdbus call --session --dest org.fcitx.Fcitx5 --object-path /controller --method "org.fcitx.Fcitx.Controller1.$@"
}
group_lists_tolvtype() { controller InputMethodGroupInfo Default | grep -c "'tolvtype'"; }
# The keys of fcitx5's hot key that switches between the first and the
# current input method, as fcitx5 holds them now.
shift_switches() {
  "$front_python" -c '
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
value = bus.call_sync("org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1", "GetConfig",
                      GLib.Variant("(s)", ("fcitx://config/global",)), None, 0, -1, None).unpack()[0]
keys = value["Hotkey"]["AltTriggerKeys"]
# fcitx5 gives a list without keys as an empty string.
print(" ".join(keys.values()) if isinstance(keys, dict) else keys)'
}

# TolvType's input methods that fcitx5 lists: "NAME TITLE LABEL LANGUAGE",
# joined by "|".
available_input_methods() {
  "$front_python" -c '
from gi.repository import Gio
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
listed = bus.call_sync("org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1", "AvailableInputMethods",
                       None, None, 0, -1, None).unpack()[0]
print("|".join(sorted(" ".join((name, title, label, language)) for name, title, _, _, label, language, _ in listed
                      if name == "tolvtype" or name.startswith("cn.sarvelun.inputmethod.TolvType."))))'
}
tolvtype_ims="cn.sarvelun.inputmethod.TolvType.bo TolvType བོད་ཡིག (Tibetan) BO bo|\
cn.sarvelun.inputmethod.TolvType.kk_arab TolvType قازاقشا (Kazakh) KK kk|\
cn.sarvelun.inputmethod.TolvType.latin TolvType ABC (Latin) En en|\
cn.sarvelun.inputmethod.TolvType.mn_cyrl TolvType Монгол (Cyrillic Mongolian) MN mn|\
cn.sarvelun.inputmethod.TolvType.mvf TolvType ᠮᠣᠩᠭᠣᠯ (Traditional Mongolian) MO mn|\
cn.sarvelun.inputmethod.TolvType.ug TolvType ئۇيغۇرچە (Uyghur) UG ug|\
cn.sarvelun.inputmethod.TolvType.zh TolvType 中文 (Chinese) 中 zh_CN|\
tolvtype TolvType T *"
# settings_command IM: the command the button of the input method IM's
# configuration runs, as fcitx5's configuration tool shows it.
settings_command() {
  "$front_python" -c '
import sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
_, types = bus.call_sync("org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1", "GetConfig",
                         GLib.Variant("(s)", ("fcitx://config/inputmethod/" + sys.argv[1],)), None, 0, -1,
                         None).unpack()
print(" ".join(properties["External"] for _, options in types for _, kind, _, _, properties in options
               if kind == "External"))' "$1"
}

use_language mn_cyrl

# Neither framework: the service, the self-check and the installer name both.
run service
check_status service 1
check service "会话中既没有 IBus 守护进程，也没有 fcitx5：没有可服务的输入法框架"
run doctor_alone --doctor
check doctor_alone "输入法框架: ✗ 会话中既没有运行 IBus，也没有运行 fcitx5"
run install_alone --install
check_status install_alone 1
check install_alone "✗ 会话中既没有运行 IBus，也没有运行 fcitx5：IBus 在下次登录时读取 TolvType 的登记；在 fcitx5 桌面上，请在 fcitx5 运行时再运行 --install。"

start_fcitx5 keyboard-us
check_value "the group before the install" "$(group_lists_tolvtype)" 0
run install --install
check_status install 0
check install "✓ TolvType 输入源已启用，可从系统输入菜单选择"
check install "fcitx5 输入源状态(当前进程):"
check install "  TolvType: enabled=true, selectable=true, name=TolvType"
check install "△ fcitx5 的快捷键 Shift_L 先于任何输入法接收左 Shift 单击：在 fcitx5 上用右 Shift 单击切换 TolvType 的英文。"
check install "以上 fcitx5 状态不代替真实输入法菜单验证；可另开进程运行 --doctor 复查。"
grep -q '^✓ TolvType 输入服务已就绪 (pid=[0-9]*)$' "$session_root/install.out" ||
  { echo "FAIL: install did not report the ready service"; failures=$((failures + 1)); }
check_value "the group after the install" "$(group_lists_tolvtype)" 1
check_value "fcitx5's Shift hot key, never changed without asking" "$(shift_switches)" Shift_L
check_value "the add-on's program" "$(cat "$XDG_CONFIG_HOME/fcitx5/conf/tolvtype.conf")" "Program=$program"
for conf in addon/tolvtype.conf $(cd "$bundle/Contents/Resources/fcitx5" && ls inputmethod/*.conf); do
  cmp -s "$bundle/Contents/Resources/fcitx5/$conf" "$XDG_DATA_HOME/fcitx5/$conf" ||
    { echo "FAIL: the user's $conf is not the bundle's"; failures=$((failures + 1)); }
done
# fcitx5 lists TolvType's input method of every language and one of each
# language under its own, each with its symbol; the configure button of
# each opens TolvType's settings.
check_value "fcitx5's list of TolvType's input methods" "$(available_input_methods)" "$tolvtype_ims"
for im in tolvtype cn.sarvelun.inputmethod.TolvType.mn_cyrl; do
  check_value "what the configure button of $im opens" "$(settings_command "$im")" "$program --settings"
done
await_front "1 text: сайн |1 preedit: |1 candidates: " vgay +space
# One service: the add-on, which fcitx5 loads as the first field asks for
# it, starts none before the bus told it whether one is there, and takes
# turns with the installer, so no second one fails beside the installer's,
# and the one that serves is the one the installer reported ready.
check_value "services that failed to start beside the first" \
  "$(cat "$session_root/fcitx5.log" "$session_root/install.out" | grep -c "IMKServer 创建失败")" 0
check_value "the service that serves" "$(service_pid)" \
  "$(sed -n 's/^✓ TolvType 输入服务已就绪 (pid=\([0-9]*\))$/\1/p' "$session_root/install.out")"

# The settings the configure button opens: a window the desktop knows as
# TolvType's by its X class, with TolvType's icon.
if ! command -v xdotool >/dev/null 2>&1 || ! command -v xprop >/dev/null 2>&1; then
  echo "SKIPPED: xdotool or xprop is missing (scripts/setup installs them): the settings window is not looked at"
else
  QT_QPA_PLATFORM=xcb $(settings_command cn.sarvelun.inputmethod.TolvType.ug) >"$session_root/settings.out" 2>&1 &
  settings_pid=$!
  session_pids="$session_pids $settings_pid"
  window=""
  attempt=0
  while [ -z "$window" ] && [ "$attempt" -lt 600 ] && kill -0 "$settings_pid" 2>/dev/null; do
    window=$(xdotool search --onlyvisible --class '^TolvType$' 2>/dev/null | head -n 1)
    attempt=$((attempt + 1))
    sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "FAIL: the configure button's command showed no window of TolvType"
    sed 's/^/  /' "$session_root/settings.out"
    failures=$((failures + 1))
  else
    check_value "the settings window's X class" "$(xprop -id "$window" WM_CLASS)" 'WM_CLASS(STRING) = "TolvType", "TolvType"'
    xprop -id "$window" _NET_WM_ICON | grep -q "^_NET_WM_ICON(CARDINAL) = " ||
      { echo "FAIL: the settings window has no icon"; failures=$((failures + 1)); }
  fi
  kill "$settings_pid" 2>/dev/null
fi

run doctor --doctor
check_status doctor 0
check doctor "输入法框架: fcitx5"
check doctor "  ✓ fcitx5 附加组件库: $addon_output/lib/libtolvtype.so"
check doctor "  △ fcitx5 的快捷键 Shift_L 先于 TolvType 接收左 Shift 单击(右 Shift 单击仍切换英文;可在 fcitx5 配置 → 全局选项 → 快捷键中移除)"
check doctor "输入菜单列出 TolvType 和它的各语种输入源；以上 fcitx5 状态不代替真实菜单验证。"
check doctor "自检通过。"

# Asked on a terminal, the user answers yes: the Shift tap reaches TolvType.
if command -v script >/dev/null 2>&1; then
  printf 'y\n' | script -qec "$program --install" /dev/null 2>&1 | tr -d '\r' >"$session_root/asked.out"
  check_part asked "[y/N] ✓ 已从 fcitx5 的快捷键中移除 Shift_L（fcitx5 已保存）"
  check_value "fcitx5's Shift hot key after the answer" "$(shift_switches)" ""
  # TolvType stays the field's input method: its Latin mode types the word,
  # and either Shift key's tap switches it.
  await_front "1 text: hello сайн hi сайн |1 preedit: |1 candidates: |1 im: tolvtype tolvtype" \
    shift hello +space im shift vgay +space shift_r hi +space shift_r vgay +space im
else
  echo "SKIPPED: script (of util-linux) is missing: the answer on a terminal is not tried"
fi

run uninstall --uninstall
check_status uninstall 0
check uninstall "✓ TolvType 输入源已停用"
check_value "the group after the uninstall" "$(group_lists_tolvtype)" 0

finish
