#!/bin/sh
# Every syllable of the built "bo" lexicon, alone or in a word of several, is
# one that hunspell itself accepts with the same dictionary: the suffix
# expansion and the words taken from the word list add nothing it would refuse.
set -eu
lexicon="$1/bo/bo.imlx"
dictionary="$2"
words=$(mktemp)
syllables=$(mktemp)
trap 'rm -f "$words" "$syllables"' EXIT
fail() {
  echo "bo: $*" >&2
  exit 1
}
python3 "$(dirname "$0")/lexicon_words.py" "$lexicon" > "$words"
multi=$(grep -c '་' "$words" || true)
[ "$multi" -ge 50000 ] || fail "$multi words of several syllables"
sed 's/་/\n/g' "$words" > "$syllables"
! grep -qx '' "$syllables" || fail "an empty syllable"
[ "$(sort -u "$syllables" | wc -l)" -ge 20000 ] || fail "too few syllables"
refused=$(hunspell -d "$dictionary" -l < "$syllables" | head -5)
[ -z "$refused" ] || fail "hunspell refuses: $refused"
echo ok
