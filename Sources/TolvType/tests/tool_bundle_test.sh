#!/bin/sh
# The review tools find their bundle without TOLV_BUNDLE when they run from the
# build tree, and elsewhere refuse to work without one, saying why on standard
# error with status 1 (not an abort, not a silent success).
#   tool_bundle_test.sh EXPECTED_FAMILIES RENDER_SCRIPTS RENDER_BACKDROPS CONTROLS_GALLERY SHORTCUTS
#                       RENDER_CANDIDATES
set -eu
expected=$1
render_scripts=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
unset TOLV_BUNDLE
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"

# In the build tree: the build's bundle and its shipped fonts.
"$render_scripts" "$home/in-tree" >"$home/families.txt"
cut -f1,2 "$home/families.txt" | diff -u "$expected" -

# refuses TEXT TOOL ARGUMENT...: the tool exits with status 1, writes nothing
# into its output folder and says TEXT on standard error.
refuses() {
  text=$1
  shift
  status=0
  "$@" >/dev/null 2>"$home/err.txt" || status=$?
  if [ "$status" != 1 ]; then
    echo "$*: exit status $status, expected 1" >&2
    cat "$home/err.txt" >&2
    exit 1
  fi
  if ! grep -qF "$text" "$home/err.txt"; then
    echo "$*: standard error lacks \"$text\":" >&2
    cat "$home/err.txt" >&2
    exit 1
  fi
  if [ -n "$(ls -A "$home/out" 2>/dev/null)" ]; then
    echo "$*: wrote into its output folder" >&2
    exit 1
  fi
}

TOLV_BUNDLE="$home/none" refuses "cannot read the bundle information $home/none/Info.json" \
  "$render_scripts" "$home/out"

# Outside the build tree with no bundle around.
mkdir -p "$home/bin"
for tool in "$render_scripts" "$3" "$4" "$5" "$6"; do cp "$tool" "$home/bin/"; done
bin=$home/bin
refuses "TOLV_BUNDLE is not set" "$bin/$(basename "$render_scripts")" "$home/out"
refuses "TOLV_BUNDLE is not set" "$bin/$(basename "$3")" "$home/out" 80 60
refuses "TOLV_BUNDLE is not set" "$bin/$(basename "$4")" "$home/out"
refuses "TOLV_BUNDLE is not set" "$bin/$(basename "$5")"
refuses "TOLV_BUNDLE is not set" "$bin/$(basename "$6")" "$home/out"
