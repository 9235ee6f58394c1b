#!/bin/sh
# imetool pack-make, pack-peek and pack-extract end to end: the manifest is
# JSON, and its digests are those sha256sum gives for the originals.
set -eu
imetool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

printf 'hello\t5\nworld\t7\n' > "$dir/words.tsv"
"$imetool" imlx-make --version 3 --lang latin "$dir/words.tsv" "$dir/latin.imlx" > /dev/null
printf 'teh\tthe\n' > "$dir/latin_keymap.tsv"
head -c 300000 /dev/urandom > "$dir/blob.bin"
: > "$dir/empty.tsv"
names='latin.imlx latin_keymap.tsv blob.bin empty.tsv'
(cd "$dir" && "$imetool" pack-make --built-at 1700000000 latin.imp latin 2024.06.01 $names) > /dev/null

"$imetool" pack-peek "$dir/latin.imp" > "$dir/peek.json"
python3 - "$dir/peek.json" <<'PY'
import json, sys
meta = json.load(open(sys.argv[1]))
assert (meta["lang"], meta["version"], meta["built_at"]) == ("latin", "2024.06.01", 1700000000), meta
assert [m["name"] for m in meta["members"]] == ["latin.imlx", "latin_keymap.tsv", "blob.bin", "empty.tsv"], meta
assert meta["members"][2]["size"] == 300000, meta
PY

mkdir "$dir/out"
printf 'old\n' > "$dir/out/latin_keymap.tsv"
printf 'keep\n' > "$dir/out/other.txt"
"$imetool" pack-extract "$dir/latin.imp" "$dir/out" > "$dir/manifest.json"
python3 -m json.tool "$dir/manifest.json" > /dev/null
python3 - "$dir/manifest.json" "$dir/out" > "$dir/listed" <<'PY'
import json, os, sys
manifest = json.load(open(sys.argv[1]))
assert (manifest["lang"], manifest["version"], manifest["built_at"]) == ("latin", "2024.06.01", 1700000000)
for f in manifest["files"]:
    assert f["size"] == os.path.getsize(os.path.join(sys.argv[2], f["name"])), f
    print(f"{f['sha256']}  {f['name']}")
PY
(cd "$dir" && sha256sum $names) > "$dir/originals"
(cd "$dir/out" && sha256sum $names) > "$dir/extracted"
cmp "$dir/listed" "$dir/originals"
cmp "$dir/extracted" "$dir/originals"
# The replaced file is gone, the unrelated one stays, no staging is left.
[ "$(ls -A "$dir/out" | sort | tr '\n' ' ')" = "blob.bin empty.tsv latin.imlx latin_keymap.tsv other.txt " ]

# A member named like a lexicon that is none fails with the lexicon's text
# and leaves no folder behind.
printf 'not a lexicon at all, but long enough to have a header of sorts......' > "$dir/zh.imlx"
(cd "$dir" && "$imetool" pack-make zh.imp zh 1 blob.bin zh.imlx) > /dev/null
if "$imetool" pack-extract "$dir/zh.imp" "$dir/new/zh" 2> "$dir/err"; then exit 1; fi
grep -qx 'imetool: pack-extract: 不是 IMLX 词库文件' "$dir/err"
[ ! -e "$dir/new" ]

if "$imetool" pack-peek "$dir/words.tsv" 2> "$dir/err"; then exit 1; fi
grep -qx 'imetool: pack-peek: 分发包截断' "$dir/err"
echo ok
