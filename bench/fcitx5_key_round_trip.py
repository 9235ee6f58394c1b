"""Times keys through fcitx5's D-Bus front (run by fcitx5_key_round_trip.sh):
for each input method named, a field of its own types "nihao" and Space
WORDS times after a warm-up; for every key it takes the time from the press
to fcitx5's answer, from the release to fcitx5's answer (a release asks the
input method for no work, so its time beside fcitx5's keyboard is the cost
of the hop to the input method alone) and, for keys after which the
candidate panel changes, from the press to the last panel update that
arrives before the field goes quiet. Times are taken in GDBus's own thread
as the messages arrive.

  fcitx5_key_round_trip.py WORDS INPUT_METHOD...
"""

import sys
import threading
import time

from gi.repository import Gio, GLib

FCITX = "org.fcitx.Fcitx5"
CAPABILITIES = (1 << 1) | (1 << 4) | (1 << 6) | (1 << 39)
KEYS = [(ord(c), code) for c, code in zip("nihao", (49, 23, 35, 30, 24))] + [(0x20, 57)]
QUIET_SECONDS = 0.05
WARM_UP_WORDS = 20

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
lock = threading.Lock()
panel_updates = []  # arrival times of UpdateClientSideUI
current_input_method = {}  # by field


def arrived(connection, message, incoming):
    if incoming and message.get_member() == "UpdateClientSideUI":
        with lock:
            panel_updates.append(time.perf_counter())
    elif incoming and message.get_member() == "CurrentIM":
        with lock:
            current_input_method[message.get_path()] = message.get_body().unpack()[1]
    return message


bus.add_filter(arrived)


def call(path, interface, method, signature=None, arguments=()):
    parameters = GLib.Variant(signature, arguments) if signature else None
    return bus.call_sync(FCITX, path, interface, method, parameters, None, Gio.DBusCallFlags.NONE, -1, None)


def field(input_method):
    path = call("/org/freedesktop/portal/inputmethod", "org.fcitx.Fcitx.InputMethod1", "CreateInputContext",
                "(a(ss))", ([("display", "tolv:"), ("program", "tolv-bench")],)).unpack()[0]
    call(path, "org.fcitx.Fcitx.InputContext1", "SetCapability", "(t)", (CAPABILITIES,))
    call(path, "org.fcitx.Fcitx.InputContext1", "FocusIn")
    call("/controller", "org.fcitx.Fcitx.Controller1", "SetCurrentIM", "(s)", (input_method,))
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        with lock:
            if current_input_method.get(path) == input_method:
                return path
        time.sleep(0.01)
    sys.exit("fcitx5 did not switch the field to %s" % input_method)


def settle():
    """Lets the field go quiet: no panel update for a while."""
    while True:
        time.sleep(QUIET_SECONDS)
        with lock:
            if not panel_updates or time.perf_counter() - panel_updates[-1] >= QUIET_SECONDS:
                return


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))] if ordered else float("nan")


def measure(input_method, words):
    path = field(input_method)
    answers = []
    releases = []
    panels = []
    for word in range(WARM_UP_WORDS + words):
        for keysym, code in KEYS:
            with lock:
                panel_updates.clear()
            started = time.perf_counter()
            call(path, "org.fcitx.Fcitx.InputContext1", "ProcessKeyEvent", "(uuubu)", (keysym, code + 8, 0, False, 0))
            answered = time.perf_counter()
            call(path, "org.fcitx.Fcitx.InputContext1", "ProcessKeyEvent", "(uuubu)", (keysym, code + 8, 0, True, 0))
            released = time.perf_counter()
            settle()
            with lock:
                last_panel = panel_updates[-1] if panel_updates else None
            if word >= WARM_UP_WORDS:
                answers.append(answered - started)
                releases.append(released - answered)
                if last_panel is not None:
                    panels.append(last_panel - started)
    call(path, "org.fcitx.Fcitx.InputContext1", "DestroyIC")
    return answers, releases, panels


def main():
    words = int(sys.argv[1])
    print("%-12s %8s %8s %12s %12s %10s %10s %6s" % (
        "input method", "p50 ms", "p99 ms", "release p50", "release p99", "panel p50", "panel p99", "keys"))
    for input_method in sys.argv[2:]:
        answers, releases, panels = measure(input_method, words)
        print("%-12s %8.3f %8.3f %12.3f %12.3f %10.3f %10.3f %6d" % (
            input_method, 1000 * percentile(answers, 0.5), 1000 * percentile(answers, 0.99),
            1000 * percentile(releases, 0.5), 1000 * percentile(releases, 0.99),
            1000 * percentile(panels, 0.5), 1000 * percentile(panels, 0.99), len(answers)))


main()
