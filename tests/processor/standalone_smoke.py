#!/usr/bin/python3
"""Starts the standalone program against a JACK server with the dummy backend on a virtual
X display, waits until its JACK client is running, then asks it to quit with SIGINT (what a
terminal's Ctrl+C sends) and expects a clean exit with status 0.

Usage: standalone_smoke.py PROGRAM
"""
import signal
import subprocess
import sys
import tempfile
import time

from smoke_support import (exit_status, files_written_into, program_ports, running_standalone, standalone_env,
                           write_settings)


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as root:
        env = standalone_env(root, "tsr-smoke")
        write_settings(env)

        with running_standalone(program, env, root, 30) as (app, workdir):
            print("JACK ports of the program:", " ".join(program_ports(env)))
            time.sleep(3)
            if app.poll() is not None:
                print("the program ended while running, status", app.returncode)
                return 1

            app.send_signal(signal.SIGINT)
            try:
                status = app.wait(timeout=20)
            except subprocess.TimeoutExpired:
                print("the program did not quit within 20 s of SIGINT")
                return 1
            output = app.stdout.read()
            if status != 0:
                print("exit status", status, output)
                return 1
            if files_written_into(workdir):
                print("the program wrote into its working folder:", files_written_into(workdir))
                return 1
            print("quit cleanly with status 0")
            return 0


if __name__ == "__main__":
    sys.exit(exit_status(main))
