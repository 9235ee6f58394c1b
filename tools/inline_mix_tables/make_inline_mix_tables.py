#!/usr/bin/env python3
"""Writes the two tables of the engine's inline mix, english_words.tsv and
emoji_keywords.tsv, and the record of their sources beside them.

English words: SCOWL's english-words and american-words lists up to size 50
(Debian package scowl), the words of lower-case letters a to z with at least
two letters and at least one vowel (y counts), each ranked by the smallest size
class that lists it; then the hand-kept overrides (names, brands, acronyms)
with rank 0, which replace a SCOWL row of the same key.

Emoji keywords: the hand-kept list, which takes precedence, merged with the
Chinese names and keywords of the CLDR emoji annotations (Debian package
unicode-cldr-core) of the fully-qualified emoji of Unicode's emoji-test.txt
(Debian package unicode-data). A CLDR keyword shared by several emoji keeps
two: the emoji it names first, then the others in emoji-test order.

Usage: make_inline_mix_tables.py --scowl FOLDER --emoji-test FILE
           --cldr COMMON_FOLDER --overrides FILE --curated FILE --output-dir DIR
"""

import argparse
import re
import sys
from pathlib import Path

# The emoji panel's catalog reads the same Unicode and CLDR files; importing
# its generator must leave no byte-code cache in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "emoji_catalog"))
import make_emoji_catalog as unicode_sources  # noqa: E402

SCOWL_LISTS = ["english-words", "american-words"]
SCOWL_SIZES = [10, 20, 35, 40, 50]
ENGLISH_WORD = re.compile(r"[a-z]{2,}")
VOWEL = re.compile(r"[aeiouy]")
# The planner takes at most two emoji from a line.
EMOJI_PER_KEY = 2
VARIATION_SELECTOR_16 = "\ufe0f"


def data_lines(path):
    """The lines of a hand-kept list, without comments and blank lines."""
    return [line for line in path.read_text(encoding="utf-8").splitlines()
            if line.strip() and not line.startswith("#")]


def scowl_ranks(folder):
    """word → smallest size class that lists it."""
    ranks = {}
    for size in SCOWL_SIZES:
        for name in SCOWL_LISTS:
            path = folder / f"{name}.{size}"
            if not path.exists():
                sys.exit(f"{path} is missing: run scripts/setup (package scowl)")
            for word in path.read_text(encoding="utf-8").splitlines():
                if ENGLISH_WORD.fullmatch(word) and VOWEL.search(word):
                    ranks.setdefault(word, size)
    return ranks


def english_rows(scowl_folder, overrides_path):
    rows = {word: (word, size) for word, size in scowl_ranks(scowl_folder).items()}
    overrides = data_lines(overrides_path)
    for display in overrides:
        key = display.lower()
        if not ENGLISH_WORD.fullmatch(key):
            sys.exit(f"{overrides_path}: '{display}' is not a word of letters a to z")
        rows[key] = (display, 0)
    if len({display.lower() for display in overrides}) != len(overrides):
        sys.exit(f"{overrides_path}: a word is listed twice")
    return rows, len(overrides)


def fully_qualified_forms(emoji):
    """Emoji without U+FE0F → its fully-qualified form, so that the hand-kept
    list may leave the selector out."""
    return {e.text.replace(VARIATION_SELECTOR_16, ""): e.text for e in emoji}


def curated_rows(path, forms):
    rows = {}
    for line in data_lines(path):
        key, _, value = line.partition("\t")
        if not key or not value or key in rows or not valid_key(key):
            sys.exit(f"{path}: bad or repeated keyword line: {line}")
        emoji = value.split(" ")
        if len(emoji) > EMOJI_PER_KEY:
            sys.exit(f"{path}: more than {EMOJI_PER_KEY} emoji: {line}")
        qualified = [forms.get(e.replace(VARIATION_SELECTOR_16, "")) for e in emoji]
        if None in qualified:
            sys.exit(f"{path}: not an emoji of emoji-test.txt: {line}")
        rows[key] = qualified
    return rows


def valid_key(key):
    """A Chinese word, or an English word of lower-case letters; nothing that
    the table's separators or the planner's ASCII folding would change."""
    if "\t" in key or "\n" in key:
        return False
    return ENGLISH_WORD.fullmatch(key) is not None if key.isascii() else True


def cldr_rows(emoji, annotations):
    """Chinese keyword → its emoji, at most two. An all-ASCII keyword is
    lowered ("OK" and "ok" are one key); keywords that are no word (the derived
    names "家庭: 男人女孩", single letters, digits) are left out."""
    named = {}
    others = {}
    for e in emoji:
        name, keywords = annotations.get(e.text.replace(VARIATION_SELECTOR_16, ""), (None, []))
        for keyword in ([name] if name else []) + keywords:
            key = keyword.lower() if keyword.isascii() else keyword
            if ":" in key or not valid_key(key):
                continue
            target = named if keyword == name else others
            if e.text not in target.setdefault(key, []):
                target[key].append(e.text)
    rows = {}
    for key in named.keys() | others.keys():
        ordered = named.get(key, []) + [e for e in others.get(key, []) if e not in named.get(key, [])]
        rows[key] = ordered[:EMOJI_PER_KEY]
    return rows


def write_table(path, comments, rows):
    """Comment lines, then one line per row in ascending byte order of the
    keys (UTF-8 byte order is code point order)."""
    lines = comments + ["\t".join([key] + fields) for key, fields in sorted(rows.items())]
    path.write_text("\n".join(lines) + "\n", encoding="utf-8")
    return path.stat().st_size


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scowl", type=Path, required=True, help="SCOWL's word-list folder")
    parser.add_argument("--emoji-test", type=Path, required=True)
    parser.add_argument("--cldr", type=Path, required=True, help="CLDR's common folder")
    parser.add_argument("--overrides", type=Path, required=True)
    parser.add_argument("--curated", type=Path, required=True)
    parser.add_argument("--output-dir", type=Path, required=True)
    arguments = parser.parse_args()
    arguments.output_dir.mkdir(parents=True, exist_ok=True)
    generator = "tools/inline_mix_tables/make_inline_mix_tables.py"

    english, override_count = english_rows(arguments.scowl, arguments.overrides)
    english_size = write_table(
        arguments.output_dir / "english_words.tsv",
        ["# English words of the inline mix, generated by " + generator + ";",
         "# its sources are listed in inline_mix_tables.sources.txt beside it.",
         "# Fields: key (letters a-z), display, rank (SCOWL size class; 0 for an override)."],
        {key: [display, str(rank)] for key, (display, rank) in english.items()})

    emoji, emoji_version = unicode_sources.read_emoji_test(arguments.emoji_test)
    annotations = unicode_sources.read_annotations(arguments.cldr, "zh")
    from_cldr = cldr_rows(emoji, annotations)
    curated = curated_rows(arguments.curated, fully_qualified_forms(emoji))
    keywords = {**from_cldr, **curated}
    emoji_size = write_table(
        arguments.output_dir / "emoji_keywords.tsv",
        ["# Emoji keywords of the inline mix, generated by " + generator + ";",
         "# its sources are listed in inline_mix_tables.sources.txt beside it.",
         "# Fields: key (a Chinese word or a lower-case English word), one or two emoji separated by a space."],
        {key: [" ".join(values)] for key, values in keywords.items()})

    by_rank = ", ".join(f"{sum(1 for _, rank in english.values() if rank == size)} of size {size}"
                        for size in SCOWL_SIZES)
    sources = [
        "english_words.tsv and emoji_keywords.tsv were generated by " + generator + " from:",
        f"- {arguments.scowl}: SCOWL lists {', '.join(SCOWL_LISTS)} of sizes {', '.join(map(str, SCOWL_SIZES))}"
        f" (Debian package scowl {unicode_sources.package_version('scowl')})",
        f"- {arguments.overrides}: the hand-kept English overrides",
        f"- {arguments.emoji_test}: Unicode emoji version {emoji_version}"
        f" (Debian package unicode-data {unicode_sources.package_version('unicode-data')})",
        f"- {arguments.cldr}/annotations and annotationsDerived, zh.xml: CLDR {unicode_sources.cldr_version(arguments.cldr)}"
        f" (Debian package unicode-cldr-core {unicode_sources.package_version('unicode-cldr-core')})",
        f"- {arguments.curated}: the hand-kept emoji keywords",
        "SCOWL is under the copyright notices of /usr/share/doc/scowl/copyright; the Unicode and CLDR",
        "data under the Unicode license (see /usr/share/doc/<package>/copyright).",
        "",
        f"english_words.tsv: {english_size} bytes, {len(english)} rows: {by_rank},"
        f" {override_count} overrides of rank 0.",
        f"emoji_keywords.tsv: {emoji_size} bytes, {len(keywords)} rows: {len(curated)} hand-kept,"
        f" {len(keywords) - len(curated)} from CLDR ({len(from_cldr)} CLDR keywords,"
        f" {len(from_cldr.keys() & curated.keys())} of them replaced by hand-kept rows).",
    ]
    (arguments.output_dir / "inline_mix_tables.sources.txt").write_text("\n".join(sources) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
