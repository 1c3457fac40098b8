#!/usr/bin/python3
"""Checks cmake/wine.sh, which every script of the cross-build starts wine through, against
stand-ins for setarch and wine64 that write down how they were called: where setarch works,
wine runs under it without address randomisation; where setarch is missing, or refuses (a
container that forbids changing the personality), wine runs as it is. The arguments and the
exit code pass through unchanged in every case, and wine's debugger is off whatever DLL
overrides the caller set.

Usage: check-wine-start.py WINE_SH WORK_FOLDER
"""
import os
import shutil
import subprocess
import sys

FAKE_WINE = """#!/bin/sh
echo "wine: $*"
echo "overrides: $WINEDLLOVERRIDES"
exit 7
"""
# setarch ARCH -R true is the probe; setarch ARCH -R PROGRAM ARGS... runs the program.
WORKING_SETARCH = """#!/bin/sh
[ "$2" = -R ] || exit 2
shift 2
[ "$1" = true ] && exit 0
echo "setarch -R"
exec "$@"
"""
REFUSING_SETARCH = """#!/bin/sh
echo "setarch: failed to set personality" >&2
exit 1
"""


def write_program(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)


def main():
    wine_sh, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    cases = [
        # (name, setarch stand-in or None, the caller's DLL overrides or None, the lines expected)
        ("setarch works", WORKING_SETARCH, "mscoree,mshtml=",
         ["setarch -R", "wine: program.exe a b", "overrides: mscoree,mshtml=;winedbg.exe=d"]),
        ("setarch refuses", REFUSING_SETARCH, None, ["wine: program.exe a b", "overrides: winedbg.exe=d"]),
        ("no setarch", None, "", ["wine: program.exe a b", "overrides: winedbg.exe=d"]),
    ]
    problems = []
    for name, setarch, overrides, expected in cases:
        folder = os.path.join(work, name.replace(" ", "-"))
        os.makedirs(folder)
        write_program(folder, "wine64", FAKE_WINE)
        if setarch is not None:
            write_program(folder, "setarch", setarch)
        # Only the stand-ins and uname on the search path: no real setarch or wine is found.
        write_program(folder, "uname", "#!/bin/sh\necho x86_64\n")
        env = dict(os.environ, PATH=folder)
        env.pop("WINEDLLOVERRIDES", None)
        if overrides is not None:
            env["WINEDLLOVERRIDES"] = overrides
        result = subprocess.run(["/bin/bash", wine_sh, "program.exe", "a", "b"], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        lines = result.stdout.splitlines()
        if result.returncode != 7 or lines != expected:
            problems.append(f"{name}: exit code {result.returncode}, output {lines}, expected {expected};"
                            f" stderr: {result.stderr}")
    for problem in problems:
        print(problem)
    print("wine.sh:", "FAILED" if problems else "all cases as expected")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
