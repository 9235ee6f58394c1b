#!/bin/sh
# Builds a small Chinese pack with imetool, the input asset file included,
# checks the file's payload digest against sha256sum, and runs the C program
# over the pack: its output must be the two compositions below.
set -eu
imetool="$1"
program="$2"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Words typed as xian far outweigh xi and an; on the keypad 94 is xi before
# zi and yi.
printf '先\t900\n现\t700\n西\t300\n安\t100\n子\t50\n一\t40\n西安\t60\n' > "$dir/words.tsv"
"$imetool" imlx-make --version 5 --lang zh "$dir/words.tsv" "$dir/zh.imlx" > /dev/null
printf '先\txian\n现\txian\n西\txi\n安\tan\n子\tzi\n一\tyi\n西安\txi'"'"'an\n' > "$dir/zh_translit.tsv"
printf '先\txian\t1\n现\txian\t1\n西\txi\t1\n安\tan\t1\n子\tzi\t1\n一\tyi\t1\n西安\txi'"'"'an\t1\n' > "$dir/zh_reading.tsv"
# The version-5 lexicon opens only with the segmentation table of its
# training text.
cp "$dir/words.tsv" "$dir/zh_segmentation.tsv"

sha=$("$imetool" zh-input-assets "$dir/zh.imlx" "$dir/zh_input_preview.bin" | cut -d' ' -f1)
[ "$sha" = "$(sha256sum "$dir/zh_input_preview.bin" | cut -d' ' -f1)" ]
# Bytes 152 to 183 hold the SHA-256 of the payload, bytes 184 on.
[ "$(od -An -tx1 -j152 -N32 "$dir/zh_input_preview.bin" | tr -d ' \n')" = \
  "$(tail -c +185 "$dir/zh_input_preview.bin" | sha256sum | cut -d' ' -f1)" ]

# The same file with the lowest bit of byte 2000 flipped.
cp "$dir/zh_input_preview.bin" "$dir/flipped.bin"
byte=$(od -An -tu1 -j2000 -N1 "$dir/flipped.bin" | tr -d ' ')
printf "\\$(printf '%03o' $((byte ^ 1)))" | dd of="$dir/flipped.bin" bs=1 seek=2000 conv=notrunc 2> /dev/null
cmp -s "$dir/zh_input_preview.bin" "$dir/flipped.bin" && exit 1

"$program" "$dir" "$sha" > "$dir/out.txt"
cat "$dir/out.txt"
cat > "$dir/expected.txt" << 'JSON'
{"keys":"xian","spans":[{"start":0,"end":4,"kind":"syllable","text":"xian"}]}
{"keys":"94","spans":[{"start":0,"end":2,"kind":"syllable","text":"xi"}]}
JSON
cmp "$dir/out.txt" "$dir/expected.txt"
