#!/bin/sh
# Runs the controls gallery into a fresh folder and checks that it wrote both
# images of every control and the two of the vertical Mongolian paragraph as
# PNG files, in the factory theme.
#   controls_gallery_test.sh TOOL
set -eu
tool=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  "$tool" "$home/out" >"$home/printed.txt"
grep -qx 'theme	minimal' "$home/printed.txt"
for image in controls-light.png controls-dark.png mongolian-paragraph-light.png mongolian-paragraph-dark.png; do
  signature=$(head -c 8 "$home/out/$image" | od -An -tx1 | tr -d ' \n')
  if [ "$signature" != "89504e470d0a1a0a" ]; then
    echo "$image is no PNG file" >&2
    exit 1
  fi
done
for name in controls mongolian-paragraph; do
  if cmp -s "$home/out/$name-light.png" "$home/out/$name-dark.png"; then
    echo "the light and dark images of $name are the same" >&2
    exit 1
  fi
done
