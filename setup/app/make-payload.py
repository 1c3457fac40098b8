#!/usr/bin/python3
"""Packs the setup program's payload: a ZIP archive (deflate) whose entries under "App/" go
into the program folder and under "VST3/" into the VST3 folder.

Usage: make-payload.py OUT.zip ENTRY=SOURCE [ENTRY=SOURCE ...]
A SOURCE folder is packed whole below ENTRY/ (its files in name order), a file as ENTRY.
"""
import os
import sys
import zipfile


def main():
    out, pairs = sys.argv[1], sys.argv[2:]
    temporary = out + ".part"
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED) as archive:
        for pair in pairs:
            entry, source = pair.split("=", 1)
            if os.path.isdir(source):
                for folder, folders, files in os.walk(source):
                    folders.sort()
                    for name in sorted(files):
                        path = os.path.join(folder, name)
                        relative = os.path.relpath(path, source).replace(os.sep, "/")
                        archive.write(path, entry + "/" + relative)
            else:
                archive.write(source, entry)
    os.replace(temporary, out)


if __name__ == "__main__":
    main()
