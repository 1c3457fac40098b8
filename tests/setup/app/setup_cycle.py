#!/usr/bin/python3
"""The built setup program, run as a child process in a test root of its own through the
whole silent cycle: install, update, repair, move, reset and uninstall, each judged by its
exit code, its log and the files it leaves; then a failing run. Nothing may be written
outside the test root.

Usage: setup_cycle.py PROGRAM STANDALONE BUNDLE PAYLOAD [--wine WINE_RUN PREFIX]

PAYLOAD is the archive the program carries: every file of it must be installed, moved and
removed again (the manual, the licence texts and the bundle's own files among them).

With --wine the Windows program runs under wine (WINE_RUN is cmake/wine-run.sh) in a new
private prefix, with the real Windows registry of that prefix: its test keys are read back
with wine's reg.exe, the marks that show the bundle folder's icon with its attrib.exe, and the
prefix's own folders must hold nothing of the product.
"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

PROGRAM, STANDALONE, BUNDLE, PAYLOAD = (os.path.abspath(p) for p in sys.argv[1:5])
WINE = [os.path.abspath(p) for p in sys.argv[6:8]] if len(sys.argv) > 5 and sys.argv[5] == "--wine" else None
PRODUCT_KEY = r"HKCU\Software\ovrix\SetupTest\Product"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, flush=True)


def native(path):
    """A path as the program sees it: under wine the Linux root is drive Z:."""
    return "Z:" + path.replace("/", "\\") if WINE else path


def run(args, env, cwd):
    command = ["/bin/bash", WINE[0], WINE[1], PROGRAM] if WINE else [PROGRAM]
    result = subprocess.run(command + args, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            timeout=600)
    return result.returncode


def registry_value(name, env):
    result = subprocess.run(["/bin/bash", WINE[0], WINE[1], "reg", "query", PRODUCT_KEY, "/v", name], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    for line in result.stdout.decode(errors="replace").splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[0] == name:
            return line.split(parts[1], 1)[1].strip()
    return None


def attributes(path, env):
    """The attribute letters Windows reports for a file or folder, read with wine's attrib.exe."""
    result = subprocess.run(["/bin/bash", WINE[0], WINE[1], "attrib", native(path)], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    for line in result.stdout.decode(errors="replace").splitlines():
        if line.rstrip().endswith(native(path)):
            return {c for c in line[:line.rstrip().rfind(native(path))] if c.isalpha()}
    return None


def check_folder_icon(vst3, env, when):
    """Explorer shows the bundle's icon: the bundle folder is a system folder (it reads
    desktop.ini only in one) and desktop.ini is a hidden system file."""
    bundle = os.path.join(vst3, "ovrix Tessara.vst3")
    folder = attributes(bundle, env)
    check(folder is not None and folder & {"S", "R"}, f"{when}: bundle folder marked for its icon {folder}")
    ini = attributes(os.path.join(bundle, "desktop.ini"), env)
    check(ini is not None and {"H", "S"} <= ini, f"{when}: desktop.ini hidden and system {ini}")


def payload_files():
    """The payload's files as (entry, folder key, relative path), folder key "App" or "VST3"."""
    with zipfile.ZipFile(PAYLOAD) as archive:
        return [(n,) + tuple(n.split("/", 1)) for n in archive.namelist()
                if not n.endswith("/") and n.split("/", 1)[0] in ("App", "VST3")]


def check_payload_installed(app, vst3, when):
    """Every file of the payload lies in its folder with the archive's bytes."""
    folders = {"App": app, "VST3": vst3}
    with zipfile.ZipFile(PAYLOAD) as archive:
        for entry, key, relative in payload_files():
            path = os.path.join(folders[key], relative)
            check(os.path.isfile(path), f"{when}: {relative} installed")
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    check(f.read() == archive.read(entry), f"{when}: {relative} as packed")


def tree_of(folder):
    """Every file, folder and link below a folder, links not followed: path -> bytes."""
    tree = {}
    for path, dirs, files in os.walk(folder):
        for name in dirs + files:
            full = os.path.join(path, name)
            if os.path.islink(full):
                tree[full] = "-> " + os.readlink(full)
            elif os.path.isdir(full):
                tree[full] = "/"
            else:
                with open(full, "rb") as f:
                    tree[full] = f.read()
    return tree


def fill_user_data(folder):
    """What the standalone program and the instrument keep in a user-data folder."""
    os.makedirs(os.path.join(folder, "Controller Profiles"), exist_ok=True)
    for name, text in (("ovrix Tessara.settings", "<settings/>"), ("Controller Profiles/pad.xml", "<profile/>"),
                       ("updates.json", "{}")):
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)


def standalone_settings(device):
    """The standalone program's settings file as JUCE's properties file writes it: the session
    it reopens and the window's place, and with the device the audio device and the input mute
    of the same dialog between them."""
    session = bytes(range(256)).hex() * 8
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "", "<PROPERTIES>",
             f'  <VALUE name="filterState" val="{session}"/>']
    if device:
        lines += ['  <VALUE name="audioSetup">', '    <DEVICESETUP deviceType="ALSA" audioDeviceRate="48000.0"/>',
                  "  </VALUE>"]
    lines.append('  <VALUE name="windowX" val="140"/>')
    if device:
        lines.append('  <VALUE name="shouldMuteInput" val="1"/>')
    lines += ['  <VALUE name="windowY" val="96"/>', "</PROPERTIES>", ""]
    return "\r\n".join(lines).encode()


def roaming_folder(env):
    """The user's roaming application data: its path here, and as the program names it (on
    Linux the config folder; under wine the prefix's user's AppData\\Roaming on drive C:)."""
    if not WINE:
        return env["XDG_CONFIG_HOME"], env["XDG_CONFIG_HOME"]
    users = os.path.join(WINE[1], "drive_c", "users")
    found = [u for u in sorted(os.listdir(users))
             if u != "Public" and os.path.isdir(os.path.join(users, u, "AppData", "Roaming"))]
    if len(found) != 1:
        raise RuntimeError(f"no single user's roaming folder in the prefix: {found}")
    return os.path.join(users, found[0], "AppData", "Roaming"), "C:\\users\\" + found[0] + "\\AppData\\Roaming"


def listing(folder):
    """Everything below a folder, as sorted relative paths (links not followed)."""
    found = []
    for directory, dirs, files in os.walk(folder):
        found += [os.path.relpath(os.path.join(directory, n), folder) for n in dirs + files]
    return sorted(found)


def main():
    check(any(r.startswith("Manual/") for _, _, r in payload_files())
          and any(r.startswith("licenses/") for _, _, r in payload_files())
          and any(r.endswith("moduleinfo.json") for _, _, r in payload_files()),
          "the payload holds the manual, the licences and the bundle's description")
    temp = tempfile.mkdtemp(prefix="setup-cycle-")
    root = os.path.join(temp, "root")
    work = os.path.join(temp, "work")
    home = os.path.join(temp, "home")
    for folder in (work, home, os.path.join(temp, "tmp")):
        os.makedirs(folder)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"))
    # Wine keeps its server's socket in the temporary folder; the Windows program's own
    # temporary folder lies inside the prefix, which is searched below.
    if not WINE:
        env["TMPDIR"] = os.path.join(temp, "tmp")
    if WINE:
        shutil.rmtree(WINE[1], ignore_errors=True)
        # The prefix is made before the run, so what wine writes there is not the program's.
        subprocess.run(["/bin/bash", WINE[0], WINE[1]], env=env, check=True, timeout=600)
        subprocess.run(["/bin/bash", WINE[0], WINE[1], "reg", "delete", r"HKCU\Software\ovrix", "/f"], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)

    program_file = "ovrix Tessara.exe" if WINE else "ovrix Tessara"
    module = "ovrix Tessara.vst3/Contents/" + ("x86_64-win/ovrix Tessara.vst3" if WINE else "x86_64-linux/ovrix Tessara.so")
    app = os.path.join(root, "Program Files", "ovrix", "ovrix Tessara")
    vst3 = os.path.join(root, "Common Files", "VST3")
    log = os.path.join(work, "setup.log")

    def silent(*operation):
        code = run(["--test-root", native(root), "--log", native(log), "--silent"] + list(operation), env, work)
        with open(log, "rb") as f:
            data = f.read()
        check(not data.startswith(b"\xef\xbb\xbf"), "no byte-order mark")
        check(data.endswith(b"\r\n") and b"\n" not in data.replace(b"\r\n", b""), "CR LF line ends")
        return code, data.decode("utf-8").split("\r\n")[:-1]

    # install
    code, lines = silent("install")
    check(code == 0, f"install exit code {code}")
    check(lines[0] == "OK", f"install log {lines}")
    check(lines[-1].startswith("installed 1.6.5: ") and lines[-1].endswith(" unchanged"), f"install summary {lines}")
    check(filecmp.cmp(os.path.join(app, program_file), STANDALONE, shallow=False), "standalone program installed")
    check(filecmp.cmp(os.path.join(vst3, module), os.path.join(BUNDLE, module.split("/", 1)[1]), shallow=False),
          "plug-in module installed")
    for name in ("EULA.txt", "install.xml", "ovrix Tessara Setup.exe", "licenses/OFL-IBMPlex.txt",
                 "Manual/ovrix Tessara - User Manual.pdf"):
        check(os.path.isfile(os.path.join(app, name)), f"installed {name}")
    check_payload_installed(app, vst3, "install")
    if not WINE:
        check(os.access(os.path.join(app, program_file), os.X_OK), "the program runs")
    check(os.path.isfile(os.path.join(root, "Start Menu", "ovrix Tessara", "ovrix Tessara.lnk")), "start-menu link")
    check(os.path.isfile(os.path.join(root, "Start Menu", "ovrix Tessara", "User Manual.lnk")), "the manual's link")
    if WINE:
        check(registry_value("Version", env) == "1.6.5", "registry version after install")
        check_folder_icon(vst3, env, "install")

    # update: an older installation that listed a file this version no longer has
    manifest = os.path.join(app, "install.xml")
    with open(manifest, encoding="utf-8") as f:
        text = f.read()
    text = text.replace('version="1.6.5"', 'version="1.6.4"')
    text = text.replace("</ovrixInstall>", '  <File root="app" path="old notes.txt"/>\n</ovrixInstall>')
    with open(manifest, "w", encoding="utf-8") as f:
        f.write(text)
    with open(os.path.join(app, "old notes.txt"), "w") as f:
        f.write("from 1.6.4")
    code, lines = silent("install")
    check(code == 0, f"update exit code {code}")
    check(lines[:2] == ["OK", "removed old notes.txt"], f"update log {lines}")
    check(lines[-1].startswith("installed 1.6.5: 0 files written, "), f"update summary {lines}")
    check(not os.path.exists(os.path.join(app, "old notes.txt")), "stale file removed")
    with open(manifest, encoding="utf-8") as f:
        check('version="1.6.5"' in f.read(), "manifest records 1.6.5")

    # repair: a damaged file of the right length is written again
    eula = os.path.join(app, "EULA.txt")
    with open(eula, "rb") as f:
        good = f.read()
    with open(eula, "wb") as f:
        f.write(b"x" * len(good))
    code, lines = silent("repair")
    check(code == 0, f"repair exit code {code}")
    check(lines[0] == "OK" and lines[-1].startswith("installed 1.6.5: 1 files written, "), f"repair log {lines}")
    with open(eula, "rb") as f:
        check(f.read() == good, "repaired file")

    if WINE:
        # repair again: a damaged desktop.ini, still hidden and system, is replaced, and a
        # bundle folder that lost its mark gets it back
        ini = os.path.join(vst3, "ovrix Tessara.vst3", "desktop.ini")
        with open(ini, "rb") as f:
            good = f.read()
        with open(ini, "wb") as f:
            f.write(b";" * len(good))
        subprocess.run(["/bin/bash", WINE[0], WINE[1], "attrib", "-s", native(os.path.dirname(ini))], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        marks = (attributes(ini, env), attributes(os.path.dirname(ini), env))
        check(marks[0] is not None and {"H", "S"} <= marks[0] and marks[1] is not None and "S" not in marks[1],
              f"desktop.ini hidden and system, the folder unmarked, before the repair {marks}")
        code, lines = silent("repair")
        check(code == 0 and lines[0] == "OK" and lines[-1].startswith("installed 1.6.5: 1 files written, "),
              f"repair of desktop.ini {code} {lines}")
        with open(ini, "rb") as f:
            check(f.read() == good, "repaired desktop.ini")
        check_folder_icon(vst3, env, "repair")

    # an update into a program folder that is a link is refused before anything is written:
    # the plug-in bundle keeps every byte (here a file as an older version left it), and the
    # folder the link leads to too
    module_info = os.path.join(vst3, "ovrix Tessara.vst3", "Contents", "Resources", "moduleinfo.json")
    with open(module_info, "rb") as f:
        current = f.read()
    times = os.stat(module_info)
    with open(module_info, "wb") as f:
        f.write(b'{ "Version": "1.6.4" }')
    real_app = app + " (real)"
    os.rename(app, real_app)
    os.symlink(real_app, app)
    before = tree_of(root)
    code, lines = silent("install")
    check(code == 1, f"update through a linked program folder exit code {code}")
    check(lines[:1] == ["ERROR " + native(app) + " is a link to another folder. Choose the folder itself."],
          f"update through a linked program folder log {lines}")
    check(tree_of(root) == before, "nothing written through a linked program folder")
    os.remove(app)
    os.rename(real_app, app)
    with open(module_info, "wb") as f:
        f.write(current)
    os.utime(module_info, ns=(times.st_atime_ns, times.st_mtime_ns))

    # The installed setup started from its own folder runs from a copy: this process ends at
    # once with 0, and the copy, started with --from-temp from a new folder below the test
    # root, does the work and writes the log. The log only appears once it is complete.
    relocated_log = os.path.join(work, "relocated.log")
    command = ["/bin/bash", WINE[0], WINE[1]] if WINE else []
    code = subprocess.run(command + [os.path.join(app, "ovrix Tessara Setup.exe"), "--test-root", native(root),
                                     "--silent", "repair", "--log", native(relocated_log)],
                          env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=600).returncode
    check(code == 0, f"relocating run exit code {code}")
    deadline = time.monotonic() + 300
    while not os.path.exists(relocated_log) and time.monotonic() < deadline:
        time.sleep(0.2)
    with open(relocated_log, "rb") as f:
        lines = f.read().decode("utf-8").split("\r\n")
    check(lines[0] == "OK" and lines[1].startswith("installed 1.6.5: 0 files written, "), f"relocated log {lines}")
    os.remove(relocated_log)
    copies = [os.path.join(d, f) for d, _, files in os.walk(os.path.join(root, "Temp")) for f in files]
    if WINE:
        # Windows deletes the copy at the next restart; until then it lies below the root.
        check(all(os.path.basename(c) == "ovrix Tessara Setup (running).exe" for c in copies) and copies,
              f"relocated copy {copies}")
    else:
        check(copies == [], f"relocated copy left: {copies}")

    # move
    moved_app = os.path.join(root, "Moved", "App")
    moved_vst3 = os.path.join(root, "Moved", "VST3")
    code, lines = silent("move", "--appdir", native(moved_app), "--vst3dir", native(moved_vst3))
    check(code == 0, f"move exit code {code}")
    check(lines[0] == "OK", f"move log {lines}")
    check(os.path.isfile(os.path.join(moved_app, program_file)), "moved program")
    check(os.path.isfile(os.path.join(moved_vst3, module)), "moved plug-in")
    check(not os.path.exists(os.path.join(app, program_file)), "old program gone")
    check(not os.path.exists(os.path.join(vst3, module)), "old plug-in gone")
    check(not os.path.exists(os.path.join(vst3, "ovrix Tessara.vst3")), "old bundle folder gone, marked as it was")
    check_payload_installed(moved_app, moved_vst3, "move")
    if WINE:
        check_folder_icon(moved_vst3, env, "move")
    leftovers = [r for _, k, r in payload_files() if os.path.exists(os.path.join(app if k == "App" else vst3, r))]
    check(leftovers == [], f"move left behind {leftovers}")
    if WINE:
        check(registry_value("InstallDir", env) == native(moved_app), "registry records the move")

    # reset
    user_data = os.path.join(root, "AppData", "ovrix Tessara")
    fill_user_data(user_data)

    # The elevated copy, handed the data folder of the user who started the setup (another
    # account's than its own: the user's roaming application data, where the test root's
    # "AppData" stands for the elevated account's), resets that folder and leaves its own
    # alone; it makes no folder that is not there, and refuses a link.
    own = listing(user_data)
    roaming, roaming_named = roaming_folder(env)
    theirs = os.path.join(roaming, "ovrix Tessara")
    theirs_named = roaming_named + ("\\" if WINE else "/") + "ovrix Tessara"
    code, lines = silent("reset", "--user-data-folder", theirs_named)
    check(code == 0, f"reset of a missing handed folder exit code {code}")
    check(not os.path.exists(theirs), "a missing handed folder is not made")
    check(listing(user_data) == own, "the elevated copy's own settings stay")
    elsewhere = os.path.join(root, "Elsewhere")
    fill_user_data(elsewhere)
    os.makedirs(os.path.dirname(theirs), exist_ok=True)
    os.symlink(elsewhere, theirs)
    code, lines = silent("reset", "--user-data-folder", theirs_named)
    check(code == 1, f"reset of a handed link exit code {code}")
    check(lines[0] == "ERROR The folder handed over for your settings, " + theirs_named
          + ", is a link or not a folder, so nothing was changed.", f"reset of a handed link log {lines}")
    check(os.path.islink(theirs) and len(listing(elsewhere)) == 4, "a handed link and what it points at stay")
    # An operation that clears no user data goes on, and leaves the folder alone: a settings
    # folder that is a junction must not keep anyone from repairing the program.
    code, lines = silent("repair", "--user-data-folder", theirs_named)
    check(code == 0, f"repair with a handed link exit code {code}")
    check(lines[:2] == ["OK", "left alone the folder handed over for your settings, " + theirs_named
                        + ", which is a link or not a folder"] and lines[2].startswith("installed 1.6.5: "),
          f"repair with a handed link log {lines}")
    check(os.path.islink(theirs) and len(listing(elsewhere)) == 4, "a handed link and what it points at stay")
    os.remove(theirs)
    fill_user_data(theirs)
    code, lines = silent("reset", "--user-data-folder", theirs_named)
    check(code == 0, f"reset of a handed folder exit code {code}")
    check(lines == ["OK", "removed the standalone audio settings", "removed the saved controller profiles"],
          f"reset of a handed folder log {lines}")
    check(listing(theirs) == ["Controller Profiles", "updates.json"], f"handed folder reset: {listing(theirs)}")
    check(listing(user_data) == own, "the elevated copy's own settings stay")

    # A folder of the product's name that is no user's settings folder (here another
    # program's, holding files of the names reset clears) is refused before anything is
    # touched, by reset and by uninstall with the user data alike.
    other = os.path.join(root, "Program Files", "Other", "ovrix Tessara")
    fill_user_data(other)
    before = tree_of(temp)
    for operation in (["reset"], ["uninstall", "--user-data"]):
        code, lines = silent(*operation, "--user-data-folder", native(other))
        check(code == 1, f"{operation[0]} of another program's folder exit code {code}")
        check(lines == ["ERROR The folder handed over for your settings, " + native(other)
                        + ", does not lie directly in a user's application-data folder, so nothing was changed.", ""],
              f"{operation[0]} of another program's folder log {lines}")
        after = tree_of(temp)
        changed = sorted(p for p in set(before) | set(after) if p != log and before.get(p) != after.get(p))
        check(changed == [], f"{operation[0]} of another program's folder changed {changed}")
    shutil.rmtree(os.path.dirname(other))

    # The settings file holds the session too: only the device goes. (A file that is no
    # settings, as fill_user_data writes, goes whole: see the handed folder above.)
    settings = os.path.join(user_data, "ovrix Tessara.settings")
    with open(settings, "wb") as f:
        f.write(standalone_settings(True))
    code, lines = silent("reset")
    check(code == 0, f"reset exit code {code}")
    check(lines == ["OK", "removed the standalone audio settings", "removed the saved controller profiles"],
          f"reset log {lines}")
    kept = open(settings, "rb").read() if os.path.isfile(settings) else None
    check(kept == standalone_settings(False), "settings reset: the device gone, the session kept as it was")
    check(os.listdir(os.path.join(user_data, "Controller Profiles")) == [], "profiles reset")

    # uninstall, with the settings of the user who started the setup
    fill_user_data(theirs)
    code, lines = silent("uninstall", "--user-data", "--user-data-folder", theirs_named)
    check(code == 0, f"uninstall exit code {code}")
    check(lines == ["OK", "uninstalled 1.6.5"], f"uninstall log {lines}")
    check(not os.path.exists(moved_app) and not os.path.exists(os.path.join(moved_vst3, "ovrix Tessara.vst3")),
          "program and plug-in removed")
    leftovers = [r for _, k, r in payload_files()
                 if os.path.exists(os.path.join(moved_app if k == "App" else moved_vst3, r))]
    check(leftovers == [], f"uninstall left behind {leftovers}")
    check(not os.path.exists(theirs), "the user's data removed")
    check(os.path.isdir(user_data), "the elevated copy's own data stays")
    check(not os.path.exists(os.path.join(root, "Start Menu", "ovrix Tessara")), "links removed")
    if WINE:
        check(registry_value("InstallDir", env) is None, "registry records removed")

    # and a failure: nothing is installed any more
    code, lines = silent("uninstall")
    check(code == 1, f"second uninstall exit code {code}")
    check(lines == ["ERROR ovrix Tessara is not installed.", ""], f"second uninstall log {lines}")

    # Nothing outside the root: the work folder holds the log alone, home and tmp nothing.
    check(sorted(os.listdir(work)) == ["setup.log"], f"work folder {os.listdir(work)}")
    for folder in (home, os.path.join(temp, "tmp")):
        found = [os.path.join(d, f) for d, _, files in os.walk(folder) for f in files]
        check(found == [], f"written outside the root: {found}")
    if WINE:
        found = [os.path.join(d, n) for d, dirs, files in os.walk(os.path.join(WINE[1], "drive_c"))
                 for n in dirs + files if "ovrix" in n.lower()]
        check(found == [], f"written into the prefix: {found}")
        result = subprocess.run(["/bin/bash", WINE[0], WINE[1], "reg", "query", r"HKLM\Software\ovrix"], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        check(result.returncode != 0, "no machine-wide registry key")

    if not failures:
        shutil.rmtree(temp, ignore_errors=True)
        print("the whole cycle passed")
    else:
        print("kept for a look:", temp)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
