#!/usr/bin/python3
"""Runs a test program with an X display: the one in DISPLAY, else a private Xvfb started for
this run alone (Xvfb picks a free display number itself, so parallel runs never collide).

Usage: with-display.py PROGRAM [ARGS...]
"""
import os
import subprocess
import sys


def main():
    command = sys.argv[1:]
    if os.environ.get("DISPLAY"):
        return subprocess.call(command)
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                             "-screen", "0", "1920x1080x24"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as announced:
        number = announced.readline().strip().decode()
    if not number:
        xvfb.kill()
        print("Xvfb did not start", file=sys.stderr)
        return 1
    try:
        return subprocess.call(command, env=dict(os.environ, DISPLAY=":" + number))
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()


if __name__ == "__main__":
    sys.exit(main())
