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

SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufSize="256"/>
  </VALUE>
</PROPERTIES>
"""


def wait_until(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.2)
    return False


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

            # A display number of our own, away from the low numbers other servers reuse.
            xvfb = None
            for number in range(300 + os.getpid() % 200, 700):
                if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                    continue
                env["DISPLAY"] = f":{number}"
                xvfb = subprocess.Popen(["Xvfb", env["DISPLAY"], "-nolisten", "tcp", "-screen", "0", "1920x1080x24"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                processes.append(xvfb)

                def display_answers():
                    return subprocess.run(["xdpyinfo"], env=env, capture_output=True, timeout=10).returncode == 0
                if wait_until(lambda: xvfb.poll() is not None or display_answers(), 20) and xvfb.poll() is None:
                    break
                xvfb = None
            if xvfb is None:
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
            if os.listdir(workdir):
                print("the program wrote into its working folder:", os.listdir(workdir))
                return 1
            print("quit cleanly with status 0")
            return 0
        finally:
            for p in reversed(processes):
                if p.poll() is None:
                    p.terminate()
                    try:
                        p.wait(timeout=10)
                    except subprocess.TimeoutExpired:
                        p.kill()


if __name__ == "__main__":
    sys.exit(main())
