#!/usr/bin/python3
"""Builds the user manual's PDF from its HTML and CSS with WeasyPrint.

    build-manual.py --html manual.html --css manual.css --facts facts.json --out MANUAL.pdf

The pictures the HTML names ("pictures/...png") are read from the folder of the output file,
where the build has drawn them with the render tool. The facts file is the render tool's
--facts output: the page keys, the soft keys and the computer keyboard's key block as the
editor builds them, and the audio formats the sample loader reads. From it this script fills
in the table of pages, the key block, the file extensions and the version and support
address, and it refuses a manual whose hand-written page sections or soft-key list name other
keys than the editor has, or one of whose lists of formats (<span class="formats">WAV, AIFF
and ...</span>) names other formats than the loader reads, so the two cannot drift apart.
"""

import argparse
import html
import json
import os
import re
import sys

LARGE_PICTURE = 512 * 1024


def fail(message):
    print("build-manual.py: " + message, file=sys.stderr)
    sys.exit(1)


def check_same(what, written, built, owner="editor"):
    if written != built:
        fail("the manual's %s (%s) differ from the %s's (%s)" % (what, ", ".join(written), owner, ", ".join(built)))


def format_names(listed):
    """The formats a sentence names: "WAV, AIFF and FLAC" or "WAV or FLAC"."""
    return re.split(r"\s*,\s*|\s+(?:and|or)\s+", " ".join(listed.split()).strip())


def check_formats(source, formats):
    lists = re.findall(r'<span class="formats">(.*?)</span>', source, re.S)
    if not lists:
        fail("the manual names no readable formats")
    for listed in lists:
        check_same("formats", format_names(listed), [f["name"] for f in formats], "sample loader")


def extensions(formats):
    return ", ".join("<code>%s</code>" % html.escape(e) for f in formats for e in f["extensions"])


def pages_table(pages):
    rows = ['<table class="pages">', "<tr><th>Key</th><th>Page</th><th>What it shows</th></tr>"]
    for page in pages:
        rows.append('<tr><td>%d&nbsp;&nbsp;%s</td><td>%s</td><td>%s</td></tr>' % (
            page["number"], html.escape(page["name"]), html.escape(page["title"]), html.escape(page["tip"])))
    rows.append("</table>")
    return "\n".join(rows)


def key_block(rows):
    # The block sits as the pads do: its top row plays pads 13 to 16, its bottom row 1 to 4.
    lines = ['<table class="keyblock">']
    for r, row in enumerate(rows):
        first = (len(rows) - 1 - r) * len(row) + 1
        cells = "".join('<td><kbd>%s</kbd><span>pad %d</span></td>' % (html.escape(key), first + c)
                        for c, key in enumerate(row))
        lines.append("<tr>%s</tr>" % cells)
    lines.append("</table>")
    return "\n".join(lines)


def assemble(source, facts):
    pages = facts["pages"]
    soft_keys = facts["softKeys"]

    section = re.search(r'<section id="pages">(.*?)</section>', source, re.S)
    if not section:
        fail("the manual has no section of pages")
    written_pages = re.findall(r'<h3 id="page-[a-z]+">([^<]+)</h3>', section.group(1))
    check_same("pages", written_pages, [p["name"] for p in pages])

    soft = re.search(r'<dl class="keys" data-from="softKeys">(.*?)</dl>', source, re.S)
    if not soft:
        fail("the manual has no list of soft keys")
    check_same("soft keys", re.findall(r"<dt>([^<]+)</dt>", soft.group(1)), [k["name"] for k in soft_keys])
    check_formats(source, facts["formats"])

    filled = {
        "<!--tsr:pages-->": pages_table(pages),
        "<!--tsr:keyblock-->": key_block(facts["keyBlock"]),
        "<!--tsr:extensions-->": extensions(facts["formats"]),
        "@VERSION@": html.escape(facts["version"]),
        "@SUPPORT@": html.escape(facts["support"]),
    }
    for mark, text in filled.items():
        if mark not in source:
            fail("the manual has no place for " + mark)
        source = source.replace(mark, text)
    return source


def lighter_pictures(document, folder):
    """The pictures of the whole face carry the chassis's grain, which no lossless format packs
    small (about 2 MB each as PNG): those go in as JPEG, which keeps them sharp at a tenth of the
    size; the smaller pictures of pages and menus stay PNG, crisp text and all."""
    from PIL import Image

    def lighter(found):
        src = found.group(1)
        path = os.path.join(folder, src)
        if os.path.getsize(path) < LARGE_PICTURE:
            return found.group(0)
        jpeg = os.path.splitext(src)[0] + ".jpg"
        with Image.open(path) as picture:
            picture.convert("RGB").save(os.path.join(folder, jpeg), "JPEG", quality=88, optimize=True)
        return '<img src="%s"' % jpeg

    return re.sub(r'<img src="([^"]+\.png)"', lighter, document)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--html", required=True)
    parser.add_argument("--css", required=True)
    parser.add_argument("--facts", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    with open(args.facts, encoding="utf-8") as f:
        facts = json.load(f)
    with open(args.html, encoding="utf-8") as f:
        document = assemble(f.read(), facts)

    # WeasyPrint leaves a picture it cannot find out with a warning; a manual without its
    # pictures must not pass for a built one.
    folder = os.path.dirname(os.path.abspath(args.out))
    missing = [src for src in re.findall(r'<img src="([^"]+)"', document)
               if not os.path.isfile(os.path.join(folder, src))]
    if missing:
        fail("pictures missing: " + ", ".join(sorted(set(missing))))

    document = lighter_pictures(document, folder)

    assembled = os.path.join(folder, "manual.html")
    with open(assembled, "w", encoding="utf-8") as f:
        f.write(document)

    import weasyprint
    from weasyprint.text.fonts import FontConfiguration
    # The style sheet's typefaces (@font-face) are only used when both share one configuration.
    fonts = FontConfiguration()
    style = weasyprint.CSS(filename=args.css, font_config=fonts)
    partial = args.out + ".part"
    weasyprint.HTML(filename=assembled, base_url=folder).write_pdf(
        partial, stylesheets=[style], font_config=fonts, optimize_size=("fonts", "images"))
    os.replace(partial, args.out)


if __name__ == "__main__":
    main()
