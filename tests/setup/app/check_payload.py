#!/usr/bin/python3
"""The payload the build packed into the setup program, read as the engine reads it (the ZIP
archive) and judged against the product's list of shipped files: every file there and nothing
else; the manual a PDF with pages (pdfinfo); one licence text per third-party component the
link maps show inside the shipped programs, each the component's own file unchanged; the
bundle's moduleinfo.json the module's description as the product states it, and the module
beside it the one the build made; on Windows the bundle folder's icon and programs that need no
DLL of the compiler's runtime or of the codecs (objdump's import list).

Usage: check_payload.py PAYLOAD PLATFORM BUILD_DIR JUCE_MODULES FONT_DIR [OBJDUMP]
"""
import importlib.util
import json
import os
import re
import subprocess
import sys
import tempfile
import zipfile

PAYLOAD, PLATFORM, BUILD_DIR, JUCE_MODULES, FONT_DIR = sys.argv[1:6]
OBJDUMP = sys.argv[6] if len(sys.argv) > 6 else None
WINDOWS = PLATFORM == "windows"
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.normpath(os.path.join(HERE, "../../.."))

spec = importlib.util.spec_from_file_location("licences", os.path.join(SOURCE_DIR, "setup/app/licences.py"))
licences = importlib.util.module_from_spec(spec)
spec.loader.exec_module(licences)

BUNDLE = "VST3/ovrix Tessara.vst3/"
MODULE = BUNDLE + ("Contents/x86_64-win/ovrix Tessara.vst3" if WINDOWS else "Contents/x86_64-linux/ovrix Tessara.so")
PROGRAM = "App/ovrix Tessara.exe" if WINDOWS else "App/ovrix Tessara"
MANUAL = "App/Manual/ovrix Tessara - User Manual.pdf"
# The shipped files besides the licence texts. The folder icon is Explorer's; the Linux bundle
# has no use for it.
FIXED_ENTRIES = [BUNDLE + "Contents/Resources/moduleinfo.json", MODULE, PROGRAM, "App/EULA.txt", MANUAL]
if WINDOWS:
    FIXED_ENTRIES += [BUNDLE + "desktop.ini", BUNDLE + "Plugin.ico"]


def word(code):
    return "".join(f"{ord(c):02X}" for c in code)


# The module's classes as the product states them: the processor and its controller.
CLASSES = [
    {"Category": "Audio Module Class", "CID": "ABCDEF01" "9182FAEB" + word("Tsri") + word("TsTa"),
     "Sub Categories": ["Instrument", "Sampler"]},
    {"Category": "Component Controller Class", "CID": "ABCDEF01" "1234ABCD" + word("Tsri") + word("TsTa")},
]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, flush=True)


def check_entries(archive):
    names = archive.namelist()
    files = [n for n in names if not n.endswith("/")]
    check(len(files) == len(set(files)), "no entry twice")
    for entry in FIXED_ENTRIES:
        check(entry in files, f"the payload holds {entry}")
    texts = [n for n in files if n.startswith("App/licenses/")]
    others = sorted(set(files) - set(FIXED_ENTRIES) - set(texts))
    check(others == [], f"no files beyond the list: {others}")
    check(all(n.endswith(".txt") and n.count("/") == 2 for n in texts), f"licence texts are text files: {texts}")
    return {n[len("App/licenses/"):-len(".txt")]: n for n in texts}


def check_manual(archive, work):
    path = archive.extract(MANUAL, work)
    with open(path, "rb") as f:
        check(f.read(5) == b"%PDF-", "the manual is a PDF")
    result = subprocess.run(["pdfinfo", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    info = result.stdout.decode(errors="replace")
    pages = re.search(r"^Pages:\s+(\d+)", info, re.M)
    check(result.returncode == 0 and pages is not None and int(pages.group(1)) > 0, f"pdfinfo reads pages: {info}")


def check_licences(archive, shipped):
    maps = [os.path.join(BUILD_DIR, "linkmaps", t + ".map") for t in ("tsr_vst3", "tsr_standalone", "tsr_setup")]
    for path in maps:
        check(os.path.isfile(path), f"link map {path}")
    try:
        linked = licences.linked_components([m for m in maps if os.path.isfile(m)], PLATFORM, BUILD_DIR)
    except ValueError as error:
        check(False, str(error))
        return
    expected = set(linked) | set(licences.compiled_in(JUCE_MODULES)) | set(licences.FONT_LICENCES)
    check(set(shipped) == expected,
          f"one licence per component: missing {sorted(expected - set(shipped))}, not linked {sorted(set(shipped) - expected)}")
    for component in sorted(set(shipped) & expected):
        if component in licences.FONT_LICENCES:
            source = os.path.join(FONT_DIR, component + ".txt")
        else:
            source = licences.licence_source(component, PLATFORM, JUCE_MODULES)
        with open(source, "rb") as f:
            check(archive.read(shipped[component]) == f.read(), f"{component}'s text is its own licence file {source}")
    # Every map names JUCE's library among its archives: a map the reader could not take apart
    # would otherwise pass as one with nothing linked.
    for path in maps:
        if os.path.isfile(path):
            check(any(os.path.basename(a) == "libtsr_juce.a" for a in licences.archives_in_map(path)),
                  f"{path} is read: it names JUCE's library")


def check_module(archive):
    built = os.path.join(BUILD_DIR, "ovrix Tessara.vst3", MODULE[len(BUNDLE):])
    if MODULE in archive.namelist():
        with open(built, "rb") as f:
            check(archive.read(MODULE) == f.read(), "the payload's module is the one built")
    if BUNDLE + "Contents/Resources/moduleinfo.json" not in archive.namelist():
        return
    text = archive.read(BUNDLE + "Contents/Resources/moduleinfo.json")
    with open(os.path.join(BUILD_DIR, "ovrix Tessara.vst3/Contents/Resources/moduleinfo.json"), "rb") as f:
        check(text == f.read(), "the payload's moduleinfo.json is the bundle's")
    try:
        info = json.loads(text)
    except ValueError as error:
        check(False, f"moduleinfo.json parses: {error}")
        return
    check(info.get("Name") == "ovrix Tessara" and info.get("Version") == "1.6.5", f"module name and version: {info}")
    factory = info.get("Factory Info", {})
    check(factory.get("Vendor") == "ovrix.", f"vendor: {factory}")
    check(factory.get("Flags", {}).get("Unicode") is True, f"factory flags: {factory}")
    check(info.get("Compatibility") == [], "no compatibility entries")
    classes = info.get("Classes", [])
    check(len(classes) == len(CLASSES), f"two classes: {classes}")
    for expected, found in zip(CLASSES, classes):
        for key, value in expected.items():
            check(found.get(key) == value, f"class {expected['Category']}: {key} {found.get(key)!r}, not {value!r}")
        check(found.get("Name") == "ovrix Tessara" and found.get("Vendor") == "ovrix."
              and found.get("Version") == "1.6.5", f"class name, vendor and version: {found}")
        check(str(found.get("SDKVersion", "")).startswith("VST 3."), f"SDK version: {found}")


def check_windows_files(archive, work):
    if not {BUNDLE + "desktop.ini", BUNDLE + "Plugin.ico", MODULE, PROGRAM} <= set(archive.namelist()):
        return
    ini = archive.read(BUNDLE + "desktop.ini")
    check(ini == b"[.ShellClassInfo]\r\nIconResource=Plugin.ico,0\r\n", f"desktop.ini names the icon: {ini!r}")
    icon = archive.extract(BUNDLE + "Plugin.ico", work)
    listing = subprocess.run(["icotool", "-l", icon], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    sizes = {int(s) for s in re.findall(r"--width=(\d+)", listing.stdout.decode(errors="replace"))}
    check(listing.returncode == 0 and {16, 32, 48, 256} <= sizes, f"the icon's sizes: {sorted(sizes)}")
    # Linked statically, the runtime and the codecs need no DLL beside the programs.
    for entry in (MODULE, PROGRAM):
        program = archive.extract(entry, work)
        dump = subprocess.run([OBJDUMP, "-p", program], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        dlls = re.findall(r"DLL Name: (\S+)", dump.stdout.decode(errors="replace"))
        foreign = [d for d in dlls if re.match(r"(lib.*|zlib1|.*sodium.*|.*ogg.*|.*FLAC.*)\.dll$", d, re.I)]
        check(dump.returncode == 0 and dlls and not foreign, f"{entry} imports no runtime DLL: {foreign or dlls}")


def main():
    with zipfile.ZipFile(PAYLOAD) as archive, tempfile.TemporaryDirectory() as work:
        shipped = check_entries(archive)
        if MANUAL in archive.namelist():
            check_manual(archive, work)
        check_licences(archive, shipped)
        check_module(archive)
        if WINDOWS:
            check_windows_files(archive, work)
    print("the payload holds what ships" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
