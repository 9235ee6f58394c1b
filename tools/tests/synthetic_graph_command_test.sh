#!/bin/sh
# imetool synthetic-graph: the statistics of a seeded graph are JSON that
# python3 -m json.tool accepts, the same seed gives the same counts, the
# summary agrees with the statistics, and bad arguments are refused.
set -eu
imetool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$imetool" synthetic-graph 28 > "$dir/stats.json"
python3 -m json.tool "$dir/stats.json" > "$dir/pretty.json"
grep -q '"literal_bounds": {' "$dir/pretty.json"
grep -q '"need_swap_bounds": {' "$dir/pretty.json"

# Timings differ between runs; every count must not.
counts() { python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(sorted((k, v) for k, v in d.items() if not k.endswith("_ns")))' "$1"; }
"$imetool" synthetic-graph 28 > "$dir/again.json"
[ "$(counts "$dir/stats.json")" = "$(counts "$dir/again.json")" ]

"$imetool" synthetic-graph 28 --summary > "$dir/summary"
states=$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(d["recent_states"], d["literal_bounds"]["recent_states"], d["need_swap_bounds"]["recent_states"])' "$dir/stats.json")
default_states=$(sed -n 's/^default layer: states \([0-9]*\),.*/\1/p' "$dir/summary")
literal_states=$(sed -n 's/^literal layer: states \([0-9]*\),.*/\1/p' "$dir/summary")
need_swap_states=$(sed -n 's/^need_swap layer: states \([0-9]*\),.*/\1/p' "$dir/summary")
[ "$states" = "$default_states $literal_states $need_swap_states" ]
grep -qx 'seed 28' "$dir/summary"

"$imetool" synthetic-graph 0x1c --words 3 --positions 2 --arcs 4 | python3 -m json.tool > /dev/null
if "$imetool" synthetic-graph 2> "$dir/err"; then exit 1; fi
grep -q 'no seed' "$dir/err"
if "$imetool" synthetic-graph 28 --positions 0 2> "$dir/err"; then exit 1; fi
grep -q 'positions needs' "$dir/err"
if "$imetool" synthetic-graph seven 2> "$dir/err"; then exit 1; fi
grep -q 'seed must be' "$dir/err"
echo ok
