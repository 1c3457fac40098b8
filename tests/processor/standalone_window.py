#!/usr/bin/python3
"""Reads the standalone program's real window back from a virtual X display and compares it with
what the same program paints into an image of its own for the same state: what a user sees must
be what the program paints, whatever the window's back buffer looks like in memory (on Windows
its pixels are four bytes apart and its rows run bottom up).

The program runs with TSR_FACE_PROBE naming a folder, through which the test holds the editor's
tick and clocks still, has it paint its editor into a PNG file as its window holds it, in the
screen's pixels, and say where those pixels lie on the screen and how many there are to a unit of
the face, and moves its clocks on. Four states are looked at: the face at rest with a sample on
pad A01, after a click on the SEQ page key, while pad A01 is held down under the mouse, and
during the idle show.

Tolerance: the window and the picture come from the same renderer and the same paint code, so at
scale 1 they should agree pixel for pixel. A pixel counts as off when a channel differs by more
than 8 of 255 (a text edge or the grain blended in another order may differ by a step or two);
at most 0.2 % of the editor's pixels may be off. A window written in a layout other than its
own differs on a fifth of its pixels and more.

On Linux it runs against JACK's dummy backend; given a wine prefix, the Windows build runs under
wine with its X11 driver and no audio device, in that prefix, on a display of 96 dots per inch, or
of DPI: at 120 (125 %, as many Windows laptops are set) the window holds the editor between the
screen's pixels (its origin at 4, 30 units is 5, 37.5 pixels), and its picture is 1750 x 1125.

Usage: standalone_window.py PROGRAM [WINE_PREFIX [DPI]]
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

import numpy
from PIL import Image, ImageGrab

from standalone_play import BODY_SPOT, SEQ_PAGE_KEY, pad_a01_centre
from smoke_support import JACK_DEVICE, exit_status, juce_base64, project_state, running_standalone, standalone_env, wait_until

DEADLINE = 90
OFF_STEPS = 8
MOST_OFF = 0.002
ATTEMPTS = 3
TITLE = "ovrix Tessara"


class Probe:
    """The program's probe folder."""

    def __init__(self, folder):
        self.folder = folder

    def ask(self, request):
        answer = os.path.join(self.folder, "answer")
        written = os.path.join(self.folder, "ask.new")
        with open(written, "w") as f:
            f.write(request)
        os.rename(written, os.path.join(self.folder, "ask"))
        if not wait_until(lambda: os.path.exists(answer), DEADLINE):
            raise RuntimeError(f"the program did not answer {request!r} within {DEADLINE} s")
        with open(answer) as f:
            said = f.read().strip()
        os.remove(answer)
        if said.startswith("error"):
            raise RuntimeError(f"{request!r}: {said}")
        return said


def grab(env, box):
    x, y, w, h = box[:4]
    return numpy.asarray(ImageGrab.grab(bbox=(x, y, x + w, y + h), xdisplay=env["DISPLAY"]).convert("RGB"),
                         dtype=numpy.int16)


def off_share(a, b, steps):
    return float(numpy.mean(numpy.abs(a - b).max(axis=2) > steps))


def settled(env, probe, box, reads=5):
    """Reads the box until it has stayed the same for reads reads in a row; returns the last.
    The window is asked to show itself whole before each read: under wine on a virtual display
    only that repaints it."""
    seen, same = [None], [0]

    def check():
        probe.ask("show")
        now = grab(env, box)
        same[0] = same[0] + 1 if seen[0] is not None and off_share(now, seen[0], 0) == 0.0 else 0
        seen[0] = now
        return same[0] >= reads
    if not wait_until(check, DEADLINE):
        raise RuntimeError(f"the window never came to rest within {DEADLINE} s")
    return seen[0]


def where(answer):
    """The probe's answer to a picture: x, y, width and height on the screen, in its pixels, and the
    screen's pixels per unit of the face."""
    x, y, w, h, scale = answer.split()
    return int(x), int(y), int(w), int(h), float(scale)


def xdo(env, *args):
    subprocess.run(["xdotool", *args], env=env, capture_output=True, timeout=30, check=True)


def point(env, box, spot):
    """The pointer on a spot of the face, given in the face's units."""
    scale = box[4]
    xdo(env, "mousemove", "--sync", str(box[0] + round(spot[0] * scale)), str(box[1] + round(spot[1] * scale)))


def look(env, probe, name, keep):
    """Holds the face still, has the program paint it, reads the window back once it shows all
    that was asked of it, and compares; returns the share of pixels off. Something the tick had
    not yet passed on to the window when the face was held (a sample that finished loading, say)
    shows in the picture alone: the face is then let go, comes to rest and is looked at again."""
    for _ in range(ATTEMPTS):
        probe.ask("hold")
        try:
            picture = os.path.join(probe.folder, name + ".png")
            box = where(probe.ask("picture " + name + ".png"))
            shown = settled(env, probe, box)
            painted = numpy.asarray(Image.open(picture).convert("RGB"), dtype=numpy.int16)
            if painted.shape != shown.shape:
                raise RuntimeError(f"{name}: the picture is {painted.shape}, the window's area {shown.shape}")
        finally:
            probe.ask("release")
        off, far = off_share(shown, painted, OFF_STEPS), off_share(shown, painted, 40)
        print(f"{name}: {off:.3%} of the pixels off by more than {OFF_STEPS}, {far:.3%} by more than 40")
        Image.fromarray(shown.astype(numpy.uint8)).save(os.path.join(keep, name + "-window.png"))
        shutil.copy(picture, os.path.join(keep, name + "-painted.png"))
        if off <= MOST_OFF:
            break
        settled(env, probe, box)
    return off


def walk(env, probe, keep):
    """The four states in turn; the number of those whose window differs from the picture."""
    box = where(probe.ask("picture first.png"))
    # A click on an empty spot of the face plays nothing and counts as use: the idle show, which
    # starts after 30 s without a press, stays away however slowly the program starts here (the
    # presses below keep it away too, until the clocks are moved on for it).
    point(env, box, BODY_SPOT)
    xdo(env, "click", "1")
    settled(env, probe, box)
    failures = 0

    def judge(name):
        nonlocal failures
        off = look(env, probe, name, keep)
        if off > MOST_OFF:
            print(f"  {name}: the window is not what the program paints")
            failures += 1

    judge("start")
    point(env, box, SEQ_PAGE_KEY)
    xdo(env, "click", "1")
    point(env, box, BODY_SPOT)
    settled(env, probe, box)
    judge("seq-page")
    point(env, box, pad_a01_centre())
    xdo(env, "mousedown", "1")
    settled(env, probe, box)
    judge("pad-held")
    xdo(env, "mouseup", "1")
    point(env, box, BODY_SPOT)
    # Held while it comes to rest: a show that starts meanwhile (the pad's long press opened the
    # sample editor, and reading the larger window at 125 % takes longer) stands still too.
    probe.ask("hold")
    try:
        settled(env, probe, box)
    finally:
        probe.ask("release")
    # Thirty seconds and more with nobody at the instrument: the idle show starts on the next tick.
    before = grab(env, box)
    probe.ask("advance 31000")
    if not wait_until(lambda: probe.ask("show") and off_share(grab(env, box), before, 0) > 0.001, DEADLINE):
        raise RuntimeError("the idle show never started")
    judge("idle-show")
    return failures


def tone(folder):
    path = os.path.join(folder, "tone.wav")
    subprocess.run(["sox", "-n", "-r", "48000", "-b", "16", "-c", "1", path, "synth", "4", "sine", "220", "vol", "0.5"],
                   check=True, timeout=60)
    return path


def settings_values(sample_path):
    return f'  <VALUE name="filterState" val="{juce_base64(project_state({0: sample_path}, scale="1.0"))}"/>\n'


def on_linux(program, keep):
    with tempfile.TemporaryDirectory() as root:
        env = standalone_env(root, "tsr-window")
        probe = Probe(os.path.join(root, "probe"))
        os.makedirs(probe.folder)
        env["TSR_FACE_PROBE"] = probe.folder
        settings_dir = os.path.join(env["XDG_CONFIG_HOME"], TITLE)
        os.makedirs(settings_dir)
        with open(os.path.join(settings_dir, TITLE + ".settings"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n' + JACK_DEVICE +
                    settings_values(tone(root)) + "</PROPERTIES>\n")
        with running_standalone(program, env, root, DEADLINE, subprocess.DEVNULL) as (app, _):
            failures = walk(env, probe, keep)
            if app.poll() is not None:
                print("the program ended meanwhile, status", app.returncode)
                return 1
            return 1 if failures else 0


def on_wine(program, prefix, dpi, keep):
    from standalone_smoke_wine import WINE, wine_session
    prefix = os.path.abspath(prefix)
    windows_path = lambda p: "Z:" + p.replace("/", "\\")
    # Room for the whole window at 125 % and more (1760 x 1168 pixels at 120 dots per inch).
    screen = "1920x1080x24" if dpi == 96 else "2560x1600x24"
    with wine_session(prefix, screen, dpi) as (env, processes), tempfile.TemporaryDirectory() as root:
        probe = Probe(os.path.join(root, "probe"))
        os.makedirs(probe.folder)
        env["TSR_FACE_PROBE"] = windows_path(probe.folder)
        users = [u for u in glob.glob(os.path.join(prefix, "drive_c", "users", "*"))
                 if os.path.basename(u) != "Public"]
        if not users:
            print("the prefix has no user folder")
            return 1
        settings_dir = os.path.join(users[0], "AppData", "Roaming", TITLE)
        shutil.rmtree(settings_dir, ignore_errors=True)
        os.makedirs(settings_dir)
        with open(os.path.join(settings_dir, TITLE + ".settings"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n' +
                    settings_values(windows_path(tone(root))) + "</PROPERTIES>\n")
        # Output to a file: wine's own background processes inherit it and would keep a pipe open.
        with open(os.path.join(root, "output.txt"), "w") as output:
            app = subprocess.Popen([*WINE, program], env=env, cwd=root, stdin=subprocess.DEVNULL,
                                   stdout=output, stderr=subprocess.STDOUT)
        processes.append(app)
        failures = walk(env, probe, keep)
        if app.poll() is not None:
            print("the program ended meanwhile, status", app.returncode)
            return 1
        return 1 if failures else 0


def main():
    program = os.path.abspath(sys.argv[1])
    # The window and the picture of every state stay beside the program for the eye.
    dpi = int(sys.argv[3]) if len(sys.argv) > 3 else 96
    keep = os.path.join(os.path.dirname(program), "snapshots", "window" if dpi == 96 else f"window-{dpi}dpi")
    os.makedirs(keep, exist_ok=True)
    try:
        return on_wine(program, sys.argv[2], dpi, keep) if len(sys.argv) > 2 else on_linux(program, keep)
    except RuntimeError as e:
        print(e)
        return 1


if __name__ == "__main__":
    sys.exit(exit_status(main))
