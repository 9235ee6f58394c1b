#!/bin/sh
# Runs the script render tool into a fresh folder, checks that both images
# are PNG files and compares the language and family columns it prints with
# the expected ones.
#   render_scripts_test.sh TOOL EXPECTED
set -eu
tool=$1
expected=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  "$tool" "$home/out" >"$home/families.txt"
for image in scripts.png mongolian_column.png; do
  signature=$(head -c 8 "$home/out/$image" | od -An -tx1 | tr -d ' \n')
  if [ "$signature" != "89504e470d0a1a0a" ]; then
    echo "$image is no PNG file" >&2
    exit 1
  fi
done
cut -f1,2 "$home/families.txt" | diff -u "$expected" -
