#!/usr/bin/python3
"""Counts how often the threads of a process woke within a time.

    thread_wakeups.py PID SECONDS

Prints the number of wake-ups: each time a thread went to sleep of its own
accord (its voluntary context switches) counts as one, and a thread that
ended within the time as one more. Standard error lists the threads that
woke, by name."""
import os
import sys
import time


def threads(pid):
    """Thread id -> (name, voluntary switches) of the process now."""
    found = {}
    folder = f"/proc/{pid}/task"
    for tid in os.listdir(folder):
        try:
            with open(f"{folder}/{tid}/status") as status:
                fields = dict(line.rstrip("\n").split(":\t", 1) for line in status if ":\t" in line)
            found[tid] = (fields["Name"], int(fields["voluntary_ctxt_switches"]))
        except (FileNotFoundError, ProcessLookupError, KeyError):
            pass
    return found


def main():
    pid, seconds = sys.argv[1], float(sys.argv[2])
    before = threads(pid)
    time.sleep(seconds)
    after = threads(pid)
    total = 0
    for tid in sorted(set(before) | set(after), key=int):
        name, then = before.get(tid, (None, 0))
        if tid in after:
            name, now = after[tid]
            woke = now - then
        else:
            woke = 1
        if woke:
            print(f"  {name} ({tid}): {woke}", file=sys.stderr)
        total += woke
    print(total)


if __name__ == "__main__":
    main()
