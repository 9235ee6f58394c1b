"""A Qt window typed into as a user would, for the clients tests: a line
edit above a text edit, typed into through Qt's input context for the
framework QT_IM_MODULE names (IBus, fcitx5). Qt 6 unless TOLV_QT is "5". The
keys and clicks go through the X test extension to the field that has the
focus. Prints the text of each field at the end, one line per field (a text
edit's line breaks as "\\n").

  qt_text_fields.py STEP...

The line edit has the focus at the start, with the input method
TOLV_IBUS_ENGINE names selected on IBus (without it, the framework's own
choice stands, as on fcitx5). A step is "@N" (a click into field N, from 1,
once the service answered the keys before it), "@@N" (the same click at once,
while the service may still be stalled), "!" (a click inside the field that
has the focus, after its text), "+KEY"
(the key named KEY as X names it, such as space or Return, is pressed and
released), "sleep:SECONDS", "shows:TEXT" (waits, up to a minute, until the
field that has the focus shows TEXT, the composition it shows at the caret
included: on a busy machine the engine's answers may come later than any
quiet spell of the window's loop), "release" (the messages the proxy in
front of the daemon holds until released go on: the proxy's rules file,
TOLV_PROXY_RULES, is removed), "stall:SECONDS" (once the engine answered the
keys before it, the service stops for SECONDS,
as a busy machine stalls it, while the next steps go on), "kill" (the
service is killed, as a crash ends it: service_kill.py; the next step comes
once the field shows no composition) or a word whose characters are typed
one by one. Between steps the program runs until nothing has happened
for a while, so that the engine's answers are in.
"""

import os
import sys
import time

from quiet_loop import ANSWER_QUIET_SECONDS, LONGEST_STEP_SECONDS, QuietLoop, select_engine  # noqa: E402
from service_kill import await_service_answers, kill_service, stall_service  # noqa: E402

if os.environ.get("TOLV_QT") == "5":
    from PyQt5.QtCore import QCoreApplication, QEvent, QEventLoop, QObject, QPoint  # noqa: E402
    from PyQt5.QtWidgets import QApplication, QLineEdit, QTextEdit, QVBoxLayout, QWidget  # noqa: E402
else:
    from PyQt6.QtCore import QCoreApplication, QEvent, QEventLoop, QObject, QPoint  # noqa: E402
    from PyQt6.QtWidgets import QApplication, QLineEdit, QTextEdit, QVBoxLayout, QWidget  # noqa: E402

loop = QuietLoop(lambda: QCoreApplication.eventDispatcher().processEvents(QEventLoop.ProcessEventsFlag.AllEvents))
settle = loop.settle
xdotool = loop.xdotool


# The timers of the stalls of the service (stall_service), which the
# clicks and the texts read wait for.
stalls = []


def click(field, point, at_once=False):
    """A click at `point` of `field`, in the field's own coordinates, once
    the engine answered the keys before it, or at once."""
    if not at_once:
        await_service_answers(lambda: settle(quiet=0.05), stalls)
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


class Compositions(QObject):
    """The composition each field shows, as the input method's events to it
    say."""

    def __init__(self, fields):
        super().__init__()
        self.shown = {}
        for field in fields:
            field.installEventFilter(self)

    def eventFilter(self, watched, event):
        if event.type() == QEvent.Type.InputMethod:
            self.shown[watched] = event.preeditString()
        return False

    def of(self, field):
        return self.shown.get(field, "")


def shown(field, compositions):
    """The field's text with the composition it shows at the caret."""
    text = field.text() if isinstance(field, QLineEdit) else field.toPlainText()
    caret = field.cursorPosition() if isinstance(field, QLineEdit) else field.textCursor().position()
    return (text[:caret] + compositions.of(field) + text[caret:]).replace("\n", "\\n")


def await_state(holds, failure):
    """Runs the loop until `holds()`, for up to a minute; says `failure()`
    on the error output if it never did."""
    deadline = time.monotonic() + 60
    while not holds() and time.monotonic() < deadline:
        settle(quiet=0.05)
    if not holds():
        print(failure(), file=sys.stderr)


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
    compositions = Compositions(fields)
    window.setGeometry(40, 40, 360, 220)
    window.show()
    settle()
    # No window manager runs: the window takes the focus itself.
    xdotool(["windowfocus", "--sync", str(int(window.winId()))])
    fields[0].setFocus()
    deadline = time.monotonic() + LONGEST_STEP_SECONDS
    while not (window.isActiveWindow() and fields[0].hasFocus()) and time.monotonic() < deadline:
        settle()
    select_engine()
    settle()
    focused = fields[0]
    for step in sys.argv[1:]:
        if step.startswith("@"):
            focused = fields[int(step.lstrip("@")) - 1]
            click(focused, lower_corner(focused), at_once=step.startswith("@@"))
        elif step == "!":
            click(focused, after_text(focused))
        elif step.startswith("+"):
            xdotool(["key", "--clearmodifiers", step[1:]])
        elif step.startswith("sleep:"):
            loop.sleep(float(step[len("sleep:"):]))
        elif step.startswith("shows:"):
            expected = step[len("shows:"):]
            await_state(lambda: shown(focused, compositions) == expected,
                        lambda: "the field never showed %r, only %r" % (expected, shown(focused, compositions)))
        elif step == "release":
            os.remove(os.environ["TOLV_PROXY_RULES"])
            settle()
        elif step.startswith("stall:"):
            # The stall comes after the engine answered the keys before it.
            await_service_answers(lambda: settle(quiet=0.05), stalls)
            settle(quiet=ANSWER_QUIET_SECONDS)
            stalls.extend(stall_service(float(step[len("stall:"):])))
        elif step == "kill":
            # The crash comes after the engine answered the keys before it.
            await_service_answers(lambda: settle(quiet=0.05), stalls)
            settle(quiet=ANSWER_QUIET_SECONDS)
            kill_service()
            # The framework sees the service go only once the killed process
            # is torn down and its connection has ended: a key typed before
            # that would go to the dead service.
            await_state(lambda: not compositions.of(focused),
                        lambda: "the composition %r never left the field" % compositions.of(focused))
            settle()
        else:
            xdotool(["type", "--delay", "30", step])
    await_service_answers(lambda: settle(quiet=0.05), stalls)
    settle(quiet=ANSWER_QUIET_SECONDS)
    for field in fields:
        print(text_of(field))
    del application


main()
