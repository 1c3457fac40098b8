#!/usr/bin/python3
"""Starts the Windows build of the standalone program under wine on a virtual X display,
with every wine audio driver switched off (so there is no audio device at all), waits until
its main window is shown, then closes that window the way a window manager does when the
user clicks its close button (the WM_DELETE_WINDOW message), and expects the program to
save its settings, exit with status 0 and leave no wine process behind.

Wine's null graphics driver, which the test programs use, cannot run the program: JUCE's
window creates a DXGI factory, which needs a display. So the test keeps a wine prefix of its
own, with wine's X11 driver, and ends every process of it at the end in any case.

Usage: standalone_smoke_wine.py PROGRAM PREFIX
"""
import contextlib
import fcntl
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, protocol

from smoke_support import StartFailure, exit_status, files_written_into, start_virtual_display, stop_all, wait_until

TITLE = "ovrix Tessara"
# wine as every script of the cross-build starts it (cmake/wine.sh says why).
WINE = ["bash", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "wine.sh")]
WINESERVER = shutil.which("wineserver") or "/usr/lib/wine/wineserver"


def make_prefix(env, prefix):
    """Makes the prefix on first use (under a lock: CTest may start two runs)."""
    ready = os.path.join(prefix, ".tessara-ready")
    os.makedirs(os.path.dirname(prefix), exist_ok=True)
    with open(prefix + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.exists(ready):
            return True
        shutil.rmtree(prefix, ignore_errors=True)
        with open(prefix + ".log", "w") as log:
            made = subprocess.run([*WINE, "wineboot", "--init"], env=env, stdin=subprocess.DEVNULL,
                                  stdout=log, stderr=subprocess.STDOUT, timeout=300).returncode == 0
            subprocess.run([WINESERVER, "--wait"], env=env, timeout=300)
        if made:
            open(ready, "w").close()
        return made


def settings_files(prefix):
    return glob.glob(os.path.join(prefix, "drive_c", "users", "*", "AppData", "Roaming", TITLE, TITLE + ".settings"))


def find_main_window(connection):
    """The program's top-level window: named TITLE, viewable, and taking WM_DELETE_WINDOW."""
    delete = connection.intern_atom("WM_DELETE_WINDOW")
    pending = [connection.screen().root]
    while pending:
        window = pending.pop()
        try:
            if (window.get_wm_name() == TITLE and window.get_attributes().map_state == X.IsViewable
                    and delete in (window.get_wm_protocols() or [])):
                return window
            pending.extend(window.query_tree().children)
        except Exception:  # a window that went away while we looked
            continue
    return None


def send_close(connection, window):
    """What a window manager sends when the user clicks the close button."""
    event = protocol.event.ClientMessage(
        window=window, client_type=connection.intern_atom("WM_PROTOCOLS"),
        data=(32, [connection.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    connection.flush()


def wine_env(prefix):
    """The environment the program runs in under wine, in prefix."""
    env = dict(os.environ)
    env.update({
        "WINEPREFIX": prefix,
        "WINEARCH": "win64",
        "WINEDEBUG": "-all",
        # No prompts for wine's .NET and HTML engines, and no audio driver at all.
        "WINEDLLOVERRIDES": "mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv,winecoreaudio.drv=",
    })
    env.pop("WAYLAND_DISPLAY", None)
    return env


def set_dots_per_inch(env, dpi):
    """The display's dots per inch as wine tells its programs: 96 is 100 %, 120 is 125 %."""
    subprocess.run([*WINE, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                    "/d", str(dpi), "/f"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=120, check=True)


@contextlib.contextmanager
def wine_session(prefix, screen="1920x1080x24", dpi=96):
    """A virtual display of its own (of that size) and the prefix made for the program under
    wine, telling its programs the display has dpi dots per inch: yields the environment and the
    list of processes to stop on leaving, when every process of the prefix ends too. Raises
    StartFailure when either cannot be had."""
    env = wine_env(prefix)
    processes = []
    try:
        if not start_virtual_display(env, processes, screen):
            raise StartFailure("no virtual display could be started")
        if not make_prefix(env, prefix):
            raise StartFailure(f"wine could not make the prefix {prefix}; see {prefix}.log")
        set_dots_per_inch(env, dpi)
        yield env, processes
    finally:
        stop_all(processes)
        subprocess.run([WINESERVER, "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    program, prefix = sys.argv[1], os.path.abspath(sys.argv[2])
    with wine_session(prefix) as (env, processes):
        # Each run starts without settings, as on a machine where the program never ran.
        for folder in glob.glob(os.path.join(prefix, "drive_c", "users", "*", "AppData", "Roaming", TITLE)):
            shutil.rmtree(folder)

        with tempfile.TemporaryDirectory() as workdir:
            # Output to a file: wine's own background processes inherit it and would keep a
            # pipe open.
            output_path = os.path.join(workdir, "output.txt")
            with open(output_path, "w") as output:
                app = subprocess.Popen([*WINE, program], env=env, cwd=workdir, stdin=subprocess.DEVNULL,
                                       stdout=output, stderr=subprocess.STDOUT)
            processes.append(app)

            def program_output():
                with open(output_path, errors="replace") as f:
                    return f.read()

            connection = display.Display(env["DISPLAY"])
            window = None

            def shown_or_ended():
                nonlocal window
                window = find_main_window(connection)
                return window is not None or app.poll() is not None

            started = time.monotonic()
            if not wait_until(shown_or_ended, 90):
                print("no window named", repr(TITLE), "appeared within 90 s;", program_output())
                return 1
            if app.poll() is not None:
                print("the program ended early with status", app.returncode, program_output())
                return 1
            print(f"main window shown after {time.monotonic() - started:.1f} s")

            time.sleep(3)
            if app.poll() is not None:
                print("the program ended while running, status", app.returncode, program_output())
                return 1

            send_close(connection, window)
            try:
                status = app.wait(timeout=30)
            except subprocess.TimeoutExpired:
                print("the program did not quit within 30 s of the close request")
                return 1
            if status != 0:
                print("exit status", status, program_output())
                return 1

            # Every process of the prefix (the program's and wine's own) must end by itself.
            try:
                subprocess.run([WINESERVER, "--wait"], env=env, timeout=30)
            except subprocess.TimeoutExpired:
                print("wine processes were still running 30 s after the program quit")
                return 1

            if not settings_files(prefix):
                print("the program quit without writing its settings file")
                return 1
            if files_written_into(workdir, own=["output.txt"]):
                print("the program wrote into its working folder:", files_written_into(workdir, own=["output.txt"]))
                return 1
        print("quit cleanly with status 0")
        return 0


if __name__ == "__main__":
    sys.exit(exit_status(main))
