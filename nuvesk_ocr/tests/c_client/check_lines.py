"""Checks what ocr_c_client printed for each page against the drawn lines.

    python3 check_lines.py OUTPUT LINES_TXT

Every line JSON must be an array holding one object whose members are the
ten keys in sorted order, integer corners, a number score and the text,
written without blanks; each put must succeed and read the drawn lines in
order, each with at most one character wrong.
"""
import json
import sys

KEYS = ["bottom_left_x", "bottom_left_y", "bottom_right_x", "bottom_right_y", "score",
        "top_left_x", "top_left_y", "top_right_x", "top_right_y", "txt"]


def edit_distance(a, b):
    row = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        previous, row[0] = row[0], i
        for j, cb in enumerate(b, 1):
            previous, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, previous + (ca != cb))
    return row[-1]


def squeeze(text):
    return "".join(text.split())


def main(output_path, lines_path):
    drawn = [line.rstrip("\n") for line in open(lines_path, encoding="utf-8")]
    records = open(output_path, encoding="utf-8").read().splitlines()
    if not records[0].startswith("version 60 ") or len(records[0]) != len("version 60 ") + 60:
        sys.exit("bad version record: " + records[0])
    if records[-1] != "end 0":
        sys.exit("bad end record: " + records[-1])
    pages = {}
    pending = []
    for record in records[1:-1]:
        if record.startswith("["):
            members = json.loads(record, object_pairs_hook=lambda pairs: pairs)[0]
            if [key for key, _ in members] != KEYS:
                sys.exit("members out of order: " + record)
            values = dict(members)
            if any(type(values[key]) is not int for key in KEYS if key not in ("score", "txt")):
                sys.exit("corner that is no integer: " + record)
            if type(values["score"]) is not float or " " in record.replace(values["txt"], ""):
                sys.exit("bad score or blank: " + record)
            pending.append(values["txt"])
        else:
            word, name, code = record.split(" ")
            if word != "put" or code != "0":
                sys.exit("failed put: " + record)
            pages[name] = pending
            pending = []
    if len(pages) != 2:
        sys.exit("expected two pages, got %d" % len(pages))
    for name, read in pages.items():
        if len(read) != len(drawn):
            sys.exit("%s: read %r for %r" % (name, read, drawn))
        for want, got in zip(drawn, read):
            if edit_distance(squeeze(want), squeeze(got)) > 1:
                sys.exit("%s: read %r for %r" % (name, got, want))
    print("ok")


if __name__ == "__main__":
    main(*sys.argv[1:])
