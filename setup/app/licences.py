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

# The libraries the Windows build links statically, by their archives; the Linux build loads
# them from the system. The Windows archives are built from Debian's own source packages of the
# versions the Linux build uses (scripts/build-mingw-deps.sh), so their -dev packages' copyright
# files are theirs; zlib comes from Debian's MinGW-w64 package.
def debian(package):
    return f"{DOC}/{package}/copyright"


# name: (licence file, the archives whose members bring it in); zlib's Windows package has a
# copyright file of its own.
ARCHIVE_COMPONENTS = {
    "FLAC": (debian("libflac-dev"), {"libFLAC.a"}),
    "libogg": (debian("libogg-dev"), {"libogg.a"}),
    "libvorbis": (debian("libvorbis-dev"), {"libvorbis.a", "libvorbisfile.a", "libvorbisenc.a"}),
    "Opus": (debian("libopus-dev"), {"libopus.a"}),
    "opusfile": (debian("libopusfile-dev"), {"libopusfile.a"}),
    "libpng": (debian("libpng-dev"), {"libpng.a", "libpng16.a"}),
    "libjpeg-turbo": (debian("libjpeg62-turbo-dev"), {"libjpeg.a"}),
    "zlib": (debian("zlib1g-dev"), {"libz.a"}),
    "libsodium": (debian("libsodium-dev"), {"libsodium.a"}),
}
WINDOWS_LICENCE = {"zlib": debian("libz-mingw-w64-dev")}

# The compilers' own runtime, by the folder its archives come from.
RUNTIME_COMPONENTS = {
    "GCC runtime libraries": {
        "linux": (debian("libgcc-12-dev"), re.compile(r"^/usr/lib/gcc/x86_64-linux-gnu/")),
        "windows": (debian("gcc-mingw-w64-x86-64-posix"), re.compile(r"^/usr/lib/gcc/x86_64-w64-mingw32/")),
    },
    "GNU C Library": {
        "linux": (debian("libc6-dev"), re.compile(r"^/usr/lib/x86_64-linux-gnu/libc_nonshared\.a$")),
    },
    # The C runtime's start-up and helpers, winpthreads and the system import libraries all
    # come from the one MinGW-w64 package.
    "MinGW-w64 runtime and winpthreads": {
        "windows": (debian("mingw-w64-x86-64-dev"), re.compile(r"^/usr/x86_64-w64-mingw32/lib/")),
    },
}

FONT_LICENCES = ["OFL-Archivo", "OFL-ChakraPetch", "OFL-Exo2", "OFL-IBMPlex", "OFL-PlayfairDisplay"]


def compiled_in(juce_modules):
    """The components inside every program whatever the maps show: JUCE's modules are compiled
    into the programs (tsr_juce), the VST3 SDK with them."""
    return {
        "JUCE": debian("juce-modules-source"),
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
    for component, (_, names) in ARCHIVE_COMPONENTS.items():
        if name in names:
            return component
    for component, platforms in RUNTIME_COMPONENTS.items():
        if platform in platforms and platforms[platform][1].search(archive):
            return component
    raise ValueError(f"{archive}: linked into a shipped program, but of no component with a licence text")


def licence_source(component, platform, juce_modules):
    """The licence file of a component on a platform."""
    if component in ARCHIVE_COMPONENTS:
        if platform == "windows" and component in WINDOWS_LICENCE:
            return WINDOWS_LICENCE[component]
        return ARCHIVE_COMPONENTS[component][0]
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
