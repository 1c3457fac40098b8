"""Checks that the Windows build draws the type specimen as the Linux build does.

Usage: type_as_on_linux.py LINUX_DIR WINDOWS_DIR, each a folder of `tsr_snapshot` pictures
holding specimen-THEME-SCALEx.png for both themes at scales 1 and 2.

The specimen (tools/snapshot/LookGallery.cpp) gives each of the eleven faces a band of 76 points
from 12 points down: a label line of 16 points, which names the face as the platform's loader
reports it and so differs by design, then two lines of text of 26 points in the face itself.
Within each face's text lines at most 2 % of the pixels may differ by more than a quarter of
full scale in grey. At scale 2 the faces' text is drawn at 44 pixels and no pixel differs by
that much: both platforms fill the same outlines. At scale 1 (22 pixels) JUCE's Windows
typeface snaps a face's cap height, x-height and baseline to whole pixels, which its Linux
typeface does not, so the straight tops and bars of Chakra Petch move by up to half a pixel on
about 1.2 % of its pixels. A face drawn a few percent smaller or on another baseline differs
on far more (about 10 to 24 % where the Windows ascent and descent once sized six faces).
"""
import pathlib
import sys

import numpy
from PIL import Image

FACES = 11
BAND, TOP, LABEL, TEXT = 76, 12, 16, 52
LIMIT_SHARE = 0.02
LIMIT_GREY = 64


def grey(path):
    return numpy.asarray(Image.open(path).convert("L"), dtype=numpy.int16)


def main():
    linux, windows = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    failed = False
    for theme in ("color", "lcd"):
        for scale in (1, 2):
            name = f"specimen-{theme}-{scale}x.png"
            if not (linux / name).is_file():
                print(f"{linux / name} is missing: the Linux build draws it in its ui tests "
                      "(scripts/test.sh -L ui).")
                return 1
            a, b = grey(linux / name), grey(windows / name)
            if a.shape != b.shape or a.shape[0] != (TOP + BAND * FACES) * scale:
                print(f"{name}: {b.shape} here, {a.shape} on Linux, "
                      f"{(TOP + BAND * FACES) * scale} rows expected")
                failed = True
                continue
            shares = []
            for face in range(FACES):
                top = (TOP + BAND * face + LABEL) * scale
                rows = slice(top, top + TEXT * scale)
                shares.append(float((numpy.abs(a[rows] - b[rows]) > LIMIT_GREY).mean()))
            print(name + ": " + " ".join(f"{100 * s:.2f}%" for s in shares))
            for face, share in enumerate(shares):
                if share > LIMIT_SHARE:
                    print(f"  face {face} differs from Linux on {100 * share:.2f}% of its text pixels")
                    failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
