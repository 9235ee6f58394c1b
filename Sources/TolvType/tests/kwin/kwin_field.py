"""A field on KDE's compositor on native Wayland, for the KWin test: a Qt 6
line edit (KIND "qt6") or a GTK 4 entry (KIND "gtk4") in a window of its
own, typed into through the compositor's text input or, where QT_IM_MODULE
or GTK_IM_MODULE names fcitx, through fcitx5's module. Writes "ready" to
the file READY once the field has the keyboard; after every change of its
text or composition, replaces the file STATE with two lines: "composing"
while the input method shows a composition in it, else "settled", and the
field's text. Prints the field's text when its standard input ends.

  kwin_field.py KIND READY STATE
"""

import os
import sys


def announce(ready):
    with open(ready, "w") as out:
        out.write("ready\n")


class State:
    """What the test reads of the field while it is typed into."""

    def __init__(self, path):
        self.path = path
        self.shown = None

    def write(self, text, composing):
        shown = ("composing" if composing else "settled", text)
        if shown == self.shown:
            return
        self.shown = shown
        with open(self.path + ".new", "w") as out:
            out.write("%s\n%s\n" % shown)
        os.replace(self.path + ".new", self.path)


def qt6(ready, state):
    from PyQt6.QtCore import QEvent, QObject, QSocketNotifier, QTimer
    from PyQt6.QtWidgets import QApplication, QLineEdit

    application = QApplication(sys.argv[:1])
    field = QLineEdit()
    field.setWindowTitle("field")
    field.resize(480, 60)
    preedit = [""]

    def report():
        state.write(field.text(), bool(preedit[0]))

    class Compositions(QObject):
        """Notes the composition each input-method event leaves; the field
        applies the event after this filter has seen it."""

        def eventFilter(self, watched, event):
            if event.type() == QEvent.Type.InputMethod:
                preedit[0] = event.preeditString()
                QTimer.singleShot(0, report)
            return False

    compositions = Compositions()
    field.installEventFilter(compositions)
    field.textChanged.connect(lambda _: report())
    field.show()
    announced = []

    def check_focus():
        if not announced and field.isActiveWindow() and field.hasFocus():
            announced.append(True)
            report()
            announce(ready)

    poll = QTimer()
    poll.timeout.connect(check_focus)
    poll.start(50)

    def read_input():
        if not os.read(0, 4096):
            print(field.text(), flush=True)
            application.quit()

    notifier = QSocketNotifier(0, QSocketNotifier.Type.Read)
    notifier.activated.connect(read_input)
    application.exec()


def gtk4(ready, state):
    import gi

    gi.require_version("Gtk", "4.0")
    from gi.repository import GLib, Gtk

    loop = GLib.MainLoop()
    window = Gtk.Window(title="field")
    window.set_default_size(480, 60)
    entry = Gtk.Entry()
    window.set_child(entry)
    window.present()
    preedit = [""]

    def report(*_):
        state.write(entry.get_text(), bool(preedit[0]))

    def preedit_changed(_, text):
        preedit[0] = text
        report()

    # The entry's text widget holds the focus and the composition.
    text_widget = entry.get_delegate()
    text_widget.connect("preedit-changed", preedit_changed)
    entry.connect("changed", report)
    announced = []

    def check_focus():
        if not announced and window.is_active() and text_widget.has_focus():
            announced.append(True)
            report()
            announce(ready)
        return True

    GLib.timeout_add(50, check_focus)

    def read_input(channel, condition):
        if not os.read(0, 4096):
            print(entry.get_text(), flush=True)
            loop.quit()
            return False
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(0), GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP,
                      read_input)
    entry.grab_focus()
    loop.run()


{"qt6": qt6, "gtk4": gtk4}[sys.argv[1]](sys.argv[2], State(sys.argv[3]))
# The text is out: the toolkit's teardown is no part of the test, and Qt's
# on Wayland can wait for ever on its event thread at the interpreter's exit.
os._exit(0)
