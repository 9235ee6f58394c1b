"""An application typing through fcitx5's D-Bus front, for the fcitx5 tests:
each of its fields is an input context of fcitx5 (display "tolv:", which
groups it with no X window, and a client-side input panel, so that fcitx5
sends it the preedit and the candidate rows as data). A field keeps its own
text: what the input method commits, deletes or forwards, and the keys the
input method leaves to it; it reports its text and caret before every key.
Prints, for each field, its text, its preedit and the candidate rows of the
panel at the end, one line each ("N text: ...", "N preedit: ...",
"N candidates: ...", the highlighted row in brackets).

  fcitx5_front_client.py STEP...

A step is "@N" (field N, from 1, takes the focus, the one before losing
it), a word whose characters are typed one by one on a US keyboard, "+KEY"
(the X key KEY pressed and released: space, Return, BackSpace, Escape, Tab,
Up, Down, period, comma...), "shift" (Left Shift pressed and released
alone), "shift_r" (Right Shift so), "reset" (the field resets, as after a
click in it), "password" and
"plain" (the field becomes a password field, and a plain one again),
"sensitive" (a field of sensitive data, as a private window's),
"prevpage", "nextpage" and "select:ROW" (the user's clicks in the panel),
"im" (notes the field's input method, printed at the end as
"N im: ..."), "use:NAME" (the user switches the field to the input method
NAME, as from fcitx5's menu), "menu" (notes the titles of the input method's actions in
fcitx5's status area, as a panel shows them, printed at the end as
"N menu: TITLE;TITLE..."), "pick:TITLE" (the user chooses the action of
that title there; the status area is read through fcitx5's kimpanel
add-on, which the test keeps loaded), "tray" (notes the rows of fcitx5's
tray menu as a desktop's tray reads them, through fcitx5's notificationitem
add-on, which the test keeps loaded: "-" for a row shown as a separator,
"[blank]" for one shown as an entry without a label, printed at the end as
"N tray: ROW;ROW..."), "kill" (the TolvType service is killed), "stop" and "cont"
(the service stops answering, as a stalled process does, and goes on), "await" (until the service is on
the bus again), "fast:COUNT:WORD" (WORD typed COUNT times, every key sent
at once without waiting for the answers) or "sleep:SECONDS". Between steps
the program runs until nothing has happened for a while.
"""

import os
import signal
import sys
import time

from gi.repository import Gio, GLib

FCITX = "org.fcitx.Fcitx5"
SERVICE = "cn.sarvelun.inputmethod.TolvType_Connection"
QUIET_SECONDS = 0.2
LONGEST_STEP_SECONDS = 10

# fcitx5's capability bits.
PREEDIT = 1 << 1
PASSWORD = 1 << 3
SENSITIVE = 1 << 36
FORMATTED_PREEDIT = 1 << 4
SURROUNDING_TEXT = 1 << 6
CLIENT_SIDE_INPUT_PANEL = 1 << 39
CAPABILITIES = PREEDIT | FORMATTED_PREEDIT | SURROUNDING_TEXT | CLIENT_SIDE_INPUT_PANEL

SHIFT_MASK = 1

# X key symbols and evdev codes of the named keys.
NAMED_KEYS = {
    "space": (0x20, 57), "Return": (0xFF0D, 28), "BackSpace": (0xFF08, 14), "Escape": (0xFF1B, 1),
    "Tab": (0xFF09, 15), "Up": (0xFF52, 103), "Down": (0xFF54, 108), "Left": (0xFF51, 105),
    "Right": (0xFF53, 106), "period": (0x2E, 52), "comma": (0x2C, 51), "Shift_L": (0xFFE1, 42),
    "Shift_R": (0xFFE2, 54),
}
US_ROWS = [("1234567890-=", "!@#$%^&*()_+", 2), ("qwertyuiop[]", "QWERTYUIOP{}", 16),
           ("asdfghjkl;'", 'ASDFGHJKL:"', 30), ("zxcvbnm,./", "ZXCVBNM<>?", 44)]


def key_of(character):
    """The key symbol, evdev code and whether Shift is held, on a US keyboard."""
    if character == " ":
        return 0x20, 57, False
    for plain, shifted, first in US_ROWS:
        if character in plain:
            return ord(character), first + plain.index(character), False
        if character in shifted:
            return ord(character), first + shifted.index(character), True
    sys.exit("no US key types %r" % character)


bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(path, interface, method, signature=None, arguments=(), reply=None, destination=FCITX):
    parameters = GLib.Variant(signature, arguments) if signature else None
    result = bus.call_sync(destination, path, interface, method, parameters,
                           GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, -1, None)
    return result.unpack() if result is not None else ()


def settle(until=None):
    """Runs the loop until it has been idle for a while (and `until` holds)."""
    context = GLib.MainContext.default()
    started = quiet_since = time.monotonic()
    while time.monotonic() - started < LONGEST_STEP_SECONDS:
        if context.iteration(False):
            quiet_since = time.monotonic()
            continue
        if until is not None and not until():
            quiet_since = time.monotonic()
        elif time.monotonic() - quiet_since >= QUIET_SECONDS:
            return
        time.sleep(0.002)


class Field:
    def __init__(self, number):
        self.number = number
        self.text = ""
        self.caret = 0
        self.preedit = ""
        self.candidates = []
        self.highlighted = -1
        self.capabilities = CAPABILITIES
        self.pending = 0
        self.input_method = ""
        self.noted = []
        self.menus = []
        self.trays = []
        self.path = call("/org/freedesktop/portal/inputmethod", "org.fcitx.Fcitx.InputMethod1",
                         "CreateInputContext", "(a(ss))",
                         ([("display", "tolv:"), ("program", os.environ.get("TOLV_FRONT_PROGRAM", "tolv-front"))],),
                         "(oay)")[0]
        for name in ("CommitString", "UpdateFormattedPreedit", "DeleteSurroundingText", "UpdateClientSideUI",
                     "ForwardKey", "CurrentIM"):
            bus.signal_subscribe(FCITX, "org.fcitx.Fcitx.InputContext1", name, self.path, None,
                                 Gio.DBusSignalFlags.NONE, self.on_signal, None)
        self.context("SetCapability", "(t)", (self.capabilities,))

    def context(self, method, signature=None, arguments=(), reply=None):
        return call(self.path, "org.fcitx.Fcitx.InputContext1", method, signature, arguments, reply)

    def insert(self, text):
        self.text = self.text[:self.caret] + text + self.text[self.caret:]
        self.caret += len(text)

    def on_signal(self, connection, sender, path, interface, name, parameters, data):
        arguments = parameters.unpack()
        if name == "CommitString":
            self.insert(arguments[0])
        elif name == "UpdateFormattedPreedit":
            self.preedit = "".join(piece for piece, _ in arguments[0])
        elif name == "DeleteSurroundingText":
            start = max(0, self.caret + arguments[0])
            end = min(len(self.text), start + arguments[1])
            self.text = self.text[:start] + self.text[end:]
            self.caret = min(self.caret, start) if self.caret <= end else self.caret - (end - start)
        elif name == "UpdateClientSideUI":
            self.candidates = [label + text for label, text in arguments[4]]
            self.highlighted = arguments[5]
        elif name == "ForwardKey" and not arguments[2]:
            self.typed_by_application(arguments[0])
        elif name == "CurrentIM":
            self.input_method = arguments[1]

    def typed_by_application(self, keysym):
        """What the field does with a key the input method leaves to it."""
        if keysym == 0xFF08:
            if self.caret > 0:
                self.text = self.text[:self.caret - 1] + self.text[self.caret:]
                self.caret -= 1
        elif keysym == 0xFF51:
            self.caret = max(0, self.caret - 1)
        elif keysym == 0xFF53:
            self.caret = min(len(self.text), self.caret + 1)
        elif keysym == 0xFF0D:
            self.insert("\n")
        elif 0x20 <= keysym < 0x7F:
            self.insert(chr(keysym))

    def report_surrounding(self):
        self.context("SetSurroundingText", "(suu)", (self.text, self.caret, self.caret))

    def press(self, keysym, evdev, state=0, wait=True):
        if wait:
            self.report_surrounding()
        for release in (False, True):
            arguments = GLib.Variant("(uuubu)", (keysym, evdev + 8, state, release, 0))
            if wait:
                handled = bus.call_sync(FCITX, self.path, "org.fcitx.Fcitx.InputContext1", "ProcessKeyEvent",
                                        arguments, GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, -1,
                                        None).unpack()[0]
                if not handled and not release:
                    self.typed_by_application(keysym)
            else:
                self.pending += 1
                bus.call(FCITX, self.path, "org.fcitx.Fcitx.InputContext1", "ProcessKeyEvent", arguments,
                         GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, -1, None, self.answered,
                         (keysym, release))

    def answered(self, connection, result, key):
        self.pending -= 1
        handled = connection.call_finish(result).unpack()[0]
        if not handled and not key[1]:
            self.typed_by_application(key[0])

    def type(self, word, wait=True):
        for character in word:
            keysym, evdev, shifted = key_of(character)
            self.press(keysym, evdev, SHIFT_MASK if shifted else 0, wait)

    def show(self):
        rows = ["[%s]" % row if index == self.highlighted else row for index, row in enumerate(self.candidates)]
        print("%d text: %s" % (self.number, self.text))
        print("%d preedit: %s" % (self.number, self.preedit))
        print("%d candidates: %s" % (self.number, " ".join(rows)))
        if self.noted:
            print("%d im: %s" % (self.number, " ".join(self.noted)))
        for menu in self.menus:
            print("%d menu: %s" % (self.number, menu))
        for tray in self.trays:
            print("%d tray: %s" % (self.number, tray))


class StatusPanel:
    """The desktop's panel as fcitx5's kimpanel add-on speaks to it: fcitx5
    registers the status area's actions with it as properties
    ("/Fcitx/NAME:TITLE:ICON:TIP:HINT"), and it triggers them."""

    def __init__(self):
        self.properties = []
        for name in ("RegisterProperties", "UpdateProperty"):
            bus.signal_subscribe(None, "org.kde.kimpanel.inputmethod", name, "/kimpanel", None,
                                 Gio.DBusSignalFlags.NONE, self.on_signal, None)
        call("/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName", "(su)", ("org.kde.impanel", 0), "(u)",
             "org.freedesktop.DBus")
        bus.emit_signal(None, "/org/kde/impanel", "org.kde.impanel", "PanelCreated", None)
        settle(lambda: self.tolvtype_actions())

    def on_signal(self, connection, sender, path, interface, name, parameters, data):
        if name == "RegisterProperties":
            self.properties = list(parameters.unpack()[0])
        else:
            changed = parameters.unpack()[0]
            key = changed.split(":", 1)[0]
            self.properties = [changed if p.split(":", 1)[0] == key else p for p in self.properties]

    def tolvtype_actions(self):
        """(key, title) of TolvType's actions, in order."""
        actions = []
        for prop in self.properties:
            key, title = prop.split(":")[:2]
            if key.startswith("/Fcitx/tolvtype-menu-") and title:
                actions.append((key, title))
        return actions

    def pick(self, title):
        for key, shown in self.tolvtype_actions():
            if shown == title:
                bus.emit_signal(None, "/org/kde/impanel", "org.kde.impanel", "TriggerProperty",
                                GLib.Variant("(s)", (key,)))
                return
        sys.exit("no action %r in the status area: %r" % (title, self.tolvtype_actions()))


WATCHER_XML = """<node><interface name="org.kde.StatusNotifierWatcher">
 <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
 <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
 <property name="ProtocolVersion" type="i" access="read"/>
 <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
</interface></node>"""


class Tray:
    """A desktop's tray as fcitx5's notificationitem add-on speaks to it:
    fcitx5 registers its item with the tray's watcher and serves the item's
    menu on its own connection, which the tray reads."""

    def __init__(self):
        self.items = []
        interface = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
        bus.register_object("/StatusNotifierWatcher", interface, self.on_call, self.on_property, None)
        call("/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName", "(su)",
             ("org.kde.StatusNotifierWatcher", 0), "(u)", "org.freedesktop.DBus")
        settle(lambda: self.items)
        if not self.items:
            sys.exit("fcitx5 registered no tray item")

    def on_call(self, connection, sender, path, interface, method, parameters, invocation):
        self.items.append(parameters.unpack()[0] or sender)
        invocation.return_value(None)

    def on_property(self, connection, sender, path, interface, name):
        return {"IsStatusNotifierHostRegistered": GLib.Variant("b", True),
                "ProtocolVersion": GLib.Variant("i", 0),
                "RegisteredStatusNotifierItems": GLib.Variant("as", self.items)}[name]

    def rows(self):
        """The top rows of the item's menu as the tray shows them."""
        _, (_, _, children) = call("/MenuBar", "com.canonical.dbusmenu", "GetLayout", "(iias)", (0, 1, []),
                                   "(u(ia{sv}av))", self.items[-1])
        shown = []
        for _, properties, _ in children:
            label = properties.get("label", "")
            # A rule of box-drawing lines stands for a separator where fcitx5
            # draws none for an input method's action.
            if properties.get("type") == "separator" or (label and not label.strip("─")):
                shown.append("-")
            else:
                shown.append(label or "[blank]")
        return shown


def service_pid():
    return call("/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixProcessID", "(s)", (SERVICE,),
                "(u)", "org.freedesktop.DBus")[0]


def service_on_bus():
    return call("/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner", "(s)", (SERVICE,), "(b)",
                "org.freedesktop.DBus")[0]


def main():
    fields = {1: Field(1)}
    focused = fields[1]
    panel = None
    focused.context("FocusIn")
    settle()
    for step in sys.argv[1:]:
        if step.startswith("@"):
            number = int(step[1:])
            focused.context("FocusOut")
            if number not in fields:
                fields[number] = Field(number)
            focused = fields[number]
            focused.context("FocusIn")
        elif step.startswith("+"):
            focused.press(*NAMED_KEYS[step[1:]])
        elif step == "shift":
            focused.press(*NAMED_KEYS["Shift_L"])
        elif step == "shift_r":
            focused.press(*NAMED_KEYS["Shift_R"])
        elif step == "reset":
            focused.context("Reset")
        elif step in ("password", "plain", "sensitive"):
            focused.capabilities = CAPABILITIES | {"password": PASSWORD, "plain": 0, "sensitive": SENSITIVE}[step]
            focused.context("SetCapability", "(t)", (focused.capabilities,))
        elif step == "prevpage":
            focused.context("PrevPage")
        elif step == "nextpage":
            focused.context("NextPage")
        elif step.startswith("select:"):
            focused.context("SelectCandidate", "(i)", (int(step[len("select:"):]),))
        elif step == "im":
            focused.noted.append(focused.input_method)
        elif step.startswith("use:"):
            call("/controller", "org.fcitx.Fcitx.Controller1", "SetCurrentIM", "(s)", (step[len("use:"):],))
        elif step == "menu" or step.startswith("pick:"):
            panel = panel or StatusPanel()
            if step == "menu":
                focused.menus.append(";".join(title for _, title in panel.tolvtype_actions()))
            else:
                panel.pick(step[len("pick:"):])
                # fcitx5 triggers an action a moment later.
                time.sleep(0.1)
        elif step == "tray":
            focused.trays.append(";".join(Tray().rows()))
        elif step == "kill":
            os.kill(service_pid(), signal.SIGKILL)
            settle(lambda: not service_on_bus())
        elif step in ("stop", "cont"):
            os.kill(service_pid(), signal.SIGSTOP if step == "stop" else signal.SIGCONT)
        elif step == "await":
            settle(service_on_bus)
        elif step.startswith("fast:"):
            _, count, word = step.split(":", 2)
            for _ in range(int(count)):
                focused.type(word, wait=False)
            settle(lambda: focused.pending == 0)
        elif step.startswith("sleep:"):
            time.sleep(float(step[len("sleep:"):]))
        else:
            focused.type(step)
        settle()
    for number in sorted(fields):
        fields[number].show()


main()
