#!/bin/sh
# Runs every check of the program's render and self-check modes (the
# *_check.sh files beside this script), each into a temporary folder of its
# own, and fails when any of them fails.
#   run_all.sh PROGRAM
set -u
here=$(cd "$(dirname "$0")" && pwd)
failed=""
for check in "$here"/*_check.sh; do
  [ -e "$check" ] || continue
  name=$(basename "$check" _check.sh)
  if sh "$check" "$1"; then
    echo "ok   $name"
  else
    echo "FAIL $name"
    failed="$failed $name"
  fi
done
[ -z "$failed" ] || { echo "failed:$failed" >&2; exit 1; }
