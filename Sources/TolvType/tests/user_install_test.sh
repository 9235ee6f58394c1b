#!/bin/sh
# A per-user install stands alone: a copy of the bundle in the user's
# input-methods folder, run with the build's folder hidden behind an empty
# one, finds every library of its own in its bundle through run paths
# relative to itself, reads its packs in place and types Chinese, leaving in
# the user's folder no pack; as root and as the user nobody. Needs root to
# hide the build's folder in a mount namespace of the test's own.
#   user_install_test.sh BUNDLE BUILD_FOLDER
set -u
bundle_source=$1
build=$2
if [ "$(id -u)" -ne 0 ] || ! unshare --mount true 2>/dev/null; then
  echo "SKIPPED: hiding the build's folder needs root and mount namespaces"
  exit 77
fi
work=$(mktemp -d /tmp/tolv-user-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# check_user USER: the copy in USER's fresh home, run with the build hidden.
check_user() {
  user=$1
  home="$work/$user"
  bundle="$home/data/TolvType/InputMethods/TolvType.app"
  mkdir -p "$(dirname "$bundle")"
  cp -a "$bundle_source" "$bundle"
  chown -R "$user" "$home"
  unshare --mount sh -s "$build" "$bundle" "$home" "$user" <<'CHECK'
build=$1 bundle=$2 home=$3 user=$4
failures=0
fail() {
  echo "FAIL ($user): $*"
  failures=$((failures + 1))
}
mount -t tmpfs none "$build" || { echo "FAIL ($user): the build's folder could not be hidden"; exit 1; }
program="$bundle/Contents/MacOS/TolvType"
for file in "$program" "$bundle"/Contents/MacOS/lib/*.so.*; do
  paths=$(readelf -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
  case "$paths" in
    ''|'$ORIGIN'|'$ORIGIN/lib') ;;
    *) fail "$(basename "$file") searches its libraries in $paths" ;;
  esac
  missing=$(ldd "$file" | grep 'not found')
  [ -z "$missing" ] || fail "$(basename "$file") misses $missing"
done
for private in libnuvesk_common.so.1 libonnxruntime.so.1; do
  ldd "$bundle/Contents/MacOS/lib/libnuvesk_ocr.so.1" | grep -q "$private => $bundle/Contents/MacOS/lib/$private " ||
    fail "the OCR library does not take $private from the bundle"
done
run() {
  setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
    env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    QT_QPA_PLATFORM=offscreen IBUS_ADDRESS= TOLV_BUNDLE= "$program" "$@" >"$home/out" 2>&1
}
run --query zh nihao || fail "--query zh nihao: $(cat "$home/out")"
grep -q "你好" "$home/out" || fail "--query zh nihao does not offer 你好: $(cat "$home/out")"
run --install-packs || fail "--install-packs: $(cat "$home/out")"
if ls -d "$home"/data/TolvType/packs/*/ >/dev/null 2>&1; then
  fail "the user's folder holds packs: $(ls "$home/data/TolvType/packs")"
fi
[ "$failures" = 0 ] && echo "ok ($user): the copy runs alone from its bundle"
exit "$failures"
CHECK
}

status=0
check_user root || status=1
check_user nobody || status=1
exit "$status"
