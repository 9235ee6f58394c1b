#!/bin/sh
# hunspell_words_test.sh LEXICON DICTIONARY MIN_WORDS: every word of a built
# count lexicon, the inflected forms taken from the corpus among them, is one
# that hunspell itself accepts with the dictionary the folder was built from.
set -eu
lexicon="$1"
dictionary="$2"
words=$(mktemp)
trap 'rm -f "$words"' EXIT
python3 "$(dirname "$0")/lexicon_words.py" "$lexicon" > "$words"
count=$(wc -l < "$words")
[ "$count" -ge "$3" ] || { echo "$lexicon: $count words, expected at least $3" >&2; exit 1; }
refused=$(hunspell -d "$dictionary" -i utf-8 -l < "$words" | head -5)
[ -z "$refused" ] || { echo "$lexicon: hunspell refuses: $refused" >&2; exit 1; }
echo ok
