"""A line editor as a shell runs one (Python's readline), for the terminal
tests: every line typed is appended to FILE as it is entered.

  line_editor.py FILE
"""

import readline  # noqa: F401  (the editing a shell's line has)
import sys

with open(sys.argv[1], "a") as typed:
    while True:
        try:
            line = input()
        except EOFError:
            break
        typed.write(line + "\n")
        typed.flush()
