#!/usr/bin/python3
"""The licence texts the payload carries: one file per third-party component whose code is
inside the shipped programs, copied from the component's own licence file (the Debian package's
copyright file, or the licence file of the source tree) and never retyped.

Which components are inside comes from the linker's maps of the shipped programs: every
archive member the linker took in names its archive, and each archive belongs to a component
below. An archive that belongs to none stops the build: it would be code shipped without its
licence. What JUCE compiles in (its own code, the VST3 SDK under the plug-in wrapper and the
VST3 hosting) and the typefaces embedded as data are inside every program. Shared libraries
that a Linux program loads from the system are not inside it and need no text here.

Usage: licences.py OUT_DIR PLATFORM BUILD_DIR JUCE_MODULES FONT_DIR MAP [MAP ...]
PLATFORM is linux or windows. The test of the payload imports this file to name the
components of the maps it reads.
"""
import os
import re
import shutil
import sys

DOC = "/usr/share/doc"

# name: (licence file on Linux, on Windows, the archives whose members bring it in).
# A licence file None means the component is never linked on that platform.
ARCHIVE_COMPONENTS = {
    "FLAC": (f"{DOC}/libflac-dev/copyright",) * 2 + ({"libFLAC.a"},),
    "libogg": (f"{DOC}/libogg-dev/copyright",) * 2 + ({"libogg.a"},),
    "libvorbis": (f"{DOC}/libvorbis-dev/copyright",) * 2 + ({"libvorbis.a", "libvorbisfile.a", "libvorbisenc.a"},),
    "Opus": (f"{DOC}/libopus-dev/copyright",) * 2 + ({"libopus.a"},),
    "opusfile": (f"{DOC}/libopusfile-dev/copyright",) * 2 + ({"libopusfile.a"},),
    "libpng": (f"{DOC}/libpng-dev/copyright",) * 2 + ({"libpng.a", "libpng16.a"},),
    "libjpeg-turbo": (f"{DOC}/libjpeg62-turbo-dev/copyright",) * 2 + ({"libjpeg.a"},),
    "zlib": (f"{DOC}/zlib1g-dev/copyright", f"{DOC}/libz-mingw-w64-dev/copyright", {"libz.a"}),
    "libsodium": (f"{DOC}/libsodium-dev/copyright",) * 2 + ({"libsodium.a"},),
}

# The compilers' own runtime, by the folder its archives come from.
RUNTIME_COMPONENTS = {
    "GCC runtime libraries": {
        "linux": (f"{DOC}/libgcc-12-dev/copyright", re.compile(r"^/usr/lib/gcc/x86_64-linux-gnu/")),
        "windows": (f"{DOC}/gcc-mingw-w64-x86-64-posix/copyright", re.compile(r"^/usr/lib/gcc/x86_64-w64-mingw32/")),
    },
    "GNU C Library": {
        "linux": (f"{DOC}/libc6-dev/copyright", re.compile(r"^/usr/lib/x86_64-linux-gnu/libc_nonshared\.a$")),
    },
    # The C runtime's start-up and helpers, winpthreads and the system import libraries all
    # come from the one MinGW-w64 package.
    "MinGW-w64 runtime and winpthreads": {
        "windows": (f"{DOC}/mingw-w64-x86-64-dev/copyright", re.compile(r"^/usr/x86_64-w64-mingw32/lib/")),
    },
}

FONT_LICENCES = ["OFL-Archivo", "OFL-ChakraPetch", "OFL-Exo2", "OFL-IBMPlex", "OFL-PlayfairDisplay"]


def compiled_in(juce_modules):
    """The components inside every program whatever the maps show: JUCE's modules are compiled
    into the programs (tsr_juce), the VST3 SDK with them."""
    return {
        "JUCE": f"{DOC}/juce-modules-source/copyright",
        "VST3 SDK": os.path.join(juce_modules, "juce_audio_processors/format_types/VST3_SDK/LICENSE.txt"),
    }


def archives_in_map(path):
    """The archives that gave members to a link, from a GNU ld map: its first section, "Archive
    member included to satisfy reference by file (symbol)", names each member as
    archive(member) at the start of a line; the next section starts with a line of its own."""
    archives = set()
    member = re.compile(r"^(\S[^(]*?\.a)\([^)]*\)(\s|$)")
    with open(path, encoding="utf-8", errors="replace") as f:
        in_section = False
        for line in f:
            if line.startswith("Archive member included"):
                in_section = True
                continue
            if not in_section or not line.strip() or line[0].isspace():
                continue
            found = member.match(line)
            if not found:
                break
            archives.add(os.path.normpath(found.group(1)))
    return archives


def component_of(archive, platform, build_dir):
    """The component an archive belongs to: None for the project's own libraries, else its name.
    Raises ValueError for an archive of no known component."""
    name = os.path.basename(archive)
    if not os.path.isabs(archive) or archive.startswith(os.path.normpath(build_dir) + os.sep):
        return None
    for component, (linux, windows, names) in ARCHIVE_COMPONENTS.items():
        if name in names and (linux if platform == "linux" else windows):
            return component
    for component, platforms in RUNTIME_COMPONENTS.items():
        if platform in platforms and platforms[platform][1].search(archive):
            return component
    raise ValueError(f"{archive}: linked into a shipped program, but of no component with a licence text")


def licence_source(component, platform, juce_modules):
    """The licence file of a component on a platform."""
    if component in ARCHIVE_COMPONENTS:
        linux, windows, _ = ARCHIVE_COMPONENTS[component]
        return linux if platform == "linux" else windows
    if component in RUNTIME_COMPONENTS:
        return RUNTIME_COMPONENTS[component][platform][0]
    return compiled_in(juce_modules)[component]


def linked_components(maps, platform, build_dir):
    """The components the maps show, each with the archives that brought it in."""
    found = {}
    for path in maps:
        for archive in archives_in_map(path):
            component = component_of(archive, platform, build_dir)
            if component is not None:
                found.setdefault(component, set()).add(archive)
    return found


def main():
    out, platform, build_dir, juce_modules, font_dir = sys.argv[1:6]
    maps = sys.argv[6:]
    try:
        components = set(linked_components(maps, platform, build_dir)) | set(compiled_in(juce_modules))
    except ValueError as error:
        sys.exit(f"licences.py: {error}")

    temporary = out + ".part"
    shutil.rmtree(temporary, ignore_errors=True)
    os.makedirs(temporary)
    for component in sorted(components):
        source = licence_source(component, platform, juce_modules)
        if not os.path.isfile(source):
            sys.exit(f"licences.py: the licence of {component} is missing: {source}")
        shutil.copyfile(source, os.path.join(temporary, component + ".txt"))
    for font in FONT_LICENCES:
        shutil.copyfile(os.path.join(font_dir, font + ".txt"), os.path.join(temporary, font + ".txt"))
    shutil.rmtree(out, ignore_errors=True)
    os.replace(temporary, out)


if __name__ == "__main__":
    main()
