"""The process that owns a name on the session bus, for the desktop tests
that end the input-method service as a crash would."""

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


def kill_owner(name):
    """Kills the name's owner at once (SIGKILL), when there is one."""
    pid = owner_pid(name)
    if pid is not None:
        os.kill(pid, signal.SIGKILL)
