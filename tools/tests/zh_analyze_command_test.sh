#!/bin/sh
# imetool zh-analyze refuses keys that are not UTF-8 text, which its JSON
# would otherwise repeat byte for byte, before it opens any folder.
set -eu
imetool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

if "$imetool" zh-analyze zh "$(printf 'zh\377ong')" > "$dir/out" 2> "$dir/err"; then
  echo "zh-analyze: keys that are not UTF-8 were taken" >&2
  exit 1
fi
grep -q "zh-analyze: the keys are not UTF-8 text" "$dir/err" || { cat "$dir/err" >&2; exit 1; }
if [ -s "$dir/out" ]; then
  echo "zh-analyze: printed output for refused keys" >&2
  exit 1
fi
