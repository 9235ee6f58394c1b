"""Ends the input-method service as a crash would (SIGKILL), for the desktop
tests: the owner of the session-bus name TOLV_KILL_NAME (the service of
fcitx5), or else the process of the program TOLV_KILL_PROGRAM started without
arguments in this test's session (the service of IBus, whose own bus tells
no process ids)."""

import os
import signal
import subprocess


def owner_pid(name):
    """The process id of the name's owner, or None."""
    answer = subprocess.run(
        ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
         "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", name],
        capture_output=True, text=True, check=False).stdout
    # "(uint32 1234,)" for a name with an owner.
    words = answer.replace("(", " ").replace(",", " ").split()
    return int(words[1]) if len(words) >= 2 and words[0] == "uint32" else None


def session_services(program):
    """The process ids of the program started without arguments whose
    runtime folder is this session's."""
    program = os.path.realpath(program)
    runtime = ("XDG_RUNTIME_DIR=" + os.environ["XDG_RUNTIME_DIR"]).encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink("/proc/%s/exe" % entry) != program:
                continue
            with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                arguments = cmdline.read().rstrip(b"\0").split(b"\0")
            with open("/proc/%s/environ" % entry, "rb") as environ:
                variables = environ.read().split(b"\0")
        except OSError:
            continue
        if len(arguments) == 1 and runtime in variables:
            yield int(entry)


def kill_service():
    if "TOLV_KILL_NAME" in os.environ:
        pids = [owner_pid(os.environ["TOLV_KILL_NAME"])]
    else:
        pids = list(session_services(os.environ["TOLV_KILL_PROGRAM"]))
    for pid in pids:
        if pid is not None:
            os.kill(pid, signal.SIGKILL)
