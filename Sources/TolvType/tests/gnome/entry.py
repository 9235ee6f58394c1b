#!/usr/bin/python3
# The client the GNOME tests type into: a window with one text entry, of
# GTK 4 or, with the argument "gtk3", of GTK 3, empty or holding the text
# given after "--text", the caret at its end. Prints "ready" once the
# window is active with the entry focused, then "text:" and the entry's
# whole text after every change, "caret:" and the caret's place in
# characters after every move, "preedit:" and the composition it shows
# after every change of that, "inactive" whenever another window takes
# the keyboard and "active" when the entry's window has it back, a line
# each.
#   entry.py [gtk3] [--text TEXT]
import sys

import gi

ARGUMENTS = sys.argv[1:]
GTK3 = "gtk3" in ARGUMENTS
TEXT = ARGUMENTS[ARGUMENTS.index("--text") + 1] if "--text" in ARGUMENTS else ""
gi.require_version("Gtk", "3.0" if GTK3 else "4.0")
from gi.repository import Gio, GLib, Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


def watch(window, entry, preedit_source, child_ready):
    entry.connect("changed", lambda changed: say("text:" + changed.get_text()))
    entry.connect("notify::cursor-position", lambda moved, _: say("caret:%d" % moved.get_position()))
    preedit_source.connect("preedit-changed", lambda _, preedit: say("preedit:" + preedit))
    announced = []

    def check_focus():
        if window.is_active() and child_ready():
            if not announced:
                announced.append(True)
                say("ready")
            return GLib.SOURCE_REMOVE
        entry.grab_focus()
        return GLib.SOURCE_CONTINUE

    GLib.timeout_add(50, check_focus)
    window.connect("notify::is-active",
                   lambda *_: announced and say("active" if window.is_active() else "inactive"))


def activate(application):
    window = Gtk.ApplicationWindow(application=application, title="TolvType entry")
    window.set_default_size(480, 80)
    entry = Gtk.Entry()
    entry.set_text(TEXT)
    entry.set_position(-1)
    if GTK3:
        window.add(entry)
        watch(window, entry, entry, entry.has_focus)
        window.show_all()
    else:
        window.set_child(entry)
        watch(window, entry, entry.get_delegate(), lambda: entry.get_first_child() is not None)
        window.present()


application = Gtk.Application(application_id="org.example.TypingEntry",
                              flags=Gio.ApplicationFlags.NON_UNIQUE)
application.connect("activate", activate)
sys.exit(application.run([]))
