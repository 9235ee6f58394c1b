#!/usr/bin/env bash
# Removes TolvType from the user's desktop: disables its input source (which
# it refuses while TolvType is the selected input method), stops its service
# and removes the application and its IBus registration. The user's
# dictionary, learning and settings stay.
#   scripts/uninstall.sh
set -euo pipefail

data="${XDG_DATA_HOME:-$HOME/.local/share}/TolvType"
config="${XDG_CONFIG_HOME:-$HOME/.config}"
bundle="$data/InputMethods/TolvType.app"
if [ -x "$bundle/Contents/MacOS/TolvType" ]; then
  "$bundle/Contents/MacOS/TolvType" --uninstall
  "$bundle/Contents/MacOS/TolvType" --stop-for-update "$bundle"
fi
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
# The setup entries of every engine: TolvType's and one per language.
rm -rf "$bundle" "$data/ibus-component" "$config/environment.d/60-tolvtype-ibus.conf" \
  "$applications/ibus-setup-cn.sarvelun.inputmethod.TolvType.desktop" \
  "$applications"/ibus-setup-cn.sarvelun.inputmethod.TolvType.*.desktop
# An earlier version, run as root, put a copy of the component among the
# system's; it names this bundle's program.
system_copy=/usr/share/ibus/component/cn.sarvelun.inputmethod.TolvType.xml
if [ -w "$system_copy" ] && grep -qF "<exec>$bundle/" "$system_copy"; then
  rm -f "$system_copy"
fi
echo "TolvType 已移除；用户词库、自学习和设置仍保留在 $data 与 $config/TolvType。"
