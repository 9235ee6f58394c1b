"""A Qt window typed into as a user would, for the clients tests: a line
edit above a text edit, typed into through Qt's input context for the
framework QT_IM_MODULE names (IBus, fcitx5). Qt 6 unless TOLV_QT is "5". The
keys and clicks go through the X test extension to the field that has the
focus. Prints the text of each field at the end, one line per field (a text
edit's line breaks as "\\n").

  qt_text_fields.py STEP...

The line edit has the focus at the start, with the input method
TOLV_IBUS_ENGINE names selected on IBus (without it, the framework's own
choice stands, as on fcitx5). A step is "@N" (a click into field N, from 1),
"!" (a click inside the field that has the focus, after its text), "+KEY"
(the key named KEY as X names it, such as space or Return, is pressed and
released), "sleep:SECONDS", "kill" (the service is killed, as a crash ends
it: service_kill.py) or a word whose characters are typed one by one. Between steps the program runs until nothing has happened
for a while, so that the engine's answers are in.
"""

import os
import subprocess
import sys
import time

from service_kill import kill_service  # noqa: E402

if os.environ.get("TOLV_QT") == "5":
    from PyQt5.QtCore import QCoreApplication, QEventLoop, QPoint  # noqa: E402
    from PyQt5.QtWidgets import QApplication, QLineEdit, QTextEdit, QVBoxLayout, QWidget  # noqa: E402
else:
    from PyQt6.QtCore import QCoreApplication, QEventLoop, QPoint  # noqa: E402
    from PyQt6.QtWidgets import QApplication, QLineEdit, QTextEdit, QVBoxLayout, QWidget  # noqa: E402

QUIET_SECONDS = 0.15
# Before a click and before the texts are read: the engine's answer to the
# last key may still be on its way on a busy machine, and a click commits
# the composition shown then.
ANSWER_QUIET_SECONDS = 0.6
LONGEST_STEP_SECONDS = 5


def settle(busy=None, quiet=QUIET_SECONDS):
    """Runs the loop until it has been idle for a while and `busy` (a running
    process) has ended."""
    started = time.monotonic()
    quiet_since = time.monotonic()
    dispatcher = QCoreApplication.eventDispatcher()
    while time.monotonic() - started < LONGEST_STEP_SECONDS:
        if dispatcher.processEvents(QEventLoop.ProcessEventsFlag.AllEvents):
            quiet_since = time.monotonic()
            continue
        if busy is not None and busy.poll() is None:
            quiet_since = time.monotonic()
        elif time.monotonic() - quiet_since >= quiet:
            return
        time.sleep(0.005)


def xdotool(arguments):
    # Keys are sent while the loop runs: the engine answers while they arrive.
    settle(subprocess.Popen(["xdotool"] + arguments))


def click(field, point):
    """A click at `point` of `field`, in the field's own coordinates."""
    settle(quiet=ANSWER_QUIET_SECONDS)
    at = field.mapToGlobal(point)
    xdotool(["mousemove", str(at.x()), str(at.y()), "click", "1"])


def after_text(field):
    """A point inside the field, right of its text on the first line."""
    return QPoint(field.width() - 12, 12)


def lower_corner(field):
    """A point inside the field far from the other field's caret, where an
    input method's panel may show below it."""
    return QPoint(field.width() - 12, field.height() - 8)


def text_of(field):
    text = field.text() if isinstance(field, QLineEdit) else field.toPlainText()
    return text.replace("\n", "\\n")


def main():
    application = QApplication(sys.argv[:1])
    # A blinking caret keeps the loop busy: it would never be quiet.
    application.setCursorFlashTime(0)
    window = QWidget()
    window.setWindowTitle("fields")
    fields = [QLineEdit(), QTextEdit()]
    layout = QVBoxLayout(window)
    for field in fields:
        layout.addWidget(field)
    window.setGeometry(40, 40, 360, 220)
    window.show()
    settle()
    # No window manager runs: the window takes the focus itself.
    xdotool(["windowfocus", "--sync", str(int(window.winId()))])
    fields[0].setFocus()
    deadline = time.monotonic() + LONGEST_STEP_SECONDS
    while not (window.isActiveWindow() and fields[0].hasFocus()) and time.monotonic() < deadline:
        settle()
    # The input method of every field from now on, as the desktop's menu sets it.
    if "TOLV_IBUS_ENGINE" in os.environ:
        import gi

        gi.require_version("IBus", "1.0")
        from gi.repository import IBus

        if not IBus.Bus().set_global_engine(os.environ["TOLV_IBUS_ENGINE"]):
            sys.exit("the input method %s cannot be selected" % os.environ["TOLV_IBUS_ENGINE"])
    settle()
    focused = fields[0]
    for step in sys.argv[1:]:
        if step.startswith("@"):
            focused = fields[int(step[1:]) - 1]
            click(focused, lower_corner(focused))
        elif step == "!":
            click(focused, after_text(focused))
        elif step.startswith("+"):
            xdotool(["key", "--clearmodifiers", step[1:]])
        elif step.startswith("sleep:"):
            deadline = time.monotonic() + float(step[len("sleep:"):])
            while time.monotonic() < deadline:
                settle(quiet=0.05)
        elif step == "kill":
            # The crash comes after the engine answered the keys before it.
            settle(quiet=ANSWER_QUIET_SECONDS)
            kill_service()
            settle()
        else:
            xdotool(["type", "--delay", "30", step])
    settle(quiet=ANSWER_QUIET_SECONDS)
    for field in fields:
        print(text_of(field))
    del application


main()
