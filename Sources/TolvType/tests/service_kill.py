"""Ends the input-method service as a crash would (SIGKILL), or stops it for a
while as a busy machine stalls it, for the desktop tests: the owner of the
session-bus name TOLV_KILL_NAME (the service of fcitx5), or else the process
of the program TOLV_KILL_PROGRAM started without arguments in this test's
session (the service of IBus, whose own bus tells no process ids). Tells
too whether the service started again is ready to type."""

import hashlib
import json
import os
import signal
import socket
import struct
import subprocess
import threading
import time
import uuid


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


def service_pids():
    if "TOLV_KILL_NAME" in os.environ:
        return [pid for pid in [owner_pid(os.environ["TOLV_KILL_NAME"])] if pid is not None]
    return list(session_services(os.environ["TOLV_KILL_PROGRAM"]))


def kill_service():
    for pid in service_pids():
        os.kill(pid, signal.SIGKILL)


def stall_service(seconds):
    """Stops the service now and lets it go on `seconds` later, while the
    caller goes on; gives the timers that let it go on."""
    timers = []
    for pid in service_pids():
        os.kill(pid, signal.SIGSTOP)
        timers.append(threading.Timer(seconds, os.kill, (pid, signal.SIGCONT)))
        timers[-1].start()
    return timers


def service_answers_again():
    """Whether fcitx5's log (TOLV_FCITX5_LOG) shows that the service answers
    the add-on again, if it ever did not in time; always on IBus."""
    if "TOLV_FCITX5_LOG" not in os.environ:
        return True
    with open(os.environ["TOLV_FCITX5_LOG"], encoding="utf-8", errors="replace") as log:
        said = [line for line in log if "did not answer in time" in line or "answers again" in line]
    return not said or "answers again" in said[-1]


def await_service_answers(run, stalls=()):
    """Runs `run` (a turn of the caller's loop) until the stalls (timers of
    stall_service) are over and the service answers again: a service a busy
    machine stalled answers the keys typed meanwhile only then. Half a
    minute at most."""
    deadline = time.monotonic() + 30
    while (any(stall.is_alive() for stall in stalls) or not service_answers_again()) and time.monotonic() < deadline:
        run()


def read_exactly(connection, length):
    data = b""
    while len(data) < length:
        chunk = connection.recv(length - len(data))
        if not chunk:
            raise OSError("the port closed its end")
        data += chunk
    return data


def answers_ready(pid, bundle):
    """Whether the service process `pid` of the bundle answers on its
    readiness port (a socket named by the digest of its name in the user's
    private temporary folder) that its input language is loaded."""
    base = next((os.environ[name] for name in ("XDG_RUNTIME_DIR", "TMPDIR") if os.environ.get(name, "").startswith("/")),
                "/tmp")
    name = "%s.imk-ready.%d" % (bundle, pid)
    path = os.path.join(base, "TolvType-%d" % os.getuid(), "ports", hashlib.sha256(name.encode()).hexdigest()[:32])
    nonce = str(uuid.uuid4()).upper()
    request = json.dumps(nonce).encode()
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as port:
            port.settimeout(2)
            port.connect(path)
            port.sendall(struct.pack("<II", os.getpid(), len(request)) + request)
            length, = struct.unpack("<I", read_exactly(port, 4))
            reply = json.loads(read_exactly(port, length))
    except (OSError, ValueError):
        return False
    return reply.get("nonce") == nonce and reply.get("ready") is True


def service_ready():
    """Whether a service of TOLV_KILL_PROGRAM in this test's session is ready
    to type: a service started again loads its input language once a field
    comes, and the keys typed before it is loaded go in as typed."""
    program = os.path.realpath(os.environ["TOLV_KILL_PROGRAM"])
    # The program of a bundle, PROGRAM.app/Contents/MacOS/PROGRAM, beside its Info.json.
    with open(os.path.join(os.path.dirname(os.path.dirname(program)), "Info.json"), encoding="utf-8") as info:
        bundle = json.load(info)["CFBundleIdentifier"]
    return any(answers_ready(pid, bundle) for pid in session_services(program))
