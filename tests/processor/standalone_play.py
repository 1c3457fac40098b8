#!/usr/bin/python3
"""Plays the standalone program the way a musician does, with real X input events on a
virtual display, and listens to its JACK output with a recorder of its own.

  click: a mouse press on pad A01 makes the output sound.
  key:   the key "Z" (the 4 x 4 key block's bottom left, pad A01 on bank A), held down, makes
         the output sound; after it is released the output falls silent.
  seq:   the SEQ page key, then the page's EDITOR key, open the large sequencer over the
         display; its MAIN SCREEN key closes it and the display shows again. Judged by the
         screen's pixels, read back from the virtual display.

Pad A01 gets a long sine tone from the project the program restores at start: the plug-in
state in its settings file, as the standalone wrapper saves it ("filterState"). For the key
the pad plays in GATE mode, so only the release can end the tone.

Usage: standalone_play.py PROGRAM click|key|seq
"""
import math
import os
import subprocess
import sys
import tempfile
import time
import wave
from array import array

import numpy

from smoke_support import (JACK_DEVICE, exit_status, juce_base64, program_ports, project_state, run_jack_tool,
                           running_standalone, server_log, standalone_env, wait_until, write_settings)

TONE_SECONDS = 120  # far longer than any wait below: only a note-off can end it
SOUNDING_DB = -40.0  # the tone peaks near -6 dBFS
SILENT_DB = -60.0
CLIP_SECONDS = 1
RECORD_TRIES = 3  # a recorder that hangs on closing its client is run again
DEADLINE = 90  # seconds for anything to happen on a loaded machine

# The face is 1400 x 900 at scale 1 (the scale the project sets). Pad A01 is the grid's
# bottom left: the pad block's grid starts at (905, 257) and is 466 x 478; inside its 7-pixel
# margin four columns and rows with 14-pixel gaps, each pad's name line (17) above its face.
GRID_X, GRID_Y, GRID_W, GRID_H, GRID_MARGIN, GAP, NAME_LINE = 905, 257, 466, 478, 7, 14, 17
# An empty spot of the face (the pad block's top band, between KEEP LENGTH and the octave
# keys): a click there gives the editor the keyboard focus and plays nothing.
BODY_SPOT = (1180, 244)
FACE_W, FACE_H = 1400, 900
# The large sequencer's way in and out, key centres on the face: the SEQ page key (192, 433,
# 71 x 52); the SEQ page's EDITOR key, row 3 of the page's column (page at 26, 572; key at 767,
# 122 in it, 73 x 30); the layer's MAIN SCREEN key (layer at 20, 62; key at 12, 6, 136 x 34).
SEQ_PAGE_KEY = (227, 459)
EDITOR_KEY = (829, 709)
MAIN_SCREEN_KEY = (100, 85)
# Where the layer covers the display: the display's header, information line and waveform
# (the display is at 36, 78, 720 x 310), without its status line, which names the layer for a
# few seconds after it opened; and the page block, where the SEQ page shows.
DISPLAY_TOP = (36, 78, 756, 278)
PAGE_BLOCK = (26, 572, 870, 832)

def pad_a01_centre():
    inner_w, inner_h = GRID_W - 2 * GRID_MARGIN, GRID_H - 2 * GRID_MARGIN
    cw, ch = (inner_w - 3 * GAP) // 4, (inner_h - 3 * GAP) // 4
    x0, y0 = GRID_X + GRID_MARGIN, GRID_Y + GRID_MARGIN + 3 * (ch + GAP)
    return x0 + cw // 2, y0 + NAME_LINE + (ch - NAME_LINE) // 2


def plugin_state(sample, gate):
    """The processor's state block with the sample on pad A01 (in GATE mode when gate is set);
    without a sample no pad holds one."""
    return project_state({0: sample} if sample else {}, '<P id="playmode" v="1"/>' if gate else "")


def peak_db(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise RuntimeError(f"{path}: {w.getsampwidth() * 8}-bit, expected 16")
        frames = array("h", w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        frames.byteswap()
    if not frames:
        raise RuntimeError(f"{path}: no frames recorded")
    peak = max(abs(min(frames)), max(frames))
    return 20 * math.log10(peak / 32768.0) if peak > 0 else -math.inf


class Listener:
    """Records the program's output ports into numbered WAV clips with jack_rec."""

    def __init__(self, env, folder, ports):
        self.env, self.folder, self.ports, self.count = env, folder, ports, 0

    def clip_db(self):
        self.count += 1
        path = os.path.join(self.folder, f"clip{self.count}.wav")
        for _ in range(RECORD_TRIES):
            recorded = run_jack_tool(["jack_rec", "-f", path, "-d", str(CLIP_SECONDS), "-b", "16"] + self.ports,
                                     self.env, seconds=30)
            if recorded is not None:
                break
        else:
            raise RuntimeError(f"jack_rec hung {RECORD_TRIES} times in a row")
        if recorded.returncode != 0:
            raise RuntimeError(f"jack_rec failed with status {recorded.returncode}: {recorded.stderr}; "
                               f"the server said: {server_log(self.env) or '(nothing)'}")
        db = peak_db(path)
        print(f"  clip {self.count}: peak {db:.1f} dBFS")
        return db


def xdo(env, *args, timeout=30):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=timeout,
                          check=True).stdout


def find_window(env):
    """The program's window and where its face starts on the screen."""
    window = xdo(env, "search", "--sync", "--onlyvisible", "--name", "^ovrix Tessara$", timeout=DEADLINE).split()[0]

    def geometry():
        g = dict(line.split("=") for line in xdo(env, "getwindowgeometry", "--shell", window).split())
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])
    # The window takes the face's size once the editor is in it.
    if not wait_until(lambda: geometry()[2] >= FACE_W and geometry()[3] >= FACE_H, DEADLINE):
        raise RuntimeError(f"the window never grew to the face's size: {geometry()}")
    x, y, w, h = geometry()
    # The face sits at the window's bottom, centred, under the window's own title bar.
    border = (w - FACE_W) // 2
    origin = (x + border, y + h - FACE_H - border)
    print("window", window, "at", (x, y), "size", (w, h), "face at", origin)
    return window, origin


def click_at(env, origin, point):
    xdo(env, "mousemove", "--sync", str(origin[0] + point[0]), str(origin[1] + point[1]))
    xdo(env, "click", "1")


def play_by_click(env, origin, listener):
    pad = pad_a01_centre()
    # The project's sample loads in the background: a click before it is there plays nothing,
    # so the pad is clicked again until it sounds.
    end = time.monotonic() + DEADLINE
    while time.monotonic() < end:
        click_at(env, origin, pad)
        if listener.clip_db() > SOUNDING_DB:
            print("a click on A01 sounds")
            return 0
    print("no click on A01 sounded within", DEADLINE, "s")
    return 1


def play_by_key(env, window, origin, listener):
    xdo(env, "windowfocus", "--sync", window)
    click_at(env, origin, BODY_SPOT)
    if listener.clip_db() > SILENT_DB:
        print("a click on the face's empty spot made a sound")
        return 1

    # Until the project's sample is loaded the key plays nothing: press and release again.
    end = time.monotonic() + DEADLINE
    sounded = False
    while time.monotonic() < end and not sounded:
        xdo(env, "keydown", "z")
        sounded = listener.clip_db() > SOUNDING_DB
        if not sounded:
            xdo(env, "keyup", "z")
    if not sounded:
        print("holding Z never sounded within", DEADLINE, "s")
        return 1
    if listener.clip_db() <= SOUNDING_DB:
        print("the pad fell silent while Z was still held")
        return 1
    print("Z held: A01 sounds")

    xdo(env, "keyup", "z")
    end = time.monotonic() + DEADLINE
    while time.monotonic() < end:
        if listener.clip_db() < SILENT_DB:
            print("Z released: the output is silent")
            return 0
    print("the output still sounds", DEADLINE, "s after Z was released")
    return 1


def grab(env, origin, area):
    """The screen's pixels of a face rectangle (left, top, right, bottom) as an array."""
    from PIL import ImageGrab
    left, top, right, bottom = area
    box = (origin[0] + left, origin[1] + top, origin[0] + right, origin[1] + bottom)
    return numpy.asarray(ImageGrab.grab(bbox=box, xdisplay=env["DISPLAY"]).convert("RGB"), dtype=numpy.int16)


def changed_share(a, b):
    """The share of pixels that differ by more than a few steps in some channel."""
    return float(numpy.mean(numpy.abs(a - b).max(axis=2) > 8))


def click_and_settle(env, origin, point, area, settled, what):
    """Clicks a point of the face, moves the pointer to an empty spot (so no tooltip or hover
    shows in what is read back), and waits until the area's pixels satisfy settled."""
    click_at(env, origin, point)
    xdo(env, "mousemove", "--sync", str(origin[0] + BODY_SPOT[0]), str(origin[1] + BODY_SPOT[1]))
    seen = []

    def check():
        seen[:] = [grab(env, origin, area)]
        return settled(seen[0])
    if wait_until(check, DEADLINE):
        return seen[0]
    raise RuntimeError(f"{what}: not seen within {DEADLINE} s")


def open_and_close_sequencer(env, origin):
    xdo(env, "mousemove", "--sync", str(origin[0] + BODY_SPOT[0]), str(origin[1] + BODY_SPOT[1]))
    # The face has painted once the display and the page, painted and not blank, stay the same
    # for a second (five reads in a row).
    shown, same_reads = [None], [0]

    def rested():
        now = (grab(env, origin, DISPLAY_TOP), grab(env, origin, PAGE_BLOCK))
        same = (shown[0] is not None and all(changed_share(a, b) == 0.0 for a, b in zip(now, shown[0]))
                and all(float(a.std()) > 4.0 for a in now))
        same_reads[0] = same_reads[0] + 1 if same else 0
        shown[0] = now
        return same_reads[0] >= 5
    if not wait_until(rested, DEADLINE):
        print("the face never came to rest")
        return 1
    main_screen, pad_page = shown[0]

    click_and_settle(env, origin, SEQ_PAGE_KEY, PAGE_BLOCK, lambda page: changed_share(page, pad_page) > 0.2,
                     "the SEQ page after a click on its key")
    print("SEQ shows its page")
    covered = click_and_settle(env, origin, EDITOR_KEY, DISPLAY_TOP,
                               lambda top: changed_share(top, main_screen) > 0.5,
                               "the large sequencer after a click on EDITOR")
    print(f"EDITOR: the large sequencer covers {changed_share(covered, main_screen):.0%} of the display's top")
    back = click_and_settle(env, origin, MAIN_SCREEN_KEY, DISPLAY_TOP,
                            lambda top: changed_share(top, main_screen) < 0.001,
                            "the main screen after a click on MAIN SCREEN")
    print(f"MAIN SCREEN: the display is back ({changed_share(back, main_screen):.2%} of its top differs)")
    return 0


def main():
    program, mode = sys.argv[1], sys.argv[2]
    if mode == "seq":
        with tempfile.TemporaryDirectory() as root:
            env = standalone_env(root, "tsr-seq")
            state = juce_base64(plugin_state(None, gate=False))
            write_settings(env, JACK_DEVICE + f'  <VALUE name="filterState" val="{state}"/>\n')
            with running_standalone(program, env, root, DEADLINE, subprocess.DEVNULL) as (app, _):
                _, origin = find_window(env)
                try:
                    result = open_and_close_sequencer(env, origin)
                except RuntimeError as e:
                    print(e)
                    result = 1
                if app.poll() is not None:
                    print("the program ended meanwhile, status", app.returncode)
                    return 1
                return result
    with tempfile.TemporaryDirectory() as root:
        env = standalone_env(root, "tsr-play")

        tone = os.path.join(root, "tone.wav")
        subprocess.run(["sox", "-n", "-r", "48000", "-b", "16", "-c", "1", tone, "synth", str(TONE_SECONDS),
                        "sine", "440", "vol", "0.5"], check=True, timeout=60)
        state = juce_base64(plugin_state(tone, gate=mode == "key"))
        write_settings(env, JACK_DEVICE + f'  <VALUE name="filterState" val="{state}"/>\n')

        with running_standalone(program, env, root, DEADLINE, subprocess.DEVNULL) as (app, _):
            # The client registers its inputs before its outputs, and a listing can fail now and
            # then on a busy server: the outputs are taken from the listing that showed both.
            outputs = []

            def stereo_output():
                outputs[:] = [p for p in program_ports(env) if ":out" in p.lower()]
                return len(outputs) >= 2
            if not wait_until(lambda: stereo_output() or app.poll() is not None, DEADLINE) or len(outputs) < 2:
                print("the program opened no stereo output")
                return 1
            print("recording", " ".join(outputs))
            listener = Listener(env, root, outputs)

            window, origin = find_window(env)
            if listener.clip_db() > SILENT_DB:
                print("the program sounds before anything is played")
                return 1
            result = play_by_click(env, origin, listener) if mode == "click" else play_by_key(
                env, window, origin, listener)
            if app.poll() is not None:
                print("the program ended while playing, status", app.returncode)
                return 1
            return result


if __name__ == "__main__":
    sys.exit(exit_status(main))
