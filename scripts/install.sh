#!/usr/bin/env bash
# Builds TolvType, puts its bundle into the user's input-methods folder and
# registers it as the desktop's IBus input method, writing nothing outside the
# user's folders: the input source (its component in the user's IBus cache),
# the language pack of the input language and the input service, which it
# starts. A running IBus daemon lists the source once it starts again: after
# `ibus restart` or at the next log-in. Where the Debian package provides the
# engine, only the source is enabled.
#   scripts/install.sh
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/quiet_build.sh"
quiet_build TolvType tolv_language_packs tolv_emoji_catalog

folder="${XDG_DATA_HOME:-$HOME/.local/share}/TolvType/InputMethods"
mkdir -p "$folder"
# A new copy beside the old one, swapped in whole, so the running service
# never reads half of two versions.
rm -rf "$folder/TolvType.app.new"
cp -a "$build/TolvType.app" "$folder/TolvType.app.new"
if [ -d "$folder/TolvType.app" ]; then
  "$folder/TolvType.app/Contents/MacOS/TolvType" --stop-for-update "$folder/TolvType.app"
  rm -rf "$folder/TolvType.app"
fi
mv "$folder/TolvType.app.new" "$folder/TolvType.app"
exec "$folder/TolvType.app/Contents/MacOS/TolvType" --install
