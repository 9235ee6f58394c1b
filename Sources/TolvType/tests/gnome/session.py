# A GNOME Shell on Wayland for the tests, run headless as a log-in runs it:
# a system bus and a session bus of its own, the shell as compositor and
# IBus panel (it starts the IBus daemon itself), keys and clicks through
# mutter's remote desktop interface, the candidate popup read through the
# accessibility bus, and a GTK 4 or GTK 3 entry as the client. A user's folders (HOME
# and the XDG folders) outlast a log-in, so a second log-in finds what the
# first left, as a user's next log-in does.
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

import gi

from gi.repository import Gio, GLib  # noqa: E402

PACKAGES = {
    "gnome-shell": "gnome-shell",
    "Xwayland": "xwayland",
    "dbus-daemon": "dbus",
    "ibus-daemon": "ibus",
    "/usr/libexec/at-spi-bus-launcher": "at-spi2-core",
    "xdotool": "xdotool",
    "xprop": "x11-utils",
}

KEYSYMS = {
    " ": 0x20,
    "space": 0x20,
    "Page_Down": 0xFF56,
    "Page_Up": 0xFF55,
    "Return": 0xFF0D,
    "Escape": 0xFF1B,
    "BackSpace": 0xFF08,
    "Home": 0xFF50,
    "Left": 0xFF51,
    "Right": 0xFF53,
    "Control_L": 0xFFE3,
    "Shift_L": 0xFFE1,
    "Super_L": 0xFFEB,
}
BUTTON_LEFT = 0x110  # the evdev code mutter expects

SYSTEM_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
"""


def missing_packages():
    """The Debian packages of the shell's session that are not installed."""
    missing = []
    for program, package in PACKAGES.items():
        found = os.access(program, os.X_OK) if program.startswith("/") else shutil_which(program)
        if not found:
            missing.append(package)
    for namespace, version, package in (("Gtk", "4.0", "gir1.2-gtk-4.0"), ("Atspi", "2.0", "gir1.2-atspi-2.0")):
        try:
            gi.require_version(namespace, version)
        except ValueError:
            missing.append(package)
    return missing


def open_x11_socket_folder():
    """Makes the folder of X's sockets writable by all, as X servers expect
    it: mutter starts no Xwayland otherwise ("is not writable"), and an X
    server that makes the folder under a umask of 022 (another test's Xvfb)
    leaves it writable by its owner alone."""
    folder = "/tmp/.X11-unix"
    try:
        if os.stat(folder).st_mode & 0o1777 != 0o1777:
            os.chmod(folder, 0o1777)
    except (FileNotFoundError, PermissionError):
        pass  # the server makes it; a user who is not its owner cannot change it


def shutil_which(program):
    for folder in os.environ.get("PATH", "/usr/bin:/bin").split(":"):
        if os.access(os.path.join(folder, program), os.X_OK):
            return True
    return False


def keep_logs_for_sanitizer_check(root):
    """In a sanitizer build, leaves a copy of every log under root where
    the build's check of the test reads it (sanitizer_reports.sh)."""
    keep = os.environ.get("TOLV_SANITIZER_REPORTS")
    if not keep:
        return
    for folder, _, names in os.walk(root):
        for name in names:
            if name.endswith(".log"):
                path = os.path.join(folder, name)
                shutil.copy(path, os.path.join(keep, "gnome-" + os.path.relpath(path, root).replace(os.sep, "-")))


def await_true(what, probe, seconds=20.0, step=0.05):
    """Waits until probe() is true; raises naming `what` when it never is."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(what)
        time.sleep(step)


def await_quietly(probe, seconds):
    try:
        return await_true("", probe, seconds)
    except TimeoutError:
        return False


class User:
    """One user's folders, kept from one log-in to the next."""

    def __init__(self, root):
        self.root = root
        self.home = os.path.join(root, "home")
        self.config = os.path.join(self.home, ".config")
        self.data = os.path.join(self.home, ".local", "share")
        self.cache = os.path.join(self.home, ".cache")
        # The folder IBus reads its system components from: a copy of the
        # machine's, so that a package of this program installed on the
        # machine meanwhile cannot change what the test sees.
        self.system_components = os.path.join(root, "ibus-component")
        for folder in (self.config, self.data, self.cache, self.system_components):
            os.makedirs(folder, exist_ok=True)
        for name in sorted(os.listdir("/usr/share/ibus/component")):
            if name.endswith(".xml") and name != "tolvtype.xml":
                with open(os.path.join("/usr/share/ibus/component", name), "rb") as source:
                    content = source.read()
                with open(os.path.join(self.system_components, name), "wb") as copy:
                    copy.write(content)
        # As the system's folder is to a user, root included where the file
        # system can make it immutable.
        os.chmod(self.system_components, 0o555)
        subprocess.run(["chattr", "+i", self.system_components], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def release(self):
        """Lets the user's folders be removed."""
        subprocess.run(["chattr", "-i", self.system_components], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        os.chmod(self.system_components, 0o755)

    def session_environment(self):
        """What the user's log-in adds to the environment from
        environment.d, as systemd reads it: KEY=VALUE lines, $KEY and
        ${KEY} expanded."""
        environment = self.environment()
        folder = os.path.join(self.config, "environment.d")
        names = sorted(name for name in os.listdir(folder) if name.endswith(".conf")) if os.path.isdir(
            folder) else []
        for name in names:
            with open(os.path.join(folder, name)) as file:
                for line in file:
                    line = line.strip()
                    if not line or line.startswith("#") or "=" not in line:
                        continue
                    key, value = line.split("=", 1)
                    environment[key] = re.sub(r"\$\{(\w+)\}|\$(\w+)",
                                              lambda m: environment.get(m.group(1) or m.group(2), ""), value)
        return environment

    def environment(self):
        environment = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8",
            "HOME": self.home,
            "USER": os.environ.get("USER", "tolv"),
            "XDG_CONFIG_HOME": self.config,
            "XDG_DATA_HOME": self.data,
            "XDG_CACHE_HOME": self.cache,
            "XDG_SESSION_TYPE": "wayland",
            "XDG_CURRENT_DESKTOP": "GNOME",
            "XDG_SESSION_DESKTOP": "gnome",
            "IBUS_COMPONENT_PATH": self.system_components,
            "NO_AT_BRIDGE": "0",
        }
        # The sanitizer build's options reach the session's programs as they
        # reach the test.
        for key in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if key in os.environ:
                environment[key] = os.environ[key]
        return environment


class Login:
    """One log-in of `user`: start() brings the desktop up, log_out() ends
    it as the desktop's end does (the shell and its displays first)."""

    def __init__(self, user, x11=True, reads_environment_d=True):
        self.user = user
        self.x11 = x11
        self.reads_environment_d = reads_environment_d
        self.root = tempfile.mkdtemp(prefix="login-", dir=user.root)
        self.runtime = os.path.join(self.root, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.wayland_display = "wayland-tolv"
        self.processes = []
        self.marker = None
        self.env = None
        self.session_bus = None
        self.remote = None
        self.entry = None
        self.entry_lines = []
        self._entry_pending = b""
        self.entry_focus_losses = 0
        # Where the entry's lines of losses not forgotten begin.
        self.entry_losses_from = 0

    # --- start and end ---------------------------------------------------

    def _spawn(self, name, command, env, **options):
        log = open(os.path.join(self.root, name + ".log"), "wb")
        process = subprocess.Popen(command, env=env, stdout=options.pop("stdout", log), stderr=log,
                                   stdin=subprocess.DEVNULL, start_new_session=True, **options)
        self.processes.append(process)
        return process

    def _bus(self, name, arguments):
        process = self._spawn(name, ["dbus-daemon", "--nofork", "--print-address=1"] + arguments,
                              self.user.environment(), stdout=subprocess.PIPE)
        address = process.stdout.readline().decode().strip()
        if not address:
            raise RuntimeError("the %s did not start" % name)
        return address

    def start(self, shell_arguments=()):
        if self.x11:
            open_x11_socket_folder()
        socket = os.path.join(self.root, "system_bus_socket")
        config = os.path.join(self.root, "system.conf")
        with open(config, "w") as file:
            file.write(SYSTEM_BUS_CONFIG.format(socket=socket))
        system_address = self._bus("system-bus", ["--config-file=" + config])
        session_address = self._bus("session-bus", ["--session"])
        env = self.user.session_environment() if self.reads_environment_d else self.user.environment()
        env.update({
            "XDG_RUNTIME_DIR": self.runtime,
            "DBUS_SESSION_BUS_ADDRESS": session_address,
            "DBUS_SYSTEM_BUS_ADDRESS": system_address,
        })
        self.marker = session_address
        # Services the bus starts (the portal) open the display named here.
        subprocess.run(["dbus-update-activation-environment", "WAYLAND_DISPLAY=" + self.wayland_display]
                       + ["%s=%s" % (key, env[key]) for key in (
                           "XDG_RUNTIME_DIR", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                           "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "IBUS_COMPONENT_PATH")],
                       env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The shell talks to assistive technologies only when asked to; its
        # banners (a session as root gets one) would cover what is shown,
        # and its hot corner would open the overview when the pointer passes.
        for schema, key, value in (("org.gnome.desktop.interface", "toolkit-accessibility", "true"),
                                   ("org.gnome.desktop.interface", "enable-hot-corners", "false"),
                                   ("org.gnome.desktop.notifications", "show-banners", "false")):
            subprocess.run(["gsettings", "set", schema, key, value], env=env, check=True)
        arguments = ["gnome-shell", "--headless", "--wayland", "--wayland-display=" + self.wayland_display,
                     "--virtual-monitor", "1280x800"]
        if not self.x11:
            arguments.append("--no-x11")
        self.shell = self._spawn("shell", arguments + list(shell_arguments), env)
        self.env = env
        self.session_bus = Gio.DBusConnection.new_for_address_sync(
            session_address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        try:
            await_true("the shell on the bus", lambda: self._name_has_owner("org.gnome.Shell"), 30)
            # The shell starts in the overview, whose search would take the keys.
            await_true("the overview closed", self._close_overview, 30, 0.1)
            await_true("the IBus daemon", lambda: self._name_has_owner("org.freedesktop.IBus"), 20)
        except TimeoutError as missing:
            with open(os.path.join(self.root, "shell.log"), errors="replace") as log:
                raise RuntimeError("no %s; the shell's log ends:\n%s" % (missing, "".join(log.readlines()[-30:])))
        self._daemon_environment()
        self.env["WAYLAND_DISPLAY"] = self.wayland_display
        # A headless seat has a keyboard only from the remote desktop's first
        # key on: before, no window has the keyboard's focus.
        self.key("Control_L")
        return self

    def _daemon_environment(self):
        """The display the shell gave its IBus daemon: IBus's tools find the
        daemon by it."""
        pid = self.session_bus.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "GetConnectionUnixProcessID", GLib.Variant("(s)", ("org.freedesktop.IBus",)),
            GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 2000, None).unpack()[0]
        with open("/proc/%d/environ" % pid, "rb") as file:
            entries = dict(item.split(b"=", 1) for item in file.read().split(b"\0") if b"=" in item)
        for name in ("DISPLAY", "XAUTHORITY"):
            if name.encode() in entries:
                self.env[name] = entries[name.encode()].decode()

    def _name_has_owner(self, name):
        try:
            return self.session_bus.call_sync(
                "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                GLib.Variant("(s)", (name,)), GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, 2000,
                None).unpack()[0]
        except GLib.Error:
            return False

    def _close_overview(self):
        try:
            self.session_bus.call_sync(
                "org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Set",
                GLib.Variant("(ssv)", ("org.gnome.Shell", "OverviewActive", GLib.Variant("b", False))),
                None, Gio.DBusCallFlags.NONE, 2000, None)
            active = self.session_bus.call_sync(
                "org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Get",
                GLib.Variant("(ss)", ("org.gnome.Shell", "OverviewActive")), GLib.VariantType("(v)"),
                Gio.DBusCallFlags.NONE, 2000, None).unpack()[0]
            return not active
        except GLib.Error:
            return False

    def session_processes(self):
        """The processes of this log-in: every process that was given its
        session bus."""
        found = []
        marker = ("DBUS_SESSION_BUS_ADDRESS=" + self.marker).encode()
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open("/proc/%s/environ" % entry, "rb") as file:
                    if marker in file.read().split(b"\0"):
                        found.append(int(entry))
            except OSError:
                pass
        return found

    def log_out(self):
        """Ends the shell, its Xwayland and Wayland displays with it, then
        everything else of the log-in."""
        if self.remote is not None:
            self._call_remote("Stop")
            self.remote = None
        self.close_entry()
        if self.shell.poll() is None:
            self.shell.terminate()
            try:
                self.shell.wait(10)
            except subprocess.TimeoutExpired:
                self.shell.kill()
                self.shell.wait()

    def end(self, grace=5.0):
        """Ends what is left of the log-in: its buses, then every process of
        it that does not end with them, first asked to, then killed."""
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        for attempt, deadline in ((signal.SIGTERM, grace), (signal.SIGKILL, grace)):
            left = self.session_processes()
            for pid in left:
                try:
                    os.kill(pid, attempt)
                except OSError:
                    pass
            await_quietly(lambda: not self.session_processes(), deadline)
        # The document portal's file system outlives a killed portal.
        with open("/proc/mounts") as mounts:
            for line in mounts:
                point = line.split()[1]
                if point.startswith(self.runtime + "/"):
                    subprocess.run(["fusermount3", "-u", "-z", point], stderr=subprocess.DEVNULL)
        self.session_bus = None

    # --- programs of the session -----------------------------------------

    def run(self, command, timeout=120, extra_env=None):
        """Runs a command in the session as a terminal of it would."""
        env = dict(self.env)
        env.update(extra_env or {})
        # A file, not a pipe: a service the command starts keeps its output
        # open long after the command ends.
        with tempfile.TemporaryFile(dir=self.root) as output:
            finished = subprocess.run(command, env=env, stdout=output, stderr=subprocess.STDOUT,
                                      timeout=timeout, stdin=subprocess.DEVNULL)
            output.seek(0)
            finished.stdout = output.read()
        return finished

    def gsettings(self, *arguments):
        return self.run(["gsettings"] + list(arguments)).stdout.decode().strip()

    def open_entry(self, script, *arguments):
        """Opens the entry (the script's arguments choose its toolkit), in
        place of one open before, and waits until it has the focus."""
        self.close_entry()
        env = dict(self.env)
        env["GDK_BACKEND"] = "wayland"
        env.pop("GTK_IM_MODULE", None)
        self.entry = subprocess.Popen(["/usr/bin/python3", script, *arguments], env=env, stdout=subprocess.PIPE,
                                      stderr=open(os.path.join(self.root, "entry.log"), "wb"),
                                      stdin=subprocess.DEVNULL)
        os.set_blocking(self.entry.stdout.fileno(), False)
        # The shell may open its overview again as it finishes starting.
        await_true("the focused entry", lambda: self._close_overview() and "ready" in self._entry_read(), 20,
                   0.1)

    def _entry_read(self):
        try:
            chunk = os.read(self.entry.stdout.fileno(), 65536)
        except BlockingIOError:
            chunk = b""
        if chunk:
            self._entry_pending += chunk
            *lines, self._entry_pending = self._entry_pending.split(b"\n")
            self.entry_lines.extend(line.decode() for line in lines)
        return self.entry_lines

    def keyboard_losses(self):
        """How often an entry of this log-in lost the keyboard to another
        window."""
        if self.entry is not None:
            self._entry_read()
        return self.entry_focus_losses + self.entry_lines[self.entry_losses_from:].count("inactive")

    def forget_keyboard_losses(self):
        """Forgets the losses so far once the entry has the keyboard back
        from the shell's input-source switcher, which holds it while Super
        is down (five seconds at most): a busy entry says so late, and a
        loss it reported after this would count as a window of TolvType's."""
        if self.entry is not None:
            def returned():
                focus = [line for line in self._entry_read()[self.entry_losses_from:]
                         if line in ("inactive", "active")]
                return focus[-1:] == ["active"]

            await_quietly(returned, 5)
            self.entry_losses_from = len(self.entry_lines)
        self.entry_focus_losses = 0

    def close_entry(self):
        if self.entry is not None:
            self._entry_read()
            self.entry_focus_losses += self.entry_lines[self.entry_losses_from:].count("inactive")
            self.entry.kill()
            self.entry.wait()
            self.entry = None
            self.entry_lines = []
            self.entry_losses_from = 0
            self._entry_pending = b""

    def entry_text(self):
        texts = [line[5:] for line in self._entry_read() if line.startswith("text:")]
        return texts[-1] if texts else ""

    def await_entry_caret(self, expected, seconds=15):
        """Whether the entry comes to show its caret `expected` characters
        from the start."""
        def caret():
            moves = [line[6:] for line in self._entry_read() if line.startswith("caret:")]
            return moves[-1:] == [str(expected)]

        return await_quietly(caret, seconds)

    def entry_preedit(self):
        """The composition the entry shows last."""
        shown = [line[8:] for line in self._entry_read() if line.startswith("preedit:")]
        return shown[-1] if shown else ""

    def await_entry_text(self, expected, seconds=15):
        try:
            return await_true("the entry's text", lambda: self.entry_text() == expected, seconds)
        except TimeoutError:
            return False

    # --- keys and the pointer --------------------------------------------

    def _call_remote(self, method, parameters=None):
        return self.session_bus.call_sync(
            "org.gnome.Mutter.RemoteDesktop", self.remote, "org.gnome.Mutter.RemoteDesktop.Session", method,
            parameters, None, Gio.DBusCallFlags.NONE, 5000, None)

    def _remote(self):
        if self.remote is None:
            self.remote = self.session_bus.call_sync(
                "org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                "org.gnome.Mutter.RemoteDesktop", "CreateSession", None, GLib.VariantType("(o)"),
                Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
            self._call_remote("Start")
        return self.remote

    def key(self, name, pressed=None):
        """Presses and releases one key, given as a character or a key name."""
        self._remote()
        keysym = KEYSYMS.get(name, ord(name) if len(name) == 1 else None)
        for state in ((True, False) if pressed is None else (pressed,)):
            self._call_remote("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, state)))
        time.sleep(0.03)

    def type(self, *steps):
        """Types each step: a key name, or text typed a character at a time."""
        for step in steps:
            if step in KEYSYMS:
                self.key(step)
            else:
                for character in step:
                    self.key(character)

    def switch_input_source(self):
        """Super+Space, the shell's key for the next input source."""
        self.key("Super_L", True)
        self.key(" ")
        self.key("Super_L", False)

    def click(self, x, y):
        """Clicks with the left button at a point of the screen."""
        self._remote()
        # Moves are relative: from the top left corner, where a long move
        # up and left always ends.
        self._call_remote("NotifyPointerMotionRelative", GLib.Variant("(dd)", (-10000.0, -10000.0)))
        self._call_remote("NotifyPointerMotionRelative", GLib.Variant("(dd)", (float(x), float(y))))
        time.sleep(0.05)
        for state in (True, False):
            self._call_remote("NotifyPointerButton", GLib.Variant("(ib)", (BUTTON_LEFT, state)))
            time.sleep(0.1)
        # A hand on its way back to the keys: a key right after the release
        # can reach the entry before the shell is done with the click.
        time.sleep(0.3)

    def screenshot(self, path, cursor=False):
        """A picture of the screen (the shell lets only the owner of the
        screenshot tool's name take one)."""
        self.session_bus.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            GLib.Variant("(su)", ("org.gnome.Screenshot", 0)), None, Gio.DBusCallFlags.NONE, 2000, None)
        self.session_bus.call_sync(
            "org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
            "Screenshot", GLib.Variant("(bbs)", (cursor, False, path)), None, Gio.DBusCallFlags.NONE, 5000, None)

    # --- the candidate popup -----------------------------------------------

    def popup(self):
        """The shell's candidate popup as popup.py reads it: a dictionary of
        "rows", "previous" and "next"; none while it shows no candidate."""
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "popup.py")
        output = self.run(["/usr/bin/python3", script], timeout=30).stdout.decode()
        try:
            return json.loads(output.strip().splitlines()[-1])
        except (ValueError, IndexError):
            raise RuntimeError("popup.py failed: " + output)

    def await_popup(self, accept, seconds=10):
        """The popup once accept(popup) holds; the last one read otherwise."""
        deadline = time.monotonic() + seconds
        while True:
            shown = self.popup()
            if accept(shown) or time.monotonic() > deadline:
                return shown
            time.sleep(0.1)
