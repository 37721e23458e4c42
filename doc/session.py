#!/usr/bin/env python3
"""Replays the README's session of the clerk's screens in a pseudo-terminal
and prints it as the clerk sees it: the program's output with the answers
echoed where they are typed.

    python3 doc/session.py build/release/candidatures

runs the program on a fresh copy of examples/part2.don in a temporary
directory; each answer is typed once the program has printed its question
and waits, so the echo lands after the question as on a real terminal."""
import os
import pty
import select
import shutil
import sys
import tempfile
import time

# Search by the start of a surname, pick a namesake, add a choice on the
# card (Enter keeps the two values offered), back to the menu, quit.
ANSWERS = ["1", "dup", "1007", "a", "Le Mans", "Génie civil", "", "", "q", "0"]

# How long the output must stay quiet before the program is taken to wait.
QUIET = 0.3


def read_until_quiet(fd):
    data = b""
    while True:
        ready, _, _ = select.select([fd], [], [], QUIET)
        if not ready:
            return data
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # the program ended and its side of the terminal closed
            return data
        if not chunk:
            return data
        data += chunk


def main():
    program = os.path.abspath(sys.argv[1])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(os.path.join(root, "examples", "part2.don"), work)
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(work)
            # Entry 3 on a terminal would otherwise wait in less.
            os.environ["PAGER"] = "cat"
            os.execv(program, [program])
        transcript = read_until_quiet(fd)
        for answer in ANSWERS:
            os.write(fd, answer.encode() + b"\n")
            time.sleep(0.05)
            transcript += read_until_quiet(fd)
        os.waitpid(pid, 0)
        sys.stdout.buffer.write(transcript.replace(b"\r\n", b"\n"))


if __name__ == "__main__":
    main()
