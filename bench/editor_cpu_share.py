#!/usr/bin/python3
"""How much of one core the standalone program takes while its editor shows and nobody touches
it: the program runs on a private virtual display against a JACK server of its own (the dummy
backend), pinned to one core, and its own processor time (every thread, from /proc) is read
over a stretch of wall-clock time. A face that does nothing should cost almost nothing.

Cases, at each scale asked for:
  rest      an empty project, a few seconds after the window opened
  idle show the same project once the idle light show runs (30 s without activity)
  16 pads   16 pads loaded with decaying tones, hit once each from the computer keyboard,
            measured while their sound and lights die away

It is a benchmark, not a test: the figures depend on the machine. Goals on the machine the
editor was tuned on: rest under 3 % at scale 1, the idle show and the 16 pads under 10 %,
scale 1.6 under twice scale 1.

Usage: editor_cpu_share.py PROGRAM [--core N] [--seconds S] [--scales 1,1.6]
"""
import argparse
import math
import os
import subprocess
import sys
import tempfile
import time
import wave
from array import array

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "processor"))
from smoke_support import (JACK_DEVICE, StartFailure, juce_base64, project_state, running_standalone,  # noqa: E402
                           standalone_env, wait_until, write_settings)

IDLE_SHOW_AFTER = 30.0  # seconds without activity before the pads start their show
SETTLE = 4.0  # seconds for the window to open and paint, and the samples to load
TONE_SECONDS = 12.0
PAD_KEYS = ["z", "x", "c", "v", "a", "s", "d", "f", "q", "w", "e", "r", "1", "2", "3", "4"]
SCREEN = "2560x1600x24"  # room for the face at scale 1.6 (2240 x 1440) and its window
DEADLINE = 90
FACE = (1400, 900)
BODY_SPOT = (1180, 244)  # between KEEP LENGTH and the octave keys: plays nothing


def process_seconds(pid):
    """The processor time of the whole process so far (user and system, every thread)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_share(app, seconds):
    start_cpu, start = process_seconds(app.pid), time.monotonic()
    time.sleep(seconds)
    cpu, wall = process_seconds(app.pid) - start_cpu, time.monotonic() - start
    if app.poll() is not None:
        raise StartFailure(f"the program ended while measured, status {app.returncode}")
    return 100.0 * cpu / wall


def write_decaying_tone(path, rate=48000):
    """A tone that dies away over TONE_SECONDS, so a pad's meter and light fall all the while."""
    frames = int(TONE_SECONDS * rate)
    samples = array("h", (int(16000 * math.exp(-4.0 * i / frames) * math.sin(2 * math.pi * 330 * i / rate))
                          for i in range(frames)))
    if sys.byteorder != "little":
        samples.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(samples.tobytes())


def xdo(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=30,
                          check=True).stdout


def wait_for_window(env):
    out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^ovrix Tessara$"], env=env,
                         capture_output=True, text=True, timeout=DEADLINE, check=True).stdout
    return out.split()[0]


def run_program(program, core, scale, samples, measure):
    """Starts the program with a project of these samples at this scale and hands the running
    program, its window and its environment to measure."""
    with tempfile.TemporaryDirectory() as root:
        env = standalone_env(root, "tsr-cpu")
        # The editor's update check goes to a closed loopback port: nothing leaves the machine.
        env["TESSARA_UPDATE_URL"] = "http://127.0.0.1:9/latest.json"
        paths = {}
        for pad in samples:
            paths[pad] = os.path.join(root, f"tone{pad}.wav")
            write_decaying_tone(paths[pad])
        state = juce_base64(project_state(paths, scale=scale))
        write_settings(env, JACK_DEVICE + f'  <VALUE name="filterState" val="{state}"/>\n')
        with running_standalone(program, env, root, DEADLINE, subprocess.DEVNULL, ["taskset", "-c", str(core)],
                                SCREEN) as (app, _):
            window = wait_for_window(env)
            opened = time.monotonic()
            time.sleep(SETTLE)
            return measure(app, window, env, opened)


def empty_project(seconds):
    def measure(app, window, env, opened):
        rest = cpu_share(app, seconds)
        # The show starts 30 s after the editor opened, and fades in over its first second.
        show_at = opened + IDLE_SHOW_AFTER + 2.0
        wait_until(lambda: time.monotonic() >= show_at, IDLE_SHOW_AFTER + 10)
        return {"rest": rest, "idle show": cpu_share(app, seconds)}
    return measure


def sixteen_pads(seconds, scale):
    def measure(app, window, env, opened):
        loaded = cpu_share(app, seconds)
        xdo(env, "windowfocus", "--sync", window)
        # A click on an empty spot of the face (the pad block's top band) gives the editor the
        # keyboard focus; the face sits at the window's bottom, centred.
        g = dict(line.split("=") for line in xdo(env, "getwindowgeometry", "--shell", window).split())
        face_w, face_h = round(FACE[0] * scale), round(FACE[1] * scale)
        border = (int(g["WIDTH"]) - face_w) // 2
        x = int(g["X"]) + border + round(BODY_SPOT[0] * scale)
        y = int(g["Y"]) + int(g["HEIGHT"]) - face_h - border + round(BODY_SPOT[1] * scale)
        xdo(env, "mousemove", "--sync", str(x), str(y))
        xdo(env, "click", "1")
        xdo(env, "key", "--delay", "15", *PAD_KEYS)
        return {"16 pads loaded": loaded, "16 pads after a hit": cpu_share(app, seconds)}
    return measure


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program")
    parser.add_argument("--core", type=int, default=5, help="the one core the program runs on")
    parser.add_argument("--seconds", type=float, default=10.0, help="length of each measurement")
    parser.add_argument("--scales", default="1,1.6")
    args = parser.parse_args()

    for scale in args.scales.split(","):
        for name, samples, measure in (("empty project", {}, empty_project(args.seconds)),
                                       ("16 pads", {pad: None for pad in range(16)}, sixteen_pads(args.seconds, float(scale)))):
            figures = run_program(args.program, args.core, scale, samples, measure)
            for case, share in figures.items():
                print(f"scale {scale:<4} {case:<20} {share:5.1f} % of a core", flush=True)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except StartFailure as failure:
        print(failure)
        sys.exit(1)
