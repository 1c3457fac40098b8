"""Turns the unpacked npm font packages into the eleven TrueType faces of resources/fonts.

Usage: make-fonts.py WORK OUT, where WORK holds the packages as `npm pack` left them, each
unpacked into a folder named after its archive.
"""
import json
import pathlib
import shutil
import sys

from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

work = pathlib.Path(sys.argv[1])
out = pathlib.Path(sys.argv[2])


def package(name):
    folder = next(p for p in work.iterdir() if p.is_dir() and p.name.startswith(name + "-"))
    return folder / "package"


def version(pkg):
    return json.loads((pkg / "package.json").read_text())["name"], \
        json.loads((pkg / "package.json").read_text())["version"]


def windows_line_metrics(font):
    """Sets the Windows ascent and descent (OS/2) to the line's ascent and descent (hhea).

    On Windows the program's text is sized by a face's Windows ascent and descent, on Linux by
    its line ascent and descent; where the two differ the face draws at another size and on
    another baseline on Windows. Only these two numbers change: Windows clips to them when it
    draws text itself, but the program draws the glyphs' outlines, which no metric clips.
    """
    os2, hhea = font["OS/2"], font["hhea"]
    os2.usWinAscent = hhea.ascent
    os2.usWinDescent = -hhea.descent


def unpack(source, target, line_metrics=False):
    """WOFF to TrueType: the same tables, only the container changes, and with line_metrics
    the Windows ascent and descent too."""
    font = TTFont(source)
    if line_metrics:
        windows_line_metrics(font)
    font.flavor = None
    font.save(out / target)
    return font


def instance(source, target, axes, family, style, legacy_family, legacy_style,
             weight_class, width_class, italic):
    """Pins every axis of a variable font and names the result as a static face."""
    font = instancer.instantiateVariableFont(TTFont(source), axes)
    for table in ("STAT", "fvar", "avar", "gvar", "HVAR", "MVAR"):
        if table in font:
            del font[table]

    name = font["name"]
    version_text = name.getDebugName(5)
    keep = {0, 5, 7, 8, 9, 11, 12, 13, 14}
    name.names = [r for r in name.names if r.nameID in keep]
    full = f"{family} {style}"
    postscript = family.replace(" ", "") + "-" + style.replace(" ", "")
    for name_id, text in ((1, legacy_family), (2, legacy_style), (3, f"{version_text};{postscript}"),
                          (4, full), (6, postscript), (16, family), (17, style)):
        name.setName(text, name_id, 3, 1, 0x409)

    os2 = font["OS/2"]
    os2.usWeightClass = weight_class
    os2.usWidthClass = width_class
    # fsSelection: italic 0, bold 5, regular 6, typographic metrics 7 kept.
    selection = os2.fsSelection & ~(1 | 32 | 64)
    bold = legacy_style in ("Bold", "Bold Italic")
    if italic:
        selection |= 1
    if bold:
        selection |= 32
    if not italic and not bold:
        selection |= 64
    os2.fsSelection = selection
    font["head"].macStyle = (1 if bold else 0) | (2 if italic else 0)
    font["post"].italicAngle = font["post"].italicAngle if italic else 0
    windows_line_metrics(font)
    font.flavor = None
    font.save(out / target)
    return font


notes = []


def note(pkg, files, how):
    name, ver = version(pkg)
    notes.append(f"- {', '.join(files)}: npm package `{name}` {ver}; {how}")


plex_sans = package("ibm-plex-sans-condensed")
plex_mono = package("ibm-plex-mono")
chakra = package("fontsource-chakra-petch")
exo = package("fontsource-exo-2")
playfair = package("fontsource-variable-playfair-display")
archivo = package("fontsource-variable-archivo")

files = []
for style in ("Medium", "SemiBold", "Bold"):
    target = f"IBMPlexSansCondensed-{style}.ttf"
    unpack(plex_sans / "fonts/complete/woff" / f"IBMPlexSansCondensed-{style}.woff", target)
    files.append(target)
# IBM Plex's two sets of ascent and descent agree as published; its licence reserves the name
# "Plex", so a changed file could not keep it.
note(plex_sans, files, "the complete glyph set, WOFF unpacked to TrueType, otherwise unchanged.")

files = []
for style in ("Medium", "SemiBold"):
    target = f"IBMPlexMono-{style}.ttf"
    unpack(plex_mono / "fonts/complete/woff" / f"IBMPlexMono-{style}.woff", target)
    files.append(target)
note(plex_mono, files, "the complete glyph set, WOFF unpacked to TrueType, otherwise unchanged.")

# Chakra Petch, Exo 2 and Archivo have no reserved font name, so they keep theirs with the
# Windows ascent and descent changed.
same_metrics = ("the Windows ascent and descent (OS/2 usWinAscent, usWinDescent) set to the line "
                "ascent and descent (hhea), so that Windows draws the face at the size and on "
                "the baseline Linux does")
unpack(chakra / "files/chakra-petch-latin-700-italic.woff", "ChakraPetch-BoldItalic.ttf", True)
unpack(chakra / "files/chakra-petch-latin-700-normal.woff", "ChakraPetch-Bold.ttf", True)
note(chakra, ["ChakraPetch-BoldItalic.ttf", "ChakraPetch-Bold.ttf"],
     f"the Latin subset as published, WOFF unpacked to TrueType, {same_metrics} (no reserved "
     "font name); otherwise unchanged.")

unpack(exo / "files/exo-2-latin-800-italic.woff", "Exo2-ExtraBoldItalic.ttf", True)
note(exo, ["Exo2-ExtraBoldItalic.ttf"],
     f"the Latin subset as published, WOFF unpacked to TrueType, {same_metrics} (no reserved "
     "font name); otherwise unchanged.")

instance(playfair / "files/playfair-display-latin-wght-italic.woff2",
         "ParterreDisplay-SemiBoldItalic.ttf", {"wght": 600},
         "Parterre Display", "SemiBold Italic", "Parterre Display SemiBold", "Italic",
         600, 5, True)
note(playfair, ["ParterreDisplay-SemiBoldItalic.ttf"],
     "the Latin subset of the italic variable font instanced at weight 600, with "
     f"{same_metrics}, and renamed \"Parterre Display\", since its licence reserves the name "
     "\"Playfair Display\" for the unmodified font.")

instance(archivo / "files/archivo-latin-wdth-normal.woff2", "ArchivoExpanded-Black.ttf",
         {"wdth": 125, "wght": 900}, "Archivo Expanded", "Black",
         "Archivo Expanded Black", "Regular", 900, 7, False)
instance(archivo / "files/archivo-latin-wdth-normal.woff2",
         "ArchivoExtraCondensed-ExtraBold.ttf", {"wdth": 62, "wght": 800},
         "Archivo ExtraCondensed", "ExtraBold", "Archivo ExtraCondensed ExtraBold", "Regular",
         800, 2, False)
note(archivo, ["ArchivoExpanded-Black.ttf", "ArchivoExtraCondensed-ExtraBold.ttf"],
     "the Latin subset of the variable font instanced at width 125 and weight 900, and at "
     f"width 62 and weight 800, with {same_metrics} (no reserved font name).")

licences = ((plex_sans / "LICENSE.txt", "OFL-IBMPlex.txt"),
            (chakra / "LICENSE", "OFL-ChakraPetch.txt"),
            (exo / "LICENSE", "OFL-Exo2.txt"),
            (playfair / "LICENSE", "OFL-PlayfairDisplay.txt"),
            (archivo / "LICENSE", "OFL-Archivo.txt"))
for source, target in licences:
    shutil.copyfile(source, out / target)

(out / "SOURCES.md").write_text(
    "# Embedded typefaces\n\n"
    "Made by `scripts/fetch-fonts.sh` from these npm packages; every face is under the SIL "
    "Open Font License 1.1 (the OFL-*.txt files beside them).\n\n" + "\n".join(notes) + "\n")
