"""What the standalone program's smoke tests share: waiting for a condition, a virtual X
display and a JACK server of the test's own, and the program's settings file."""
import contextlib
import os
import subprocess
import time
from xml.sax.saxutils import quoteattr


def wait_until(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.2)
    return False


def start_virtual_display(env, processes, screen="1920x1080x24"):
    """Starts Xvfb on a free display number, sets env["DISPLAY"] and appends the server to
    processes; returns False when no display could be started."""
    # Xvfb picks the number itself under its own lock files and writes it back, so tests that
    # start their displays at the same moment never end up on one display.
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0", screen],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    processes.append(xvfb)
    with os.fdopen(read_end, "rb") as announced:
        number = announced.readline().strip().decode()
    if not number or xvfb.poll() is not None:
        return False
    env["DISPLAY"] = ":" + number
    return True


def stop_all(processes):
    for p in reversed(processes):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()


def files_written_into(folder, own=()):
    """What the program left in its working folder besides the test's own files."""
    return sorted(set(os.listdir(folder)) - set(own))


# The audio device the program opens: JACK's "system" client of the test's own server.
JACK_DEVICE = """  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufSize="256"/>
  </VALUE>
"""


def write_settings(env, values=JACK_DEVICE):
    """Writes the program's settings file, where it reads it under env["XDG_CONFIG_HOME"]:
    values are the <VALUE> elements of the properties file."""
    settings_dir = os.path.join(env["XDG_CONFIG_HOME"], "ovrix Tessara")
    os.makedirs(settings_dir, exist_ok=True)
    with open(os.path.join(settings_dir, "ovrix Tessara.settings"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n' + values + "</PROPERTIES>\n")


JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(data):
    """The text form the framework's settings keep a memory block in: its size, a dot, then
    six bits at a time from the lowest bit of the first byte up."""
    bits = int.from_bytes(data, "little")
    chars = ((len(data) * 8) + 5) // 6
    return f"{len(data)}." + "".join(JUCE_BASE64[(bits >> (6 * i)) & 63] for i in range(chars))


def project_state(samples, params="", scale="1.0"):
    """The processor's state block: a magic word, the text's length, then the project as
    NUL-terminated XML. samples maps pad indices to sample files; every pad gets the same
    parameter elements; the editor opens at the given scale."""
    pads = "".join(f'<Pad g="{pad}" file={quoteattr(path)} slice="-1" rs="-1" re="-1" ls="-1" le="-1">{params}</Pad>'
                   for pad, path in sorted(samples.items()))
    xml = ('<?xml version="1.0" encoding="UTF-8"?>\n'
           f'<TSRTessara formatVersion="3"><Pads>{pads}</Pads>'
           f'<UI keyboard="1" scale="{scale}" theme="color" panel="0"/></TSRTessara>').encode() + b"\0"
    return (0x21324356).to_bytes(4, "little") + len(xml).to_bytes(4, "little") + xml


# A JACK tool has been seen to hang in jack_client_close while the program opened and closed
# its clients, although the server went on serving everyone else. That was before the tests
# took turns (two servers' clients of one name share a socket path; see tests/CMakeLists.txt),
# which may have been the cause, but a hang must still not hold a test to its timeout: a tool
# that overstays is killed and its run counts as failed, for the caller to try again.
JACK_TOOL_SECONDS = 10


def run_jack_tool(args, env, seconds=JACK_TOOL_SECONDS):
    """Runs one of JACK's command-line tools; None when it did not finish in time."""
    try:
        return subprocess.run(args, env=env, capture_output=True, text=True, timeout=seconds)
    except subprocess.TimeoutExpired:
        print(f"  {args[0]} hung for {seconds} s and was stopped; trying again")
        return None


def jack_ports(env):
    result = run_jack_tool(["jack_lsp"], env)
    return result.stdout.split() if result is not None and result.returncode == 0 else []


def start_jack_dummy(env, processes):
    """Starts a JACK server of the test's own (named by env["JACK_DEFAULT_SERVER"]) with the
    dummy backend and appends it to processes; returns False when its ports never appear."""
    with open(env["TSR_JACK_LOG"], "w") as log:
        jackd = subprocess.Popen(["jackd", "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256"],
                                 env=env, stdout=log, stderr=subprocess.STDOUT)
    processes.append(jackd)
    return wait_until(lambda: "system:playback_1" in jack_ports(env), 60)


def server_log(env):
    """What the test's JACK server printed: why it refused a client, if it did."""
    try:
        with open(env["TSR_JACK_LOG"]) as f:
            return f.read()
    except OSError as e:
        return f"(no log: {e})"


def program_ports(env):
    """The JACK ports of everything but the server's own "system" client."""
    return [p for p in jack_ports(env) if not p.startswith("system:")]


def standalone_env(root, name):
    """The program's environment: its settings under root, and a JACK server of its own."""
    env = dict(os.environ)
    env["XDG_CONFIG_HOME"] = os.path.join(root, "config")
    env["TSR_JACK_LOG"] = os.path.join(root, "jackd.log")
    env["JACK_DEFAULT_SERVER"] = f"{name}-{os.getpid()}"
    env["JACK_NO_AUDIO_RESERVATION"] = "1"
    return env



class StartFailure(Exception):
    """What kept the program from running."""


@contextlib.contextmanager
def running_standalone(program, env, root, seconds, output=subprocess.PIPE, launcher=(), screen="1920x1080x24"):
    """Starts the JACK dummy server, the virtual display and the program, in a working folder
    of its own under root, and waits until its JACK client has ports; yields the program's
    process and its working folder, or raises StartFailure. All of them stop on leaving.
    launcher goes before the program on its command line (taskset and its core, say)."""
    processes = []
    try:
        yield start_standalone(program, env, root, processes, seconds, output, launcher, screen)
    finally:
        stop_all(processes)


def exit_status(main):
    """What main returns; a program that could not start fails the test."""
    try:
        return main()
    except StartFailure as failure:
        print(failure)
        return 1


def stop_and_read(app):
    """Ends the program if it still runs and returns what it wrote (empty when its output
    was not piped to the test)."""
    if app.poll() is None:
        app.terminate()
    try:
        said, _ = app.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        app.kill()
        said, _ = app.communicate()
    return said or ""


def start_standalone(program, env, root, processes, seconds, output, launcher=(), screen="1920x1080x24"):
    workdir = os.path.join(root, "cwd")
    os.makedirs(workdir)
    if not start_jack_dummy(env, processes):
        raise StartFailure("the JACK dummy server did not start")
    if not start_virtual_display(env, processes, screen):
        raise StartFailure("no virtual display could be started")
    app = subprocess.Popen([*launcher, program], env=env, cwd=workdir, stdout=output, stderr=subprocess.STDOUT, text=True)
    processes.append(app)
    # Its client's ports appear once the device runs; the dummy backend then calls its
    # process callback every period.
    if not wait_until(lambda: program_ports(env) or app.poll() is not None, seconds):
        # What the program and the server said, so that a start that hangs can be told apart
        # from one that found no server.
        ports = jack_ports(env)
        raise StartFailure(f"the program opened no JACK client in {seconds} s; the server's ports: "
                           f"{' '.join(ports) or '(none)'}; the program said: {stop_and_read(app) or '(nothing)'}; "
                           f"the server said: {server_log(env) or '(nothing)'}")
    if app.poll() is not None:
        raise StartFailure(f"the program ended early with status {app.returncode} {stop_and_read(app)}")
    return app, workdir
