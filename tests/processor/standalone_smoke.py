#!/usr/bin/python3
"""Starts the standalone program against a JACK server with the dummy backend on a virtual
X display, waits until its JACK client is running, then asks it to quit with SIGINT (what a
terminal's Ctrl+C sends) and expects a clean exit with status 0.

Usage: standalone_smoke.py PROGRAM
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

from smoke_support import files_written_into, start_virtual_display, stop_all, wait_until

SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufSize="256"/>
  </VALUE>
</PROPERTIES>
"""


def jack_ports(env):
    result = subprocess.run(["jack_lsp"], env=env, capture_output=True, text=True, timeout=10)
    return result.stdout.split() if result.returncode == 0 else []


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as root:
        env = dict(os.environ)
        env["XDG_CONFIG_HOME"] = os.path.join(root, "config")
        env["JACK_DEFAULT_SERVER"] = f"tsr-smoke-{os.getpid()}"
        env["JACK_NO_AUDIO_RESERVATION"] = "1"
        settings_dir = os.path.join(env["XDG_CONFIG_HOME"], "ovrix Tessara")
        os.makedirs(settings_dir)
        with open(os.path.join(settings_dir, "ovrix Tessara.settings"), "w") as f:
            f.write(SETTINGS)
        workdir = os.path.join(root, "cwd")
        os.makedirs(workdir)

        processes = []
        try:
            jackd = subprocess.Popen(["jackd", "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256"],
                                     env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            processes.append(jackd)
            if not wait_until(lambda: "system:playback_1" in jack_ports(env), 20):
                print("the JACK dummy server did not start")
                return 1

            if not start_virtual_display(env, processes):
                print("no virtual display could be started")
                return 1

            app = subprocess.Popen([program], env=env, cwd=workdir,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            processes.append(app)

            # Its client's ports appear once the device runs; the dummy backend then calls
            # its process callback every period.
            def own_ports():
                return [p for p in jack_ports(env) if not p.startswith("system:")]
            if not wait_until(lambda: own_ports() or app.poll() is not None, 30):
                print("the program opened no JACK client")
                return 1
            if app.poll() is not None:
                print("the program ended early with status", app.returncode, app.stdout.read())
                return 1
            print("JACK ports of the program:", " ".join(own_ports()))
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
        finally:
            stop_all(processes)


if __name__ == "__main__":
    sys.exit(main())
