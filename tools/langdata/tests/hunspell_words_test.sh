#!/bin/sh
# hunspell_words_test.sh LEXICON DICTIONARY MIN_WORDS SOURCES: every word of
# a built count lexicon, the inflected forms taken from the corpus among
# them, is one that hunspell itself accepts with the dictionary the folder
# was built from, except the corpus's words the dictionary lacks: no more of
# those than the folder's SOURCES.txt says it added, and among them руу and
# рүү, which the dictionary lacks and the corpus writes often.
set -eu
lexicon="$1"
dictionary="$2"
words=$(mktemp)
refused=$(mktemp)
trap 'rm -f "$words" "$refused"' EXIT
python3 "$(dirname "$0")/lexicon_words.py" "$lexicon" > "$words"
count=$(wc -l < "$words")
[ "$count" -ge "$3" ] || { echo "$lexicon: $count words, expected at least $3" >&2; exit 1; }
hunspell -d "$dictionary" -i utf-8 -l < "$words" > "$refused"
added=$(sed -n 's/.*Added then: the \([0-9]*\) words the corpus writes.*/\1/p' "$4")
[ -n "$added" ] || { echo "$4 does not say how many of the corpus's words it added" >&2; exit 1; }
[ "$(wc -l < "$refused")" -le "$added" ] ||
  { echo "$lexicon: hunspell refuses $(wc -l < "$refused") words, $added stated: $(head -5 "$refused")" >&2; exit 1; }
for word in руу рүү; do
  grep -qx "$word" "$words" || { echo "$lexicon: no $word" >&2; exit 1; }
done
echo ok
