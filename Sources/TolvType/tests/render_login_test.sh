#!/bin/sh
# Runs the sign-in render tool into a fresh folder and checks that it wrote
# its four PNG images and that the appearances and states differ.
#   render_login_test.sh TOOL
set -eu
tool=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  "$tool" "$home/out" >"$home/printed.txt"
for image in login-light.png login-dark.png login-countdown.png login-rtl.png; do
  grep -q "^$image	760x608\$" "$home/printed.txt"
  signature=$(head -c 8 "$home/out/$image" | od -An -tx1 | tr -d ' \n')
  if [ "$signature" != "89504e470d0a1a0a" ]; then
    echo "$image is no PNG file" >&2
    exit 1
  fi
done
for other in login-dark.png login-countdown.png login-rtl.png; do
  if cmp -s "$home/out/login-light.png" "$home/out/$other"; then
    echo "login-light.png and $other are the same" >&2
    exit 1
  fi
done
