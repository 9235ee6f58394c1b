#!/bin/sh
# Runs every check of the program's render and self-check modes (the
# *_check.sh files beside this script) side by side, each into a temporary
# folder of its own, prints what each said, and fails when any of them fails.
#   run_all.sh PROGRAM
set -u
here=$(cd "$(dirname "$0")" && pwd)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
for check in "$here"/*_check.sh; do
  [ -e "$check" ] || continue
  name=$(basename "$check" _check.sh)
  (sh "$check" "$1" >"$logs/$name.log" 2>&1; echo $? >"$logs/$name.status") &
done
wait
failed=""
for status in "$logs"/*.status; do
  [ -e "$status" ] || continue
  name=$(basename "$status" .status)
  if [ "$(cat "$status")" = 0 ]; then
    echo "ok   $name"
  else
    echo "FAIL $name"
    sed 's/^/     /' "$logs/$name.log"
    failed="$failed $name"
  fi
done
[ -z "$failed" ] || { echo "failed:$failed" >&2; exit 1; }
