#!/usr/bin/python3
"""Draws every page of the setup program's window with `--snapshot` into OUTDIR/<page>.png
and checks that each is a PNG of the window's 780 by 500 pixels. The pictures are for the
eye; no test compares them with frozen ones.

Usage: setup_snapshots.py PROGRAM OUTDIR [--wine WINE_RUN PREFIX]
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

PAGES = ["welcome", "licence", "options", "progress", "done", "maintenance", "reset", "move", "uninstall", "error"]


def main():
    program, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    wine = [os.path.abspath(p) for p in sys.argv[4:6]] if len(sys.argv) > 3 and sys.argv[3] == "--wine" else None
    os.makedirs(out, exist_ok=True)
    root = tempfile.mkdtemp(prefix="setup-snapshots-")
    failures = 0
    for page in PAGES:
        png = os.path.join(out, page + ".png")
        if os.path.exists(png):
            os.remove(png)
        native = (lambda p: "Z:" + p.replace("/", "\\")) if wine else (lambda p: p)
        command = (["/bin/bash", wine[0], wine[1]] if wine else []) + [
            program, "--test-root", native(root), "--snapshot", native(png), "--page", page]
        run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
        if run.returncode != 0: print(run.stdout.decode(errors="replace"))
        code = run.returncode
        size = None
        if os.path.exists(png):
            with open(png, "rb") as f:
                head = f.read(24)
            if head[:8] == b"\x89PNG\r\n\x1a\n":
                size = struct.unpack(">II", head[16:24])
        if code != 0 or size != (780, 500):
            print(f"FAILED: {page}: exit code {code}, size {size}")
            failures += 1
        else:
            print(f"{page}: {png}")
    leftover = [os.path.join(d, f) for d, _, files in os.walk(root) for f in files]
    if leftover:
        print("FAILED: a snapshot wrote into the test root:", leftover)
        failures += 1
    shutil.rmtree(root, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
