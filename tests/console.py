#!/usr/bin/env python3
"""zirada.exe in a console, under wine, as Windows users start it: from a
Command Prompt (cmd /c), where it prints the help text and ends; and with
a console of its own, as Explorer makes for a double-click (here wine's,
for a program started from a terminal), where after the help text it
says in one line to run it from a Command Prompt and waits for Enter.
    tests/console.py path/to/zirada.exe
Exits 77 where wine is missing."""
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import time

HELP_END = "/lib/zirada.tar.gz for linux"
PROMPT = "Press Enter to close this window."


def screen(raw):
    """The text a terminal shows of what wine's console wrote: its cursor
    moves forward as spaces, its other controls dropped, and no trailing
    blanks."""
    text = raw.decode("utf-8", "replace")
    text = re.sub(r"\x1b\[(\d*)C", lambda m: " " * int(m.group(1) or 1), text)
    text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07", "", text)
    text = text.replace("\r\n", "\n").replace("\r", "")
    return "\n".join(line.rstrip() for line in text.split("\n"))


class Console:
    """A program started in a terminal of its own."""

    def __init__(self, argv):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execvp(argv[0], argv)
        self.raw = b""
        self.status = None

    def read(self, seconds, until=None):
        """Reads for seconds at most, or until the program ends or its
        screen shows until."""
        end = time.monotonic() + seconds
        while time.monotonic() < end and self.status is None:
            if until is not None and until in screen(self.raw):
                return
            ready, _, _ = select.select([self.fd], [], [], 0.1)
            if ready:
                try:
                    self.raw += os.read(self.fd, 65536)
                except OSError:
                    pass
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)

    def type(self, keys):
        os.write(self.fd, keys)


def fail(message):
    print(f"FAILED: {message}")
    sys.exit(1)


def main(program):
    if shutil.which("wine") is None:
        print("SKIPPED: no wine (Debian: wine)")
        sys.exit(77)
    folder, name = os.path.split(os.path.abspath(program))
    os.chdir(folder)
    # The help text as the program prints it into a file.
    redirected = subprocess.run(["wine", name], capture_output=True, timeout=120)
    helptext = redirected.stdout.decode().replace("\r\n", "\n")
    if redirected.returncode != 1 or not helptext.endswith(HELP_END + "\n"):
        fail(f"redirected: status {redirected.returncode}, printed {helptext!r}")
    shown = "\n".join(line.rstrip() for line in helptext.split("\n"))

    # From a Command Prompt: exactly the help text, and the end.
    prompt = Console(["wine", "cmd", "/c", name])
    prompt.read(120)
    if prompt.status != 1:
        fail(f"from a Command Prompt: status {prompt.status}, showed {screen(prompt.raw)!r}")
    # Wine may say something of its own first.
    if not ("\n" + screen(prompt.raw).strip("\n")).endswith("\n" + shown.strip("\n")):
        fail(f"from a Command Prompt: showed {screen(prompt.raw)!r}, not the help text")
    print("from a Command Prompt: the help text alone, then the end")

    # With a console of its own: the help text, one line more, and a wait.
    own = Console(["wine", name])
    own.read(120, until=PROMPT)
    text = screen(own.raw)
    if own.status is not None or not text.rstrip().endswith(PROMPT):
        fail(f"in a console of its own: status {own.status}, showed {text!r}")
    if not ("\n" + text.rstrip("\n").rsplit("\n", 1)[0].strip("\n")).endswith("\n" + shown.strip("\n")):
        fail(f"in a console of its own: showed {text!r}, not the help text first")
    own.read(3)
    if own.status is not None:
        fail(f"in a console of its own: ended ({own.status}) before Enter")
    own.type(b"\r")
    own.read(60)
    if own.status != 1:
        fail(f"in a console of its own: status {own.status} after Enter")
    print("in a console of its own: the help text, the line to run it from a Command Prompt, a wait for Enter")


if __name__ == "__main__":
    main(sys.argv[1])
