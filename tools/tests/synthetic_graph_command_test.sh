#!/bin/sh
# imetool synthetic-graph: the statistics of a seeded graph are JSON that
# python3 -m json.tool accepts, the same seed gives the same counts, the
# summary agrees with the statistics, and bad arguments are refused.
set -eu
imetool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$imetool" synthetic-graph 28 > "$dir/stats.json"
"$imetool" synthetic-graph 28 > "$dir/again.json"
"$imetool" synthetic-graph 28 --summary > "$dir/summary"
"$imetool" synthetic-graph 0x1c --words 3 --positions 2 --arcs 4 > "$dir/small.json"
python3 -m json.tool "$dir/stats.json" > "$dir/pretty.json"
grep -q '"literal_bounds": {' "$dir/pretty.json"
grep -q '"need_swap_bounds": {' "$dir/pretty.json"

python3 - "$dir" <<'PY'
import json, re, sys
folder = sys.argv[1]
stats = json.load(open(folder + "/stats.json"))
again = json.load(open(folder + "/again.json"))
json.load(open(folder + "/small.json"))
# Timings differ between runs; no count may.
def counts(d):
    return {k: v for k, v in d.items() if not k.endswith("_ns")}
assert counts(stats) == counts(again), "the same seed gave other counts"
summary = open(folder + "/summary").read()
assert "seed 28\n" in summary
for name, part in (("default", stats), ("literal", stats["literal_bounds"]), ("need_swap", stats["need_swap_bounds"])):
    states = int(re.search(r"^%s layer: states (\d+)," % name, summary, re.M).group(1))
    assert states == part["recent_states"], name
    entries = int(re.search(r"^%s layer: .*sparse entries (\d+)$" % name, summary, re.M).group(1))
    assert entries == part["sparse_index_entries"], name
overrides = int(re.search(r"^override intervals (\d+)$", summary, re.M).group(1))
assert overrides == stats["recent_override_intervals"]
PY

if "$imetool" synthetic-graph 2> "$dir/err"; then exit 1; fi
grep -q 'no seed' "$dir/err"
if "$imetool" synthetic-graph 28 --positions 0 2> "$dir/err"; then exit 1; fi
grep -q 'positions needs' "$dir/err"
if "$imetool" synthetic-graph seven 2> "$dir/err"; then exit 1; fi
grep -q 'seed must be' "$dir/err"
echo ok
