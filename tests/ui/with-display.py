#!/usr/bin/python3
"""Runs a test program with an X display: the one CTest handed this test from a pool of
private displays (tests/ui/display-pool.py), else the one in DISPLAY, else a private Xvfb
started for this run alone.

Usage: with-display.py PROGRAM [ARGS...]
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb import start_xvfb, stop_xvfb  # noqa: E402


def pooled_display():
    """The display number CTest gave this test ("id:NN,slots:1"), or None."""
    given = os.environ.get("CTEST_RESOURCE_GROUP_0_DISPLAY", "")
    found = re.match(r"id:(\d+),", given)
    return found.group(1) if found else None


def main():
    command = sys.argv[1:]
    pooled = pooled_display()
    if pooled:
        return subprocess.call(command, env=dict(os.environ, DISPLAY=":" + pooled))
    if os.environ.get("DISPLAY"):
        return subprocess.call(command)
    server, number = start_xvfb()
    if server is None:
        print("Xvfb did not start", file=sys.stderr)
        return 1
    try:
        return subprocess.call(command, env=dict(os.environ, DISPLAY=":" + number))
    finally:
        stop_xvfb(server)


if __name__ == "__main__":
    sys.exit(main())
