"""GTK windows typed into as a user would, for the desktop tests: each window
holds one text entry; the keys go through the X test extension to the window
that has the focus, and from GTK's input-method module to the IBus daemon.
Prints each entry's text at the end, one line per window.

  gtk_entry_windows.py WINDOWS STEP...

The first window has the focus at the start, with the input method
TOLV_IBUS_ENGINE names selected on IBus (without it, the input-method
framework's own choice stands, as on fcitx5); TOLV_GTK_PROGRAM names the
program as GTK tells it to the input method. A step is "@N" (window N, from 1, takes the
focus), "!" (a click in the middle of the field that has the focus),
"+KEY" (the key named KEY as X names it, such as space or Return, is
pressed and released), "private" (the entry that has the focus asks that
nothing typed in it be learned, as a private window's does), "password"
(it becomes a password entry), "sleep:SECONDS", "shows:TEXT" (waits, up to
a minute, until the field that has the focus shows TEXT, the composition it
shows at the caret included: on a busy machine the engine's answers may come
later than any quiet spell of the window's loop), "kill" (the service is
killed, as a crash ends it: service_kill.py; the next step comes once the
field shows no composition), "stall:SECONDS" (once the
engine answered the keys before it, the service stops for SECONDS, as a busy
machine stalls it, while the next steps go on), "engine" (after "kill", on IBus:
waits, up to a minute, until the field that has the focus has the input
method TOLV_IBUS_ENGINE names again, nobody choosing it, and its service is
ready to type) or a word whose
characters are typed one by one.
Between steps the program runs until nothing has happened for a while, so
that the engine's answers are in.
"""

import os
import sys
import time

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

from quiet_loop import ANSWER_QUIET_SECONDS, LONGEST_STEP_SECONDS, QuietLoop, select_engine  # noqa: E402
from service_kill import await_service_answers, kill_service, service_ready, stall_service  # noqa: E402

loop = QuietLoop(lambda: GLib.MainContext.default().iteration(False))
settle = loop.settle
press = loop.xdotool


def middle(widget):
    """The screen point in the middle of `widget`, as xdotool takes it."""
    _, x, y = widget.get_window().get_origin()
    area = widget.get_allocation()
    return [str(x + area.width // 2), str(y + area.height // 2)]


def focus(window):
    window.present_with_time(Gdk.CURRENT_TIME)
    window.get_window().focus(Gdk.CURRENT_TIME)
    settle()
    deadline = time.monotonic() + LONGEST_STEP_SECONDS
    while not window.is_active() and time.monotonic() < deadline:
        settle()


def shown(entry, preedits):
    """The entry's text with the composition it shows at the caret."""
    text = entry.get_text()
    caret = entry.get_position()
    return text[:caret] + preedits.get(entry, "") + text[caret:]


def await_shown(entry, preedits, expected):
    deadline = time.monotonic() + 60
    while shown(entry, preedits) != expected and time.monotonic() < deadline:
        settle(quiet=0.05)
    if shown(entry, preedits) != expected:
        print("the field never showed %r, only %r" % (expected, shown(entry, preedits)), file=sys.stderr)


def await_composition_left(entry, preedits):
    """Waits, up to a minute, until the entry shows no composition: the
    framework, once it has seen the service go, leaves the letters shown in
    the field."""
    deadline = time.monotonic() + 60
    while preedits.get(entry, "") and time.monotonic() < deadline:
        settle(quiet=0.05)
    if preedits.get(entry, ""):
        print("the composition %r never left the field" % preedits[entry], file=sys.stderr)


def ibus():
    gi.require_version("IBus", "1.0")
    from gi.repository import IBus

    return IBus.Bus()


class EngineWatch:
    """The service of the input method TOLV_IBUS_ENGINE names, watched from
    before a kill: the field has that input method again once a service
    started since owns the name of its component, TOLV_IBUS_COMPONENT, on
    the daemon's bus (its engines' factory is up by then), and types with it
    once that service is ready (its language loaded). The daemon's global
    engine tells nothing: it keeps the dead engine's name."""

    def __init__(self):
        self.bus = ibus()
        self.killed_owner = self.bus.get_name_owner(os.environ["TOLV_IBUS_COMPONENT"])

    def await_engine(self):
        """Runs the loop until the field that has the focus has the input
        method again, for up to a minute."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            owner = self.bus.get_name_owner(os.environ["TOLV_IBUS_COMPONENT"])
            if owner and owner != self.killed_owner and service_ready():
                return
            settle(quiet=0.2)
        print("the field never had %s again" % os.environ["TOLV_IBUS_ENGINE"], file=sys.stderr)


def main():
    if "TOLV_GTK_PROGRAM" in os.environ:
        GLib.set_prgname(os.environ["TOLV_GTK_PROGRAM"])
    Gtk.Settings.get_default().set_property("gtk-cursor-blink", False)
    windows = []
    entries = []
    preedits = {}
    for number in range(int(sys.argv[1])):
        window = Gtk.Window(title="entry %d" % (number + 1))
        entry = Gtk.Entry()
        entry.connect("preedit-changed", lambda changed, text: preedits.__setitem__(changed, text))
        window.add(entry)
        window.move(40 + 320 * number, 40)
        window.show_all()
        windows.append(window)
        entries.append(entry)
    settle()
    focus(windows[0])
    if select_engine():
        settle()
    focused = entries[0]
    stalls = []
    for step in sys.argv[2:]:
        if step.startswith("@") or step == "!":
            await_service_answers(lambda: settle(quiet=0.05), stalls)
            settle(quiet=ANSWER_QUIET_SECONDS)
        if step.startswith("@"):
            focused = entries[int(step[1:]) - 1]
            focus(windows[int(step[1:]) - 1])
        elif step == "!":
            press(["mousemove"] + middle(focused) + ["click", "1"])
        elif step.startswith("+"):
            press(["key", "--clearmodifiers", step[1:]])
        elif step == "private":
            focused.set_input_hints(focused.get_input_hints() | Gtk.InputHints.PRIVATE)
            settle()
        elif step == "password":
            focused.set_visibility(False)
            focused.set_input_purpose(Gtk.InputPurpose.PASSWORD)
            settle()
        elif step.startswith("sleep:"):
            loop.sleep(float(step[len("sleep:"):]))
        elif step.startswith("shows:"):
            await_shown(focused, preedits, step[len("shows:"):])
        elif step.startswith("stall:"):
            # The stall comes after the engine answered the keys before it.
            await_service_answers(lambda: settle(quiet=0.05), stalls)
            settle(quiet=ANSWER_QUIET_SECONDS)
            stalls += stall_service(float(step[len("stall:"):]))
        elif step == "engine":
            watch.await_engine()
        elif step == "kill":
            # The crash comes after the engine answered the keys before it.
            await_service_answers(lambda: settle(quiet=0.05), stalls)
            settle(quiet=ANSWER_QUIET_SECONDS)
            # On IBus, where the step "engine" may follow.
            watch = EngineWatch() if "TOLV_IBUS_COMPONENT" in os.environ else None
            kill_service()
            # The framework sees the service go only once the killed process
            # is torn down (a large one, such as a sanitizer build's, takes
            # a while) and its connection has ended; a key typed before that
            # goes to the dead service and comes back to the field ahead of
            # the composition.
            await_composition_left(focused, preedits)
            settle()
        else:
            press(["type", "--delay", "30", step])
    await_service_answers(lambda: settle(quiet=0.05), stalls)
    settle(quiet=ANSWER_QUIET_SECONDS)
    for entry in entries:
        print(entry.get_text())


main()
