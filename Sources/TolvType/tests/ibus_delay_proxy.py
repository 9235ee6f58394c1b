"""A proxy between the IBus daemon and the programs that connect to it
through it, for the desktop tests: it passes every message on in order, but
holds a stream back for a while from a message a rule names, as a busy
program or daemon answers late. A test so puts the messages of the daemon's
peers (an application, the input method) in the order it means to try,
whatever the machine's load.

  ibus_delay_proxy.py SOCKET DAEMON_ADDRESS RULES_FILE

The programs connect to "unix:path=SOCKET" (their IBUS_ADDRESS); the proxy
connects each to DAEMON_ADDRESS (what `ibus address` prints). RULES_FILE
holds a rule per line, read again whenever it changes (which starts each
rule's count anew): "DIRECTION MEMBER[#N] SECONDS" holds the N-th message
(from 1, the first by default) named MEMBER that goes to the daemon
(DIRECTION "up") or comes from it ("down"), and every message after it in
that direction, for SECONDS, or, for "release", until RULES_FILE is removed
(a test so holds a message until what it means to happen first has
happened, however long a busy machine takes). An answer is named after the
call it answers ("Get" for the answer to a property's reading). With
"alone" after the seconds, the rule holds every message so named from the
N-th on, each for SECONDS, and lets the messages after it pass: a program
that hands such a message on by another path than the rest (GTK puts a
forwarded key in its queue of events) meets it so.
"""

import math
import os
import queue
import socket
import struct
import sys
import threading
import time

HEADER_MEMBER = 3
HEADER_REPLY_SERIAL = 5
METHOD_CALL = 1
METHOD_RETURN = 2
ERROR = 3


def align(offset, boundary):
    return (offset + boundary - 1) // boundary * boundary


def message_length(data):
    """The length of the message at the start of `data`, or None while its
    fixed header is incomplete."""
    if len(data) < 16:
        return None
    order = "<" if data[0:1] == b"l" else ">"
    body, = struct.unpack_from(order + "I", data, 4)
    fields, = struct.unpack_from(order + "I", data, 12)
    return align(16 + fields, 8) + body


def header_fields(message):
    """The message's type, serial, member and reply serial."""
    order = "<" if message[0:1] == b"l" else ">"
    kind = message[1]
    serial, fields = struct.unpack_from(order + "II", message, 8)
    member = None
    reply_serial = None
    offset = 16
    end = 16 + fields
    while offset < end:
        offset = align(offset, 8)
        code = message[offset]
        signature_length = message[offset + 1]
        signature = message[offset + 2:offset + 2 + signature_length]
        offset += 3 + signature_length
        if signature in (b"s", b"o"):
            offset = align(offset, 4)
            length, = struct.unpack_from(order + "I", message, offset)
            value = message[offset + 4:offset + 4 + length].decode()
            offset += 5 + length
        elif signature == b"g":
            length = message[offset]
            value = message[offset + 1:offset + 1 + length].decode()
            offset += 2 + length
        elif signature == b"u":
            offset = align(offset, 4)
            value, = struct.unpack_from(order + "I", message, offset)
            offset += 4
        else:
            raise ValueError("a header field of signature %r" % signature)
        if code == HEADER_MEMBER:
            member = value
        elif code == HEADER_REPLY_SERIAL:
            reply_serial = value
    return kind, serial, member, reply_serial


class Rules:
    """The rules of RULES_FILE, with how often each one's member passed."""

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.stamp = None
        self.rules = []
        # How often the rules file was removed: the holds until a release
        # made before then are over.
        self.releases = 0
        self.released = threading.Condition()
        threading.Thread(target=self.watch_releases, daemon=True).start()

    def watch_releases(self):
        existed = False
        while True:
            exists = os.path.exists(self.path)
            if existed and not exists:
                with self.released:
                    self.releases += 1
                    self.released.notify_all()
            existed = exists
            time.sleep(0.01)

    def await_release(self, releases):
        """Returns once the rules file was removed more than `releases` times."""
        with self.released:
            self.released.wait_for(lambda: self.releases > releases)

    def hold_for(self, direction, member):
        """Seconds to hold a message named `member` going `direction` with
        the messages after it, and seconds to hold it alone."""
        with self.lock:
            try:
                stamp = os.stat(self.path).st_mtime_ns
            except OSError:
                stamp = None
            if stamp != self.stamp:
                self.stamp = stamp
                self.rules = []
                if stamp is not None:
                    with open(self.path, encoding="utf-8") as rules:
                        for line in rules:
                            words = line.split()
                            if len(words) in (3, 4):
                                name, _, nth = words[1].partition("#")
                                self.rules.append({"direction": words[0], "member": name,
                                                   "nth": int(nth or 1), "seen": 0,
                                                   "seconds": math.inf if words[2] == "release" else float(words[2]),
                                                   "alone": words[3:] == ["alone"]})
            seconds = 0.0
            alone = 0.0
            for rule in self.rules:
                if rule["direction"] == direction and rule["member"] == member:
                    rule["seen"] += 1
                    if rule["alone"] and rule["seen"] >= rule["nth"]:
                        alone = max(alone, rule["seconds"])
                    elif rule["seen"] == rule["nth"]:
                        seconds = max(seconds, rule["seconds"])
            return seconds, alone


class Stream:
    """One direction of one connection: reads messages from `source` and
    writes them to `target` in order, each once its stream's hold is over."""

    def __init__(self, direction, source, target, rules, calls, answered):
        self.direction = direction
        self.source = source
        self.target = target
        self.rules = rules
        # Members of the calls this direction carries, by serial, and of
        # those the other direction carries, which this one answers.
        self.calls = calls
        self.answered = answered
        self.held_until = 0.0
        # The releases of the rules file before the hold until a release.
        self.held_releases = 0
        self.out = queue.Queue()
        # Messages held alone, in order among themselves.
        self.aside = queue.Queue()
        self.sending = threading.Lock()

    def run(self):
        writer = threading.Thread(target=self.write, args=(self.out,), daemon=True)
        writer.start()
        aside = threading.Thread(target=self.write, args=(self.aside,), daemon=True)
        aside.start()
        data = b""
        # Until the client's "BEGIN" (going up) or while the daemon's answers
        # to its authentication come (going down), lines pass as they are.
        authenticating = True
        while True:
            try:
                chunk = self.source.recv(65536)
            except OSError:
                # A program killed before it read what came to it resets its
                # end: the stream ends there as at a close, so that the other
                # side learns the program is gone.
                chunk = b""
            if not chunk:
                break
            data += chunk
            while data:
                if authenticating:
                    if self.direction == "up":
                        end = data.find(b"BEGIN\r\n")
                        if end < 0:
                            self.out.put((0.0, 0, data))
                            data = b""
                            continue
                        self.out.put((0.0, 0, data[:end + 7]))
                        data = data[end + 7:]
                        authenticating = False
                        continue
                    if data[0:1] in (b"O", b"A", b"R", b"D", b"E"):
                        end = data.find(b"\r\n")
                        if end < 0:
                            break
                        self.out.put((0.0, 0, data[:end + 2]))
                        data = data[end + 2:]
                        continue
                    authenticating = False
                length = message_length(data)
                if length is None or len(data) < length:
                    break
                message, data = data[:length], data[length:]
                self.pass_on(message)
        self.aside.put(None)
        aside.join()
        self.out.put(None)
        writer.join()

    def pass_on(self, message):
        kind, serial, member, reply_serial = header_fields(message)
        if kind == METHOD_CALL:
            self.calls[serial] = member
        elif kind in (METHOD_RETURN, ERROR):
            member = self.answered.pop(reply_serial, None)
        hold, alone = self.rules.hold_for(self.direction, member) if member else (0.0, 0.0)
        now = time.monotonic()
        if self.held_until == math.inf and self.rules.releases > self.held_releases:
            self.held_until = 0.0
        if math.inf in (hold, alone) and self.held_until != math.inf:
            self.held_releases = self.rules.releases
        if alone > 0:
            self.aside.put((max(self.held_until, now + alone), self.held_releases, message))
            return
        if hold > 0:
            self.held_until = max(self.held_until, now + hold)
        self.out.put((self.held_until, self.held_releases, message))

    def write(self, messages):
        while True:
            item = messages.get()
            if item is None:
                break
            until, releases, data = item
            if until == math.inf:
                self.rules.await_release(releases)
            elif until > time.monotonic():
                time.sleep(until - time.monotonic())
            try:
                with self.sending:
                    self.target.sendall(data)
            except OSError:
                break
        if messages is self.out:
            try:
                self.target.shutdown(socket.SHUT_WR)
            except OSError:
                pass


def daemon_socket(address):
    """A socket connected to the daemon's "unix:path=..." or
    "unix:abstract=..." address."""
    for part in address.split(";")[0].split(":", 1)[1].split(","):
        key, _, value = part.partition("=")
        if key in ("path", "abstract"):
            connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            connection.connect(value if key == "path" else "\0" + value)
            return connection
    raise ValueError("no socket in the address " + address)


def serve(client, address, rules):
    daemon = daemon_socket(address)
    up_calls, down_calls = {}, {}
    up = Stream("up", client, daemon, rules, up_calls, down_calls)
    down = Stream("down", daemon, client, rules, down_calls, up_calls)
    threads = [threading.Thread(target=stream.run, daemon=True) for stream in (up, down)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    client.close()
    daemon.close()


def main():
    path, address, rules_path = sys.argv[1:4]
    rules = Rules(rules_path)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(16)
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve, args=(client, address, rules), daemon=True).start()


main()
