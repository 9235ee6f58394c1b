"""The main-loop step the desktop tests' windows share (GTK 3, GTK 4, Qt):
the toolkit's loop runs until nothing has happened for a while, so that the
input method's answers are in, and keys and clicks go through the X test
extension while it runs."""

import os
import subprocess
import sys
import time

QUIET_SECONDS = 0.15
# Before a click and before the texts are read: the engine's answer to the
# last key may still be on its way on a busy machine, and a click commits
# the composition shown then.
ANSWER_QUIET_SECONDS = 0.6
LONGEST_STEP_SECONDS = 5


class QuietLoop:
    """A toolkit's main loop; `iterate` dispatches what is pending without
    waiting and tells whether there was anything."""

    def __init__(self, iterate):
        self._iterate = iterate

    def settle(self, busy=None, quiet=QUIET_SECONDS):
        """Runs the loop until it has been idle for a while and `busy` (a
        running process) has ended."""
        started = time.monotonic()
        quiet_since = time.monotonic()
        while time.monotonic() - started < LONGEST_STEP_SECONDS:
            if self._iterate():
                quiet_since = time.monotonic()
                continue
            if busy is not None and busy.poll() is None:
                quiet_since = time.monotonic()
            elif time.monotonic() - quiet_since >= quiet:
                return
            time.sleep(0.005)

    def xdotool(self, arguments):
        # Keys are sent while the loop runs: the engine answers while they arrive.
        self.settle(subprocess.Popen(["xdotool"] + arguments))

    def sleep(self, seconds):
        """Runs the loop for `seconds`, as a "sleep:SECONDS" step asks."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.settle(quiet=0.05)


def select_engine():
    """Selects the input method TOLV_IBUS_ENGINE names on IBus for every
    field from now on, as the desktop's menu sets it; without it the
    framework's own choice stands."""
    if "TOLV_IBUS_ENGINE" not in os.environ:
        return False
    import gi

    gi.require_version("IBus", "1.0")
    from gi.repository import IBus

    if not IBus.Bus().set_global_engine(os.environ["TOLV_IBUS_ENGINE"]):
        sys.exit("the input method %s cannot be selected" % os.environ["TOLV_IBUS_ENGINE"])
    return True
