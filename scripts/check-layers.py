#!/usr/bin/python3
"""Fails when a file of an engine layer includes a header of a layer above it.

The layers, lowest first, and what each may include; the top of engine/ may use them all.
Usage: check-layers.py SOURCE_ROOT
"""
import pathlib
import re
import sys

BELOW = {
    "analysis": {"analysis"},
    "sample": {"analysis", "sample"},
    "model": {"analysis", "sample", "model"},
    "dsp": {"analysis", "sample", "model", "dsp"},
    "voice": {"analysis", "sample", "model", "dsp", "voice"},
    "midi": {"analysis", "sample", "model", "midi"},
}
ALL = set(BELOW) | {"engine"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of_include(path, including_dir):
    """The layer an include names: engine/<layer>/X.h, engine/X.h, or a file beside it."""
    parts = path.split("/")
    if parts[0] == "engine":
        return parts[1] if len(parts) > 2 else "engine"
    if parts[0] in ("processor", "ui", "update", "setup", "plugin", "standalone"):
        return parts[0]
    if len(parts) == 1 and (including_dir / path).exists():
        return None  # beside the including file: its own layer
    return None


def main():
    root = pathlib.Path(sys.argv[1])
    faults = []
    for source in sorted((root / "engine").rglob("*")):
        if source.suffix not in (".h", ".cpp"):
            continue
        relative = source.relative_to(root / "engine").parts
        layer = relative[0] if len(relative) > 1 else "engine"
        allowed = BELOW.get(layer, ALL)
        for included in INCLUDE.findall(source.read_text(encoding="utf-8")):
            target = layer_of_include(included, source.parent)
            if target is not None and target not in allowed:
                faults.append(f"{source.relative_to(root)}: includes {included} ({target} is above {layer})")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} upward include(s)" if faults else "every layer includes only layers below it")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
