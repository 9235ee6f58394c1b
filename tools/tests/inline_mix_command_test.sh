#!/bin/sh
# imetool inline-mix over the compiled tables: plans from the argument and from
# standard input, and bad requests refused with a message and a failing status.
set -eu
imetool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Keys that read as no pinyin: the override leads, its later copy is removed.
"$imetool" inline-mix '{"keys":"iphone","layout":0,"words":["我","爱","iPhone"],"zh_mixed_english":true,"emoji_suggest":false}' > "$dir/out"
[ "$(cat "$dir/out")" = '{"rows":[{"text":"iPhone","kind":"english","index":0}],"remove":[2]}' ]

# Whole pinyin keys wait behind four candidates; the cat's emoji follow it.
printf '["hang",0,["行","航","杭","猫","巷"],true,true]' | "$imetool" inline-mix > "$dir/out"
python3 - "$dir/out" <<'PY'
import json, sys
plan = json.load(open(sys.argv[1]))
assert plan["remove"] == [], plan
assert [(r["kind"], r["index"]) for r in plan["rows"]] == [("emoji", 4), ("emoji", 5), ("english", 6)], plan
assert plan["rows"][2]["text"] == "hang", plan
PY

if "$imetool" inline-mix '{"keys":"a","keys":"b"}' > "$dir/out" 2> "$dir/err"; then exit 1; fi
grep -q '^imetool: inline mix request: repeated member "keys" at line 1, column 18$' "$dir/err"
[ ! -s "$dir/out" ]
if printf 'not json' | "$imetool" inline-mix > /dev/null 2> "$dir/err"; then exit 1; fi
grep -q '^imetool: inline mix request: parse error at line 1, column 2' "$dir/err"
echo ok
