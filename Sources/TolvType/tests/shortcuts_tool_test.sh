#!/bin/sh
# Runs the shortcut table tool on fresh defaults and compares its output with
# the expected table.
#   shortcuts_tool_test.sh TOOL EXPECTED
set -eu
tool=$1
expected=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/config "$tool" >"$home/out.txt"
diff -u "$expected" "$home/out.txt"
