#!/usr/bin/env python3
"""Writes the emoji panel's catalog, emoji_catalog.tsv, and the record of its
sources beside it.

The emoji, their order and their groups come from Unicode's emoji-test.txt
(Debian package unicode-data); the Chinese and English names and keywords
come from the CLDR annotations (Debian package unicode-cldr-core). Only
fully-qualified emoji are taken, without the skin-tone variants, which the
panel does not list one by one.

Usage: make_emoji_catalog.py --emoji-test FILE --cldr COMMON_FOLDER
                             --output TSV --sources TEXT
"""

import argparse
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

CATEGORIES = ["smileys", "gestures", "people", "animals", "food",
              "activities", "travel", "objects", "symbols", "flags"]

# Unicode group → catalog category; a (group, subgroup) pair overrides.
GROUPS = {
    "Smileys & Emotion": "smileys",
    "People & Body": "people",
    "Animals & Nature": "animals",
    "Food & Drink": "food",
    "Activities": "activities",
    "Travel & Places": "travel",
    "Objects": "objects",
    "Symbols": "symbols",
    "Flags": "flags",
}
SUBGROUPS = {
    ("Smileys & Emotion", "heart"): "symbols",
    ("People & Body", "hand-fingers-open"): "gestures",
    ("People & Body", "hand-fingers-partial"): "gestures",
    ("People & Body", "hand-single-finger"): "gestures",
    ("People & Body", "hand-fingers-closed"): "gestures",
    ("People & Body", "hands"): "gestures",
    ("People & Body", "hand-prop"): "gestures",
}

SKIN_TONES = range(0x1F3FB, 0x1F400)
VARIATION_SELECTOR_16 = "\ufe0f"
LANGUAGES = ["zh", "en"]


class Emoji:
    def __init__(self, text, category, version, name):
        self.text = text
        self.category = category
        self.version = version  # "E15.0"
        self.name = name        # emoji-test.txt's English name


def read_emoji_test(path):
    """The fully-qualified emoji without skin tones, in file order, and the
    file's emoji version."""
    emoji = []
    version = None
    group = subgroup = None
    line_pattern = re.compile(r"^([0-9A-F ]+);\s*([a-z-]+)\s*#\s*\S+\s+(E\d+\.\d+)\s+(.*)$")
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("# Version:"):
            version = line.split(":", 1)[1].strip()
        elif line.startswith("# group:"):
            group = line.split(":", 1)[1].strip()
        elif line.startswith("# subgroup:"):
            subgroup = line.split(":", 1)[1].strip()
        elif line and not line.startswith("#"):
            match = line_pattern.match(line)
            if not match:
                sys.exit(f"{path}: unreadable line: {line}")
            code_points = [int(c, 16) for c in match.group(1).split()]
            if match.group(2) != "fully-qualified" or any(c in SKIN_TONES for c in code_points):
                continue
            category = SUBGROUPS.get((group, subgroup), GROUPS.get(group))
            if category is None:  # the Component group
                continue
            emoji.append(Emoji("".join(map(chr, code_points)), category, match.group(3), match.group(4)))
    if version is None:
        sys.exit(f"{path}: no version line")
    return emoji, version


def clean(text):
    """One keyword on one line, without the catalog's separators."""
    return " ".join(text.replace("|", " ").split())


def read_annotations(cldr, language):
    """code points (without U+FE0F) → (name, [keywords]), from the plain and
    the derived annotations; the plain ones win."""
    table = {}
    for folder in ["annotationsDerived", "annotations"]:
        root = ElementTree.parse(cldr / folder / f"{language}.xml").getroot()
        for annotation in root.iter("annotation"):
            key = annotation.get("cp")
            name, keywords = table.get(key, (None, []))
            if annotation.get("type") == "tts":
                name = clean(annotation.text or "")
            else:
                keywords = [clean(k) for k in (annotation.text or "").split("|") if clean(k)]
            table[key] = (name, keywords)
    return table


def cldr_version(cldr):
    match = re.search(r'cldrVersion\s+CDATA\s+#FIXED\s+"([^"]+)"',
                      (cldr / "dtd" / "ldml.dtd").read_text(encoding="utf-8"))
    if not match:
        sys.exit(f"{cldr}: no CLDR version in dtd/ldml.dtd")
    return match.group(1)


def package_version(package):
    try:
        result = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                                capture_output=True, text=True, check=False)
    except OSError:
        return "not recorded"
    return result.stdout.strip() if result.returncode == 0 and result.stdout.strip() else "not recorded"


def unique(items):
    seen = []
    for item in items:
        if item and item not in seen:
            seen.append(item)
    return seen


def fields(emoji, annotations):
    """Name list (zh name, zh keywords), keyword list (en keywords), second
    name list (en name)."""
    key = emoji.text.replace(VARIATION_SELECTOR_16, "")
    zh_name, zh_keywords = annotations["zh"].get(key, (None, []))
    en_name, en_keywords = annotations["en"].get(key, (None, []))
    en_name = en_name or emoji.name
    return ["|".join(unique([zh_name] + zh_keywords)),
            "|".join(unique(en_keywords)),
            en_name]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--emoji-test", type=Path, required=True)
    parser.add_argument("--cldr", type=Path, required=True, help="CLDR's common folder")
    parser.add_argument("--output", type=Path, required=True)
    parser.add_argument("--sources", type=Path, required=True)
    arguments = parser.parse_args()

    emoji, emoji_version = read_emoji_test(arguments.emoji_test)
    annotations = {language: read_annotations(arguments.cldr, language) for language in LANGUAGES}
    unannotated = [e for e in emoji if e.text.replace(VARIATION_SELECTOR_16, "") not in annotations["zh"]]

    lines = ["# The emoji panel's catalog, generated by tools/emoji_catalog/make_emoji_catalog.py;",
             "# its sources are listed in emoji_catalog.sources.txt beside it.",
             "# Fields: emoji, zh name|zh keywords, en keywords, en name."]
    for category in CATEGORIES:
        lines.append("")
        lines.append("@" + category)
        for e in emoji:
            if e.category == category:
                lines.append("\t".join([e.text] + fields(e, annotations)))
    arguments.output.write_text("\n".join(lines) + "\n", encoding="utf-8")

    counts = ", ".join(f"{c} {sum(1 for e in emoji if e.category == c)}" for c in CATEGORIES)
    sources = [
        "emoji_catalog.tsv was generated by tools/emoji_catalog/make_emoji_catalog.py from:",
        f"- {arguments.emoji_test}: Unicode emoji version {emoji_version}"
        f" (Debian package unicode-data {package_version('unicode-data')})",
        f"- {arguments.cldr}/annotations and annotationsDerived, zh.xml and en.xml: CLDR {cldr_version(arguments.cldr)}"
        f" (Debian package unicode-cldr-core {package_version('unicode-cldr-core')})",
        "Both are Unicode, Inc. data under the Unicode license (see /usr/share/doc/<package>/copyright).",
        "",
        f"{len(emoji)} fully-qualified emoji without skin-tone variants: {counts}.",
        f"{len(unannotated)} of them are newer than the CLDR annotations; they carry their English name"
        " from emoji-test.txt and no Chinese keywords:",
    ]
    sources += [f"  {e.text} {e.version} {e.name}" for e in unannotated]
    arguments.sources.write_text("\n".join(sources) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
