#!/usr/bin/env python3
"""Writes a Debian package's copyright file in Debian's machine-readable
format: the program's own terms, then every shipped file made from or linked
to another package's data (the language packs of the data package; the emoji
catalog, the script fonts and ONNX Runtime of the program's) with the
licences of its sources, then the text of every licence named. A licence text comes from /usr/share/common-licenses or from
the Debian copyright file of a package that carries it; a licence that no
table below knows stops the build, so that no source goes unnamed.

  make_copyright.py --output FILE [--pack CODE=SOURCES.txt]... \
      [--emoji SOURCES.txt] [--font NAME=FONT_FILE]... \
      [--onnxruntime LIBRARY=LICENSE_FILE --library-folder usr/lib/tolvtype/lib] \
      --data-folder usr/share/tolvtype
"""

import argparse
import re
import subprocess
import sys
from pathlib import Path

FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"

# Licences as the language folders' records write them, where that is not
# already a licence expression of the short names below.
RECORDED = {
    "CC0 1.0": "CC0-1.0",
    "LaTeX Project Public License 1.3 or later (mn_MN.aff, mn_MN.dic)": "LPPL-1.3+",
    "WTFPL (the mongol_bichig table)": "WTFPL",
    "GPL-2+ or LGPL-2.1+ or MPL-1.1+ (kk_KZ.aff, kk_KZ.dic)": "GPL-2+ or LGPL-2.1+ or MPL-1.1+",
    "LGPL-2+ and LGPL-2.1+ and further permissive terms (see its copyright file)": "LGPL-2+ and LGPL-2.1+",
    "BSD-3-clause or GPL": "BSD-3-clause or GPL-1+",
    "Apache-2.0 (the compiled conversion dictionaries)": "Apache-2.0",
}

# Where each short name's text is: a file of /usr/share/common-licenses, or
# (package, licence name) for the paragraph of that package's copyright file.
COMMON = {
    "Apache-2.0": "Apache-2.0",
    "CC0-1.0": "CC0-1.0",
    "GPL-1+": "GPL-1",
    "GPL-2+": "GPL-2",
    "LGPL-2+": "LGPL-2",
    "LGPL-2.1+": "LGPL-2.1",
    "LGPL-3": "LGPL-3",
    "MPL-1.1+": "MPL-1.1",
    "MPL-2.0": "MPL-2.0",
}
CARRIED = {
    "BSD-3-clause": ("login", "BSD-3-clause"),
    "CC-BY-SA-3.0": ("hunspell-mn", "CC-BY-SA-3.0"),
    "Expat": ("libgtk-3-common", "Expat"),
    "LPPL-1.3+": ("hunspell-mn", "LPPL-1.3"),
    "OFL-1.1": ("fonts-noto-core", "OFL-1.1"),
    "Unicode-DFS-2016": ("unicode-cldr-core", "Unicode-DFS-2016"),
    "WTFPL": ("ibus-table-mongol-bichig", "WTFPL"),
}

PROGRAM_LICENCE = """\
License: proprietary
 TolvType, its engine and its OCR libraries are proprietary software of the
 TolvType authors; all rights reserved. The files named below keep the terms
 of their own sources."""


def fail(message):
    sys.exit(f"make_copyright.py: {message}")


def expression(recorded):
    text = RECORDED.get(recorded, recorded)
    for name in names(text):
        if name not in COMMON and name not in CARRIED:
            fail(f'no licence text is known for "{name}" (recorded as "{recorded}"): add it to the tables')
    return text


def names(expression_text):
    return [n.strip("()") for n in re.split(r"\s+(?:and|or)\s+", expression_text) if n]


def paragraphs(text):
    return [p for p in re.split(r"\n[ \t]*\n", text) if p.strip()]


def field(paragraph, name):
    """The value of a field: its first line, then its continuation lines."""
    match = re.search(rf"^{name}:[ \t]*(.*)\n?((?:[ \t].*\n?)*)", paragraph, re.MULTILINE | re.IGNORECASE)
    if not match:
        return None
    return match.group(1).strip(), match.group(2).rstrip("\n")


def carried_text(package, licence):
    path = Path("/usr/share/doc") / package / "copyright"
    try:
        text = path.read_text(encoding="utf-8")
    except OSError as error:
        fail(f"cannot read {path} for the text of {licence}: {error}")
    for paragraph in paragraphs(text):
        value = field(paragraph, "License")
        if value and value[0] == licence and value[1].strip():
            return value[1]
    fail(f"{path} holds no text of {licence}")


def licence_paragraph(name):
    if name in COMMON:
        common = Path("/usr/share/common-licenses") / COMMON[name]
        if not common.exists():
            fail(f"{common} is missing")
        return f"License: {name}\n On Debian systems the full text of this licence is in\n {common}."
    return f"License: {name}\n{carried_text(*CARRIED[name])}"


def read_record(path):
    """The source packages a language folder's SOURCES.txt names, in order."""
    sources = []
    for paragraph in paragraphs(Path(path).read_text(encoding="utf-8")):
        fields = dict(re.findall(r"^(package|version|licence|copyright): (.*)$", paragraph, re.MULTILINE))
        if "package" in fields:
            if "licence" not in fields or "version" not in fields:
                fail(f"{path}: package {fields['package']} lacks its version or licence")
            sources.append(fields)
    if not sources:
        fail(f"{path} names no source package")
    return sources


def installed_package(file):
    owner = subprocess.run(["dpkg-query", "-S", str(file)], capture_output=True, text=True)
    if owner.returncode != 0:
        fail(f"no Debian package holds {file}")
    package = owner.stdout.split(":")[0]
    version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                             capture_output=True, text=True, check=True).stdout
    return package, version


def whole_licence(package):
    """The licence of the "Files: *" paragraph of a package's copyright file."""
    path = Path("/usr/share/doc") / package / "copyright"
    for paragraph in paragraphs(path.read_text(encoding="utf-8")):
        files = field(paragraph, "Files")
        licence = field(paragraph, "License")
        if files and files[0] == "*" and licence:
            return licence[0]
    fail(f"{path} has no licence for all its files")


def comment(lines):
    return "Comment:\n" + "\n".join(" " + line if line else " ." for line in lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    parser.add_argument("--data-folder", required=True)
    parser.add_argument("--library-folder")
    parser.add_argument("--pack", action="append", default=[])
    parser.add_argument("--emoji")
    parser.add_argument("--font", action="append", default=[])
    parser.add_argument("--onnxruntime")
    args = parser.parse_args()
    if args.onnxruntime and not args.library_folder:
        parser.error("--onnxruntime needs --library-folder")

    blocks = [f"Format: {FORMAT}\nUpstream-Name: TolvType\nUpstream-Contact: TolvType <tolvtype@sarvelun.cn>",
              f"Files: *\nCopyright: the TolvType authors\n{PROGRAM_LICENCE}"]
    used = []

    def add(files, copyright_text, licence, lines):
        for name in names(licence):
            if name not in used:
                used.append(name)
        blocks.append(f"Files: {files}\nCopyright: {copyright_text}\nLicense: {licence}\n{comment(lines)}")

    for entry in args.pack:
        code, _, record = entry.partition("=")
        sources = read_record(record)
        # Every source's terms apply at once; an alternative within one
        # source's terms stays an alternative.
        terms = []
        for source in sources:
            own = expression(source["licence"])
            for term in [f"({own})"] if " or " in own else re.split(r"\s+and\s+", own):
                if term not in terms:
                    terms.append(term)
        licence = " and ".join(terms)
        lines = [f'The language pack "{code}", made by the TolvType tools from these Debian packages',
                 "(each one's copyright file names its copyright holders):", ""]
        lines += [f"{s['package']} {s['version']}: {s['licence']}" for s in sources]
        packages = ", ".join(s["package"] for s in sources)
        add(f"{args.data_folder}/packs/{code}/*", f"the copyright holders of {packages}", licence, lines)

    if args.emoji:
        record = Path(args.emoji).read_text(encoding="utf-8")
        sources = re.findall(r"\(Debian package (\S+) ([^)]+)\)", record)
        if not sources:
            fail(f"{args.emoji} names no Debian package")
        lines = ["The emoji catalog, made by the TolvType tools from:", ""]
        lines += [f"{package} {version}: Unicode-DFS-2016" for package, version in sources]
        add(f"{args.data_folder}/emoji_catalog.tsv", "1991-2022 Unicode, Inc.", expression("Unicode-DFS-2016"), lines)

    for entry in args.font:
        name, _, font = entry.partition("=")
        package, version = installed_package(font)
        licence = expression(whole_licence(package))
        add(f"{args.data_folder}/Fonts/{name}", f"the copyright holders of {package}", licence,
            [f"A link to {font} of {package} {version}, which the package depends on;",
             f"/usr/share/doc/{package}/copyright holds its terms."])

    if args.onnxruntime:
        library, _, notice = args.onnxruntime.partition("=")
        notice_text = Path(notice).read_text(encoding="utf-8")
        holder = re.search(r"^Copyright \(c\) (.+)$", notice_text, re.MULTILINE)
        if not holder or "Permission is hereby granted, free of charge" not in notice_text:
            fail(f"{notice} is not the MIT licence of ONNX Runtime")
        add(f"{args.library_folder}/{library}", holder.group(1), expression("Expat"),
            ["ONNX Runtime, as its npm package ships it; the notices of the software",
             "it holds are in ThirdPartyNotices-onnxruntime.txt.gz beside this file."])

    blocks += [licence_paragraph(name) for name in used]
    Path(args.output).write_text("\n\n".join(blocks) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
