#!/usr/bin/python3
"""Runs CTest with a pool of private X displays shared by the tests that need one.

Starting an Xvfb costs most of a second, far more than a test of the editor itself, and every
such test is a process of its own. This starts COUNT servers once, tells CTest about them as a
resource ("display", one slot each), and CTest hands each test that asks for a display one of
its own for as long as it runs: no two tests ever share a display at the same time.
tests/ui/with-display.py picks up the display CTest gave. The servers reset to a clean state
whenever their last client leaves, as a fresh one starts.

Usage: display-pool.py COUNT ctest [ARGS...]
"""
import json
import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb import start_xvfb, stop_xvfb  # noqa: E402


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    count = max(1, int(sys.argv[1]))
    command = sys.argv[2:]
    # CTest's timeout ends the run with SIGTERM: leave no server behind then either.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    servers = []
    spec_path = None
    try:
        for _ in range(count):
            server, number = start_xvfb()
            if server is None:
                print("Xvfb did not start", file=sys.stderr)
                return 1
            servers.append((server, number))
        spec = {"version": {"major": 1, "minor": 0},
                "local": [{"display": [{"id": number, "slots": 1} for _, number in servers]}]}
        handle, spec_path = tempfile.mkstemp(prefix="tessara-displays.", suffix=".json")
        with os.fdopen(handle, "w") as out:
            json.dump(spec, out)
        return subprocess.call(command + ["--resource-spec-file", spec_path])
    finally:
        for server, _ in servers:
            stop_xvfb(server)
        if spec_path:
            os.unlink(spec_path)


if __name__ == "__main__":
    sys.exit(main())
