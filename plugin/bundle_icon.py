#!/usr/bin/python3
"""The plug-in bundle folder's icon for Windows Explorer: "Plugin.ico" and the "desktop.ini"
that names it. The icon is the maker's pixel mark drawn from the same tables the instrument and
the installer draw it from (ui/look/MakerMark.h, its colours from ui/look/PaperStyle.h), at the
sizes Explorer asks for, with the same cell edges as the installer's drawing; icoutils' icotool
packs the sizes into one ICO file.

Usage: bundle_icon.py SOURCE_DIR OUT_FOLDER
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

SIZES = (16, 24, 32, 48, 64, 256)


def read_tables(source_dir):
    """The two cell tables and their grids, and the colours of the three cell kinds."""
    with open(os.path.join(source_dir, "ui/look/MakerMark.h"), encoding="utf-8") as f:
        header = f.read()
    with open(os.path.join(source_dir, "ui/look/PaperStyle.h"), encoding="utf-8") as f:
        style = f.read()
    tables = {}
    for name in ("largeMark", "smallMark"):
        body = re.search(r"\b" + name + r"\s*\{\{(.*?)\}\};", header, re.S).group(1)
        tables[name] = [tuple(int(v) for v in cell) for cell in re.findall(
            r"\{\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\s*\}", body)]
    grids = {name: int(re.search(r"\b" + name + r"Grid\s*=\s*(\d+)", header).group(1)) for name in ("largeMark", "smallMark")}

    def colour(name):
        argb = int(re.search(r"\b" + name + r"\{0x([0-9a-fA-F]{8})\}", style).group(1), 16)
        return (argb >> 16 & 255, argb >> 8 & 255, argb & 255, argb >> 24 & 255)

    kinds = [colour("ink"), colour("sheet"), colour("grey")]
    return tables, grids, kinds


def round_half_away(value):
    return int(value + 0.5) if value >= 0 else -int(-value + 0.5)


def draw(size, tables, grids, kinds):
    """RGBA rows of the mark filling a square of size pixels: the 16-cell mark up to 20 pixels,
    the 32-cell mark above, as the installer's drawing chooses."""
    name = "smallMark" if size <= 20 else "largeMark"
    cell = size / grids[name]
    pixels = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for x, y, w, h, kind in tables[name]:
        left, top = round_half_away(x * cell), round_half_away(y * cell)
        right = max(round_half_away((x + w) * cell), left + 1)
        bottom = max(round_half_away((y + h) * cell), top + 1)
        for row in range(max(top, 0), min(bottom, size)):
            for column in range(max(left, 0), min(right, size)):
                pixels[row][column] = kinds[kind]
    return pixels


def write_png(path, pixels):
    size = len(pixels)
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    source_dir, out = sys.argv[1:3]
    tables, grids, kinds = read_tables(source_dir)
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        pngs = []
        for size in SIZES:
            pngs.append(os.path.join(work, f"mark-{size}.png"))
            write_png(pngs[-1], draw(size, tables, grids, kinds))
        # The largest size is stored as PNG inside the ICO, as Windows expects from 256 pixels.
        arguments = [a for png in pngs for a in (("-r", png) if png.endswith("-256.png") else (png,))]
        subprocess.run(["icotool", "-c", "-o", os.path.join(out, "Plugin.ico.part")] + arguments, check=True)
    os.replace(os.path.join(out, "Plugin.ico.part"), os.path.join(out, "Plugin.ico"))
    # Explorer reads desktop.ini in the folder's own code page; the text is plain ASCII.
    with open(os.path.join(out, "desktop.ini"), "wb") as f:
        f.write(b"[.ShellClassInfo]\r\nIconResource=Plugin.ico,0\r\n")


if __name__ == "__main__":
    main()
