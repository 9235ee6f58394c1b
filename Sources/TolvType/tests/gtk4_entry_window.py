"""A GTK 4 entry typed into as a user would, on a virtual X display, for the
desktop tests of private and password fields (GTK 3 cannot ask for a
private one): the keys go through the X test extension, and from GTK's
input-method module to the input-method framework. Prints the entry's text
at the end.

  gtk4_entry_window.py STEP...

The entry has the focus at the start, with the input method
TOLV_IBUS_ENGINE names selected on IBus (without it, the framework's own
choice stands). A step is "private" (the entry asks that nothing typed in
it be learned, as a private window's does), "password" (it becomes a
password entry), "+KEY" (the key named KEY as X names it) or a word whose
characters are typed one by one.
"""

import sys
import time

import gi

gi.require_version("Gtk", "4.0")
from gi.repository import GLib, Gtk  # noqa: E402

from quiet_loop import ANSWER_QUIET_SECONDS, LONGEST_STEP_SECONDS, QuietLoop, select_engine  # noqa: E402

loop = QuietLoop(lambda: GLib.MainContext.default().iteration(False))
settle = loop.settle
press = loop.xdotool


def main():
    window = Gtk.Window(title="entry")
    entry = Gtk.Entry()
    window.set_child(entry)
    window.present()
    deadline = time.monotonic() + LONGEST_STEP_SECONDS
    while not (window.is_active() and entry.has_focus()) and time.monotonic() < deadline:
        settle()
    if select_engine():
        settle()
    for step in sys.argv[1:]:
        if step == "private":
            entry.set_input_hints(entry.get_input_hints() | Gtk.InputHints.PRIVATE)
            settle()
        elif step == "password":
            settle(quiet=ANSWER_QUIET_SECONDS)
            entry.set_visibility(False)
            entry.set_input_purpose(Gtk.InputPurpose.PASSWORD)
            settle()
        elif step.startswith("+"):
            press(["key", "--clearmodifiers", step[1:]])
        else:
            press(["type", "--delay", "30", step])
    settle(quiet=ANSWER_QUIET_SECONDS)
    print(entry.get_text())


main()
