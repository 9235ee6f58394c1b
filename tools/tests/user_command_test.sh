#!/bin/sh
# imetool user on a real model file: learning writes a private snapshot that
# show reads back, export summarises it, import replaces or merges, and bad
# input is refused without touching the model.
set -eu
imetool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
model="$dir/en_user.json"

"$imetool" user learn "$model" hello world hello > /dev/null
[ "$(stat -c %a "$model")" = 600 ]
"$imetool" user show "$model" > "$dir/out"
grep -qx 'n 3.0' "$dir/out"
grep -qx "$(printf 'word\thello\t2.0')" "$dir/out"
grep -qx "$(printf 'pair\thello\tworld\t1.0')" "$dir/out"

"$imetool" user export "$model" "$dir/export.json"
grep -q '"hello": 2.0' "$dir/export.json"
if "$imetool" user export "$model" "$model" 2> /dev/null; then exit 1; fi

cp "$model" "$dir/backup.json"
"$imetool" user learn "$model" extra > /dev/null
"$imetool" user import --merge "$model" "$dir/backup.json" > /dev/null
"$imetool" user show "$model" | grep -qx 'revision 1'
"$imetool" user show "$model" | grep -qx "$(printf 'word\textra\t1.0')"
"$imetool" user import "$model" "$dir/backup.json" > /dev/null
"$imetool" user show "$model" | grep -qx 'words 2'
"$imetool" user show "$model" | grep -qx 'revision 2'

cp "$model" "$dir/before.json"
printf '{"v": 3}' > "$dir/bad.json"
if "$imetool" user import "$model" "$dir/bad.json" 2> "$dir/err"; then exit 1; fi
grep -q 'unsupported model version' "$dir/err"
if "$imetool" user import "$dir/mn_user.json" "$model" 2> "$dir/err"; then exit 1; fi
grep -q 'model language mismatch' "$dir/err"
cmp "$model" "$dir/before.json"
[ "$(ls "$dir" | grep -c ime-model)" = 0 ]
echo ok
