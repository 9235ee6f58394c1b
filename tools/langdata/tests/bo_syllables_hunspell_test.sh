#!/bin/sh
# Every syllable of the built "bo" lexicon, alone or in a word of several, is
# one that hunspell itself accepts with the same dictionary: the suffix
# expansion and the words taken from the word list add nothing it would refuse.
set -eu
lexicon="$1/bo/bo.imlx"
dictionary="$2"
words=$(mktemp)
trap 'rm -f "$words"' EXIT
python3 - "$lexicon" > "$words" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
count = struct.unpack_from("<I", data, 8)[0]
assert struct.unpack_from("<I", data, 4)[0] == 3, "not a version-3 lexicon"
header = 96
offsets = struct.unpack_from("<%dI" % (count + 1), data, header)
blob = (header + 4 * (count + 1) + 7) & ~7
multi = 0
for i in range(count):
    word = data[blob + offsets[i]:blob + offsets[i + 1]].decode("utf-8")
    syllables = word.split("\u0f0b")
    assert all(syllables), "an empty syllable in " + word
    multi += len(syllables) > 1
    print("\n".join(syllables))
assert multi >= 50000, "bo: %d words of several syllables" % multi
PY
[ "$(sort -u "$words" | wc -l)" -ge 20000 ] || { echo "bo: too few syllables" >&2; exit 1; }
refused=$(hunspell -d "$dictionary" -l < "$words" | head -5)
[ -z "$refused" ] || { echo "bo: hunspell refuses: $refused" >&2; exit 1; }
echo ok
