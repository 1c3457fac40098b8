#!/usr/bin/python3
"""Reads the built user manual back with poppler's tools, which know nothing of how it was
made, and checks what a reader would notice first: that it is an A4 PDF of many pages, set
in the instrument's own typefaces (a face WeasyPrint could not load falls back to another,
silently), with the pictures of the face in it, drawn for print, and that it prints the
pages, the soft keys, the computer keyboard's key block, the audio formats it reads and NOTE
VARIATION's reach as the program has them (the render tool's --facts).

Usage: check_manual.py MANUAL.pdf FACTS.json
"""
import json
import re
import subprocess
import sys

# The chapters a musician looks for, in order.
CHAPTERS = [
    "INSTALLING AND FIRST SOUND", "FROM A LOOP TO A BEAT", "THE FACE", "PADS, BANKS AND THE SAMPLE POOL", "THE PAGES",
    "THE SAMPLE EDITOR", "THE SEQUENCER", "MIDI, MIDI LEARN AND CONTROLLER PROFILES",
    "RENDERING AND EXPORT", "THE COMPUTER KEYBOARD", "UPDATES", "WHEN SOMETHING GOES WRONG",
]
# The product's typefaces, as WeasyPrint names them in the PDF.
TYPEFACES = ["Plex-Condensed", "Plex-Mono", "Chakra-Petch", "Archivo-Expanded", "Parterre-Display"]
# Distinct pictures the manual shows (the face in COLOR and LCD, the pages, the editors...).
MIN_PICTURES = 18
MIN_PAGES = 20

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def words(text):
    """The text with every run of white space made one space, as a PDF's lines break anywhere."""
    return re.sub(r"\s+", " ", text)


def main():
    pdf, facts_file = sys.argv[1], sys.argv[2]
    with open(facts_file, encoding="utf-8") as f:
        facts = json.load(f)

    info = dict(line.split(":", 1) for line in run("pdfinfo", pdf).splitlines() if ":" in line)
    info = {k.strip(): v.strip() for k, v in info.items()}
    check(info.get("Title") == "ovrix Tessara - User Manual", "title: %r" % info.get("Title"))
    pages = int(info.get("Pages", "0"))
    check(pages >= MIN_PAGES, "only %d pages" % pages)
    check(info.get("Page size", "").endswith("(A4)"), "page size: %r" % info.get("Page size"))

    fonts = run("pdffonts", pdf).splitlines()[2:]
    names = [line.split()[0] for line in fonts]
    for face in TYPEFACES:
        check(any(face in name for name in names), "typeface %s is not in the PDF" % face)
    strangers = [n for n in names if not any(face in n for face in TYPEFACES)]
    check(not strangers, "typefaces that are not the product's: %s" % ", ".join(strangers))
    check(all(line.split()[-5] == "yes" for line in fonts), "a typeface is not embedded")

    images = run("pdfimages", "-list", pdf).splitlines()[2:]
    check(len(images) >= MIN_PICTURES, "only %d pictures" % len(images))
    # The whole face is 1400 x 900; drawn at scale 2 its smallest legends stay sharp in print.
    face_size = sum(1 for line in images if line.split()[3:5] == ["2800", "1800"])
    check(face_size >= 2, "the whole face is not pictured at print size in both screens (%d pictures)" % face_size)

    text = words(run("pdftotext", "-layout", pdf, "-"))
    plain = words(run("pdftotext", pdf, "-"))
    for chapter in CHAPTERS:
        check(chapter in text, "no chapter " + chapter)
    for page in facts["pages"]:
        row = "%d %s %s %s" % (page["number"], page["name"], page["title"], page["tip"])
        check(row in text, "the table of pages lacks: " + row)
    for key in facts["softKeys"]:
        check(key["name"] in plain, "soft key %s is not described" % key["name"])
    # The key block reads row by row, each key over the pad it plays.
    for r, row in enumerate(facts["keyBlock"]):
        first = (len(facts["keyBlock"]) - 1 - r) * len(row) + 1
        keys = " ".join(row)
        pads = " ".join("pad %d" % (first + c) for c in range(len(row)))
        check(keys in text and pads in text, "the key block lacks the row %s over %s" % (keys, pads))
    names = [f["name"] for f in facts["formats"]]
    listed = ", ".join(names[:-1]) + " and " + names[-1]
    check(listed in plain, "the readable formats are not named as the loader has them: " + listed)
    extensions = ", ".join(e for f in facts["formats"] for e in f["extensions"])
    check(extensions in plain, "the file extensions are not printed: " + extensions)
    # NOTE VARIATION's reach, as the engine applies it at the control's end.
    variation = facts["noteVariation"]
    reach = "tune \u00b1%d semitones, attack \u00d7%d, decay \u00d7%d, filter \u00b1%d octaves" % (
        variation["semitones"], variation["attack"], variation["decay"], variation["octaves"])
    check(reach in plain, "NOTE VARIATION's reach is not printed as the engine has it: " + reach)
    check(facts["version"] in text, "the version %s is not printed" % facts["version"])
    check(facts["support"] in text, "the support address is not printed")
    for leftover in ["@VERSION@", "@SUPPORT@", "tsr:"]:
        check(leftover not in plain, "an unfilled mark is printed: " + leftover)

    for failure in failures:
        print("FAIL: " + failure)
    print("%s: %d pages, %d pictures, %d typefaces" % (pdf, pages, len(images), len(fonts)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
