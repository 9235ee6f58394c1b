"""Checks that every file given is a whole PNG picture with more than one
colour, and prints "NAME WIDTHxHEIGHT" for each, in the order given."""
import pathlib
import sys

from png_check import read_rows

for argument in sys.argv[1:]:
    path = pathlib.Path(argument)
    rows, channels = read_rows(path)
    pixels = {row[i:i + channels] for row in rows for i in range(0, len(row), channels)}
    assert len(pixels) > 1, f"{path.name}: the picture is of one colour"
    print(f"{path.name} {len(rows[0]) // channels}x{len(rows)}")
