#!/bin/sh
# imetool imlx-make, imlx-info and imlx-lookup on a hand-made word list.
set -eu
imetool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

printf 'hello\t5\r\nworld\t7\n\n中文\t3\n' > "$dir/words.tsv"
"$imetool" imlx-make --version 4 --lang latin "$dir/words.tsv" "$dir/w.imlx" > /dev/null
"$imetool" imlx-info "$dir/w.imlx" > "$dir/info"
grep -qx 'version: 4' "$dir/info"
grep -qx 'language: latin' "$dir/info"
grep -qx 'words: 3' "$dir/info"
grep -qx 'unigram total: 15' "$dir/info"
grep -qx 'checksum: ok' "$dir/info"
[ "$("$imetool" imlx-lookup "$dir/w.imlx" 中文)" = "$(printf 'id: 2\nunigram: 3')" ]
[ "$("$imetool" imlx-lookup "$dir/w.imlx" nope || true)" = "not found" ]

# A damaged body: the info still shows the header and names both checksums.
printf '\377' | dd of="$dir/w.imlx" bs=1 seek=100 conv=notrunc 2> /dev/null
if "$imetool" imlx-info "$dir/w.imlx" > "$dir/info"; then exit 1; fi
grep -q '^checksum: 词库损坏(校验和 0x[0-9a-f]* ≠ 0x[0-9a-f]*)$' "$dir/info"
if "$imetool" imlx-lookup "$dir/w.imlx" hello 2> "$dir/err"; then exit 1; fi
grep -q '词库损坏' "$dir/err"

# Version 5 needs Chinese; bad lines are refused with their number.
"$imetool" imlx-make --version 5 --lang zh "$dir/words.tsv" "$dir/z.imlx" > /dev/null
grep -q . "$dir/z.imlx"
"$imetool" imlx-info "$dir/z.imlx" | grep -q '^source identity: [0-9a-f]\{64\}$'
if "$imetool" imlx-make --version 5 "$dir/words.tsv" "$dir/x.imlx" 2> /dev/null; then exit 1; fi
printf 'a\t1\nb\tx\n' > "$dir/bad.tsv"
if "$imetool" imlx-make "$dir/bad.tsv" "$dir/x.imlx" 2> "$dir/err"; then exit 1; fi
grep -q 'line 2: count is not an unsigned 32-bit number' "$dir/err"
printf 'a\t1\na\t2\n' > "$dir/dup.tsv"
if "$imetool" imlx-make "$dir/dup.tsv" "$dir/x.imlx" 2> "$dir/err"; then exit 1; fi
grep -q 'duplicate word: a' "$dir/err"
[ ! -e "$dir/x.imlx" ]
echo ok
