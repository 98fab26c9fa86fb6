"""The fault matrix. Each scenario starts the launcher from a fresh home against the demo platform with one
fault switched on, and records what the player sees (a screenshot and a description), what the update log
and the debug channel say, whether any process of the program died abnormally, and whether the installed
program, the settings file and the update log came through whole. Runs under tests/gui/with-display.sh."""
import argparse
import ctypes
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import traceback
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "gui"))
sys.path.insert(0, str(ROOT / "tests" / "demo-platform"))
from xdriver import Screenshot, click, geometry, run, visible_windows  # noqa: E402
from demo_platform import DemoPlatform  # noqa: E402
from launcher_road import ACCOUNT_FIELD, BOX_SIZE, FIRST_SERVER, LOGIN_BUTTON, POPUP_SIZE  # noqa: E402

POPUP_CLOSE = (705 - 87 + 15, 14)
BOX_OK = (86, 84)
BOX_CANCEL = (178, 84)
SEPARATOR = "=" * 21
LOG_LINE = re.compile(r"^\d{4}-[ \d]\d-[ \d]\d [ \d]\d:[ \d]\d:[ \d]\d : \tUpdateModule\t(.*)$", re.S)
# What the program or its libraries print only when something went badly wrong.
ALARMS = ("AddressSanitizer", "LeakSanitizer", "runtime error:", "-CRITICAL **", "-ERROR **", "Segmentation fault",
          "terminate called", "Aborted", "double free", "stack smashing")
PAGE_WAIT = 90  # seconds: a launcher start, a version check that may stall for 30 s, a download


class Failed(Exception):
    """A step of a scenario did not come about: the scenario fails with this text."""


# Processes. The driver is a subreaper, so programs whose parent ended (a handed-off update, a frame
# whose main window was killed) become its children, and every exit status reaches it.
class Processes:
    def __init__(self):
        libc = ctypes.CDLL(None, use_errno=True)
        if libc.prctl(36, 1, 0, 0, 0) != 0:  # PR_SET_CHILD_SUBREAPER
            print("warning: not a subreaper; exit statuses of orphans are not seen", file=sys.stderr)
        self.known = {}  # pid -> (exe, arguments)
        self.ended = {}  # pid -> (exe, arguments, status)
        self.signalled = set()  # pids this driver ended on purpose

    def scan(self, home):
        """Notes the programs running from below `home` and gives their pids."""
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                exe = os.readlink(f"/proc/{entry}/exe").removesuffix(" (deleted)")
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    arguments = f.read().decode(errors="replace").split("\0")[:-1]
            except OSError:
                continue
            if exe.startswith(str(home) + "/"):
                pid = int(entry)
                self.known[pid] = (exe, arguments)
                found.append(pid)
        return found

    def reap(self):
        while True:
            try:
                pid, status = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                return
            if pid == 0:
                return
            exe, arguments = self.known.get(pid, ("?", []))
            self.ended[pid] = (exe, arguments, status)

    def alive(self, home):
        """The programs below `home` not yet ended. A process whose main thread has ended while others still
        run is counted until it is gone, so its exit status is in `ended` once it is not listed here."""
        self.reap()
        self.scan(home)
        return [pid for pid, (exe, _) in self.known.items()
                if exe.startswith(str(home) + "/") and pid not in self.ended and os.path.exists(f"/proc/{pid}")]

    def kill(self, pid, sig):
        self.signalled.add(pid)
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            pass

    def spawn(self, program, arguments, env, output, cwd):
        """Starts program with the given argv (argv[0] included); standard output and error go to `output`."""
        with open(output, "ab") as out:
            actions = [(os.POSIX_SPAWN_DUP2, out.fileno(), 1), (os.POSIX_SPAWN_DUP2, out.fileno(), 2)]
            old = os.getcwd()
            os.chdir(cwd)
            try:
                pid = os.posix_spawn(program, arguments, env, file_actions=actions)
            finally:
                os.chdir(old)
        self.known[pid] = (program, arguments)
        return pid


def describe_status(status):
    if os.WIFSIGNALED(status):
        core = " (core dumped)" if os.WCOREDUMP(status) else ""
        return f"killed by {signal.Signals(os.WTERMSIG(status)).name}{core}"
    return f"exit {os.WEXITSTATUS(status)}"


def wait_until(predicate, timeout, what, processes):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        processes.reap()
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise Failed(f"timed out after {timeout} s waiting for {what}")


# Files.
def read_bytes(path):
    try:
        return Path(path).read_bytes()
    except OSError:
        return None


def log_lines(path):
    """The update log's messages, or a text that says why the log is not a sequence of whole lines."""
    data = read_bytes(path)
    if data is None:
        return [], None
    if len(data) % 2:
        return [], f"odd length {len(data)}: a line was cut"
    try:
        text = data.decode("utf-16-le")
    except UnicodeDecodeError as error:
        return [], f"not UTF-16: {error}"
    if text and not text.endswith("\r\n"):
        return [], "the last line has no CR LF: a line was cut"
    messages = []
    for line in text.split("\r\n")[:-1]:
        match = LOG_LINE.match(line)
        if not match:
            return [], f"a malformed line: {line[:80]!r}"
        messages.append(match.group(1))
    return messages, None


def settings_kept(before, after):
    """The settings file after a start: as it was, or with only the entry `start=1001` added."""
    if after is None:
        return False
    entry = b"start=1001\r\n"
    return after in (before, before + b"[Setting]\r\n" + entry, before + b"\r\n[Setting]\r\n" + entry) or \
        after.replace(entry, b"", 1) == before


def listing(folder, skip=("webdata", "webcache")):
    """The names below a folder, without the web view's folders."""
    names = set()
    for top, folders, files in os.walk(folder):
        folders[:] = [f for f in folders if f not in skip]
        for name in folders + files:
            names.add(os.path.relpath(os.path.join(top, name), folder))
    return names


# Mounts: a read-only bind mount stands for a read-only file or folder (the driver runs as root, to whom
# permission bits are no obstacle); a small tmpfs stands for a full disk.
class Mounts:
    def __init__(self):
        self.points = []

    def read_only(self, path):
        subprocess.run(["mount", "--bind", str(path), str(path)], check=True)
        self.points.append(path)
        subprocess.run(["mount", "-o", "remount,ro,bind", str(path)], check=True)

    def tmpfs(self, path, size):
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", str(path)], check=True)
        self.points.append(path)

    def release(self):
        for path in reversed(self.points):
            for _ in range(50):
                if subprocess.run(["umount", str(path)], capture_output=True).returncode == 0:
                    break
                time.sleep(0.1)
        self.points.clear()


def can_mount():
    probe = tempfile.mkdtemp(prefix="vx-faults-probe-")
    try:
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", probe], capture_output=True).returncode:
            return False
        subprocess.run(["umount", probe], check=True)
        return True
    finally:
        os.rmdir(probe)


@dataclass
class Scenario:
    name: str
    title: str
    kind: str = "update"  # update, settings, game-main, game-frame, accounts-holder, accounts-lock, two, replace, swap
    controls: dict = field(default_factory=dict)  # demo platform update settings
    expect_log: list = field(default_factory=list)  # prefixes that the new log messages hold, in this order
    refuse_log: list = field(default_factory=list)  # prefixes that must not appear
    expect_debug: list = field(default_factory=list)  # texts that the debug channel holds
    installed: str = "same"  # same, next, either
    prepare: object = None  # a function (run, home) that sets the fault up
    needs_mount: bool = False
    settings: str = "kept"  # kept: unchanged but for start=1001; present: a settings file with start=1001


class Run:
    """One scenario's home, programs and findings."""

    def __init__(self, driver, scenario):
        self.driver = driver
        self.scenario = scenario
        self.folder = driver.work / scenario.name
        self.home = self.folder / "home"
        shutil.copytree(driver.template, self.home, symlinks=True)
        self.data = self.home / "data"
        self.data_folder = self.data / "kelvogo" / "dorn"
        self.installed = self.data_folder / "diduda-vx"
        self.settings = self.data_folder / "res" / "systemset.ini"
        self.log = self.data_folder / "res" / "update.log"
        self.output = self.folder / "output.txt"
        self.env = driver.environment(self.home)
        self.mounts = Mounts()
        self.notes = []
        self.problems = []
        self.sees = ""

    def start(self, program=None, arguments=("1",)):
        program = str(program or self.installed)
        return self.driver.processes.spawn(program, [program, *arguments], self.env, self.output, self.folder)

    def programs(self):
        return self.driver.processes.alive(self.home)

    def windows(self, size=None):
        found = []
        for pid in self.programs():
            for window in visible_windows(pid):
                try:
                    place = geometry(window)
                except subprocess.CalledProcessError:
                    continue  # gone meanwhile
                if size is None or place[2:] == size:
                    found.append((window, pid, place))
        return found

    def form_shown(self):
        for window, pid, (x, y, _, _) in self.windows(POPUP_SIZE):
            red, green, _ = Screenshot().pixel(x + LOGIN_BUTTON[0], y + LOGIN_BUTTON[1])
            if red > 180 and green > 140:
                return window, pid, (x, y)
        return None

    def wait_for_form(self, timeout=PAGE_WAIT):
        """The login page, once it stays: a launcher that hands over to an update may show it for a moment."""
        def settled():
            first = self.form_shown()
            if not first:
                return None
            time.sleep(1)
            second = self.form_shown()
            return second if second and second[1] == first[1] else None
        return wait_until(settled, timeout, "the login page", self.driver.processes)

    def describe_screen(self):
        parts = []
        form = self.form_shown()
        popups = self.windows(POPUP_SIZE)
        if popups:
            parts.append(("the login page" if form else "the login popup without its form") +
                         (f" (in front of {len(popups) - 1} more login windows)" if len(popups) > 1 else ""))
        for _, pid, (x, y, w, h) in self.windows():
            if (w, h) == POPUP_SIZE:
                continue
            elif (w, h) == BOX_SIZE:
                parts.append("a message box")
            elif w > POPUP_SIZE[0] and (w, h) != (1114, 723):
                parts.append(f"the main window {w}×{h}")
        return ", ".join(dict.fromkeys(parts)) or "no window of the program"

    def screenshot(self, suffix=""):
        path = self.driver.out / f"{self.scenario.name}{suffix}.png"
        subprocess.run(["import", "-window", "root", str(path)], check=False)
        return path.name

    def quit_login(self, pid_window):
        """Closes a login window as a player does: its close button, then OK in the box. With several login
        windows on top of each other the click may reach another one: whichever asks is answered."""
        window, _, (x, y) = pid_window
        subprocess.run(["xdotool", "windowraise", str(window)], check=False)
        time.sleep(0.3)
        click(x + POPUP_CLOSE[0], y + POPUP_CLOSE[1])
        box = wait_until(lambda: next(iter(self.windows(BOX_SIZE)), None), 15, "the quit box", self.driver.processes)
        bx, by, _, _ = box[2]
        click(bx + BOX_OK[0], by + BOX_OK[1])
        wait_until(lambda: box[1] not in self.programs(), 15, "the launcher to end", self.driver.processes)
        return box[1]

    def quit_all_logins(self):
        ended = set()
        for _ in range(4):
            popups = self.windows(POPUP_SIZE)
            if not popups:
                break
            window, pid, (x, y, _, _) = popups[-1]
            ended.add(self.quit_login((window, pid, (x, y))))
        return ended

    def end_everything(self):
        processes = self.driver.processes
        for pid in self.programs():
            processes.kill(pid, signal.SIGTERM)
        try:
            wait_until(lambda: not self.programs(), 10, "the programs to end", processes)
        except Failed:
            for pid in self.programs():
                processes.kill(pid, signal.SIGKILL)
            time.sleep(0.5)
        processes.reap()


class Driver:
    def __init__(self, args):
        self.build = Path(args.build).resolve()
        self.program = self.build / "startup" / "diduda-vx"
        self.next_program = self.build / "startup" / "diduda-vx-next"
        self.offers = self.build / "tools" / "demo-platform" / "offers"
        self.trust = self.build / "pki" / "trust.pem"
        self.out = Path(args.out).resolve()
        self.out.mkdir(parents=True, exist_ok=True)
        for old in self.out.glob("*.png"):
            old.unlink()
        self.work = Path(tempfile.mkdtemp(prefix="vx-faults-"))
        self.keep = args.keep
        self.processes = Processes()
        self.mountable = can_mount()
        self.branding = self.work / "branding.txt"
        self.platform = DemoPlatform("--branding-out", str(self.branding), "--offers", str(self.offers), "--quiet")
        self.closed_port = socket.socket()
        self.closed_port.bind(("127.0.0.1", 0))  # bound, never listening: connections are refused
        self.template = self.work / "template"

    def environment(self, home, branding=None):
        return dict(os.environ, HOME=str(home), XDG_DATA_HOME=str(home / "data"),
                    XDG_CONFIG_HOME=str(home / "config"), XDG_CACHE_HOME=str(home / "cache"),
                    XDG_RUNTIME_DIR=str(home / "runtime"), DIDUDA_VX_BRANDING=str(branding or self.branding),
                    DIDUDA_VX_UNINSTALL_DIR=str(home / "machine" / "uninstall"), DIDUDA_VX_DEBUG="1",
                    SSL_CERT_FILE=str(self.trust), WEBKIT_DISABLE_COMPOSITING_MODE="1",
                    **self.platform.proxy_environment())

    def control(self, **settings):
        self.platform.control("reset")
        if settings:
            self.platform.control("update?" + "&".join(f"{k}={v}" for k, v in settings.items()))

    def prepare_template(self):
        """A player's first start of the downloaded program, which installs it, closed from the login page."""
        home = self.template
        (home / "download").mkdir(parents=True)
        (home / "runtime").mkdir(mode=0o700)
        downloaded = home / "download" / "diduda-vx"
        shutil.copy2(self.program, downloaded)
        self.control(answer="0")
        holder = Run.__new__(Run)  # a Run without a copy of the template
        holder.driver, holder.home, holder.env = self, home, self.environment(home)
        holder.folder, holder.output = self.work, self.work / "template-output.txt"
        pid = self.processes.spawn(str(downloaded), [str(downloaded), "1"], holder.env, holder.output, self.work)
        try:
            holder.quit_login(holder.wait_for_form())
        finally:
            holder.end_everything()
        self.processes.reap()
        status = self.processes.ended.get(pid, ("", [], None))[2]
        if status is None or not os.WIFEXITED(status) or os.WEXITSTATUS(status):
            raise SystemExit(f"the first start did not end cleanly: {status}; see {holder.output}")
        shutil.rmtree(home / "download")

    def close(self):
        self.platform.stop()
        self.closed_port.close()
        if not self.keep:
            shutil.rmtree(self.work, ignore_errors=True)
        else:
            print(f"kept the homes in {self.work}")


# Scenario bodies.
def run_update(run):
    """Starts the installed program and waits for the login page; closes it as a player would."""
    pid = run.start()
    form = run.wait_for_form()
    time.sleep(0.5)
    run.sees = run.describe_screen()
    run.shot = run.screenshot()
    run.quit_login(form)
    run.quit_all_logins()


def play(run, account, pid=None):
    """Logs the launcher `pid` (a new one if None) in with `account` and picks the first server; gives the
    launcher's pid, its main window and its frame process once the game page has loaded."""
    pid = pid or run.start()
    processes = run.driver.processes
    form = wait_until(lambda: next((f for f in [run.form_shown()] if f and f[1] == pid), None), PAGE_WAIT,
                      "the login page", processes)
    _, _, (x, y) = form
    time.sleep(1)
    click(x + ACCOUNT_FIELD[0], y + ACCOUNT_FIELD[1])
    logins = len(run.driver.platform.state("login")["logins"])
    subprocess.run(["xdotool", "type", "--delay", "30", account], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    wait_until(lambda: len(run.driver.platform.state("login")["logins"]) > logins, 30, "the login", processes)
    wait_until(lambda: not run.form_shown(), 30, "the server list", processes)
    return choose_server(run, pid)


def choose_server(run, pid):
    processes = run.driver.processes
    time.sleep(1.5)
    popup = next(w for w in run.windows(POPUP_SIZE) if w[1] == pid)[2]
    loads = len(game_loads(run))
    frames = set(run.programs())
    click(popup[0] + FIRST_SERVER[0], popup[1] + FIRST_SERVER[1])
    main = wait_until(lambda: next((w for w in run.windows() if w[1] == pid and w[2][2] > POPUP_SIZE[0]
                                    and w[2][2:] != (1114, 723)), None), 40, "the main window", processes)
    frame = wait_until(lambda: [p for p in run.programs() if p not in frames], 30, "the frame process",
                       processes)[0]
    wait_until(lambda: len(game_loads(run)) > loads, 40, "the game page", processes)
    time.sleep(1)
    return pid, main, frame


def game_loads(run):
    return [b for b in run.driver.platform.state("game")["beacons"] if b["event"] == "load"]


def run_game(run, kill):
    pid, main, frame = play(run, "player1")
    processes = run.driver.processes
    if kill == "main":
        processes.kill(pid, signal.SIGKILL)
        wait_until(lambda: frame not in run.programs(), 10, "the frame process to end by itself", processes)
        time.sleep(0.5)
        run.sees = "after the kill: " + run.describe_screen()
        run.shot = run.screenshot()
        run.notes.append("the frame process ended by itself after the main window was killed")
    else:
        loads = len(game_loads(run))
        processes.kill(frame, signal.SIGKILL)
        wait_until(lambda: len(game_loads(run)) > loads, 30, "the game in a new frame", processes)
        run.sees = "after the kill: " + run.describe_screen()
        run.shot = run.screenshot()
        run.notes.append("a new frame process played the game again after the kill")
        mx, my, mw, _ = main[2]
        click(mx + mw - 28 + 14, my + 15)  # the close button
        box = wait_until(lambda: next((w for w in run.windows(BOX_SIZE) if w[1] == pid), None), 15,
                         "the close box", processes)
        click(box[2][0] + BOX_OK[0], box[2][1] + BOX_OK[1])
        wait_until(lambda: pid not in run.programs(), 15, "the launcher to end", processes)
        run.notes.append("the main window still closed through its close button and OK")


def run_accounts(run, fault):
    """Two copies in their games with an account each; then the copy that holds the boss key is killed
    (`holder`), or the second copy is killed and a third start finds its slot's lock left behind (`lock`)."""
    processes = run.driver.processes
    first, first_main, _ = play(run, "player1")
    second, second_main, _ = play(run, "player2")
    mapped = lambda window: "IsViewable" in subprocess.run(["xwininfo", "-id", str(window[0])], capture_output=True,
                                                           text=True).stdout
    if fault == "holder":
        processes.kill(first, signal.SIGKILL)
        time.sleep(1.5)  # the other copy takes the keys within a second
        subprocess.run(["xdotool", "key", "F10"], check=True)
        wait_until(lambda: not mapped(second_main), 10, "F10 to hide the remaining copy", processes)
        subprocess.run(["xdotool", "key", "F10"], check=True)
        wait_until(lambda: mapped(second_main), 10, "F10 to show the remaining copy", processes)
        run.notes.append("after the key holder was killed, F10 hid and showed the remaining copy")
    else:
        processes.kill(second, signal.SIGKILL)
        wait_until(lambda: second not in run.programs() and len(run.programs()) == 2, 10,
                   "the second copy's frame to end by itself", processes)
        lock = run.data_folder / "slots" / "2.lock"
        run.notes.append(f"slots/2.lock {'left behind' if lock.exists() else 'gone'} after the kill")
        third = run.start()
        wait_until(lambda: any(w[1] == third for w in run.windows(POPUP_SIZE)), PAGE_WAIT, "the third login popup",
                   processes)
        wait_until(lambda: not run.form_shown(), 30, "the server list of the killed copy's account", processes)
        choose_server(run, third)
        account = game_loads(run)[-1].get("account")
        if account != "player2":
            raise Failed(f"the third start's game runs as {account}, not as the killed copy's player2")
        run.notes.append("a third start took the killed copy's slot and found its login (player2)")
    run.sees = run.describe_screen()
    run.shot = run.screenshot()
    # The slots are the accounts' own files, not strays.
    run.extra_names |= {str(p.relative_to(run.data_folder)) for p in (run.data_folder / "slots").rglob("*")}


def run_two(run):
    run.start(), run.start()
    processes = run.driver.processes
    wait_until(lambda: len([w for w in run.windows(POPUP_SIZE)]) >= 2 and run.form_shown(), PAGE_WAIT,
               "two login pages", processes)
    time.sleep(2)
    run.sees = run.describe_screen()
    run.shot = run.screenshot()
    run.quit_all_logins()


def run_swap(run):
    """The update while another writer puts an unsigned program at the download's path, again and again, once
    the download is complete."""
    cache = run.data / "cache"
    cache.mkdir(parents=True, exist_ok=True)
    source = cache / "swap-source"
    shutil.copyfile(run.driver.offers / "unsigned", source)
    target = cache / "vxdorntmp.exe"  # string 118 in the cache folder
    stop = threading.Event()
    swaps = [0]

    def downloads():
        messages, _ = log_lines(run.log)
        return sum(m.startswith("Finish download,file md5=") for m in messages)

    before = downloads()

    def downloaded():
        return downloads() > before

    def swap():
        # From the moment the download is complete: between its check and its start.
        while not stop.is_set() and not downloaded():
            time.sleep(0.001)
        while not stop.is_set():
            try:
                os.link(source, cache / "swap-next")
                if not target.exists() or not os.path.samefile(source, target):
                    swaps[0] += 1
                os.rename(cache / "swap-next", target)  # nothing happens when the target is this file already
                (cache / "swap-next").unlink(missing_ok=True)
            except OSError:
                pass
            time.sleep(0.001)

    racer = threading.Thread(target=swap, daemon=True)
    racer.start()
    try:
        run_update(run)
    finally:
        stop.set()
        racer.join()
    run.notes.append(f"the unsigned program was put at the download's path {swaps[0]} times")


def run_replace(run):
    """A launcher runs the installed copy; a second start of it gets an update and replaces the file."""
    run.driver.control(answer="0")
    running = run.start()
    run.wait_for_form()
    run.driver.control()
    updater = run.start()
    processes = run.driver.processes
    wait_until(lambda: updater not in run.programs() and any(p != running for p in run.programs()) and
               len(run.windows(POPUP_SIZE)) >= 2, PAGE_WAIT, "the updated launcher's login page", processes)
    wait_until(lambda: log_lines(run.log)[0] and log_lines(run.log)[0][-1] == SEPARATOR and
               any(m.startswith("Update success") for m in log_lines(run.log)[0]), PAGE_WAIT,
               "the replaced launcher's version check", processes)
    time.sleep(2)
    if running not in run.programs():
        raise Failed("the launcher that ran the old copy ended")
    run.notes.append("the launcher running the old copy went on")
    run.sees = run.describe_screen()
    run.shot = run.screenshot()
    run.quit_all_logins()


# Fault set-ups.
def version_service_down(run):
    text = run.driver.branding.read_text(encoding="utf-8")
    port = run.driver.closed_port.getsockname()[1]
    text = re.sub(r"^191\t.*$", f"191\thttp://127.0.0.1:{port}", text, flags=re.M)
    branding = run.folder / "branding.txt"
    branding.write_text(text, encoding="utf-8")
    run.env["DIDUDA_VX_BRANDING"] = str(branding)


def distribution_point_down(run):
    """Nothing answers at the proxy that leads to the revocation list's distribution point."""
    run.env["http_proxy"] = f"http://127.0.0.1:{run.driver.closed_port.getsockname()[1]}"


def set_settings(content):
    def prepare(run):
        run.settings.write_bytes(content(run.settings.read_bytes()))
    return prepare


def without_start(data):
    return data.replace(b"start=1001\r\n", b"")


def settings_missing(run):
    run.settings.unlink()


def settings_read_only(run):
    run.settings.write_bytes(without_start(run.settings.read_bytes()))
    run.mounts.read_only(run.settings)


def data_folder_read_only(run):
    run.mounts.read_only(run.data_folder)


def log_disk_full(run):
    """The res folder on a 64 KiB tmpfs, filled up so that the log's last page has room for less than a line:
    the next line is written in part (the program must cut it back) and the rest fail."""
    res = run.data_folder / "res"
    keep = run.folder / "res-before"
    shutil.copytree(res, keep)
    run.mounts.tmpfs(res, "64k")
    for item in keep.iterdir():
        shutil.copy2(item, res / item.name)
    log = res / "update.log"
    line = "2026-12-16 18:00:00 : \tUpdateModule\tfiller\r\n".encode("utf-16-le")
    with open(log, "ab") as f:
        while not 4096 - 40 - len(line) <= f.tell() % 4096 < 4096 - 40:
            f.write(line)
    run.log_size_before_fill = log.stat().st_size
    with open(res / "filler", "wb", buffering=0) as f:
        try:
            while True:
                f.write(b"\0" * 4096)
                f.flush()
        except OSError:
            pass
    # The filler is what the full disk holds; it is not the program's.
    run.extra_names = {"filler"}
    free = os.statvfs(res)
    run.notes.append(f"res on a 64 KiB tmpfs, {free.f_bavail * free.f_frsize} bytes free, "
                     f"{4096 - run.log_size_before_fill % 4096} bytes left in the log's last page")


def scenarios():
    request = "http://127.0.0.1:"
    check = [request, "Http QueryInfoStatusCode:200"]
    download = check + ["Server response check version msg:http", "ExcuUpdate,URL=", "Http QueryInfoStatusCode:200"]
    no_update = ["Finish Update.", SEPARATOR]
    complete = ["Content length:", "Finish download,file size=", "Finish download,file md5="]
    replaced = ["Finish download,current file md5=", "Update success.Current Version:1.0.2.0", SEPARATOR,
                request, "Http QueryInfoStatusCode:200", "Server response check version msg:0"] + no_update
    refused = ["Finish download,current file md5", "Update success"]
    s = [
        Scenario("version-down", "version service down (nothing listens)", prepare=version_service_down,
                 controls={"answer": "0"},
                 expect_log=[request, "Try Download File Exception", "", "Server response check version msg:"] +
                 no_update),
        Scenario("version-404", "version service answers 404", controls={"version_status": "404"},
                 expect_log=[request, "Http QueryInfoStatusCode:404", "Server response check version msg:"] +
                 no_update),
        Scenario("version-500", "version service answers 500", controls={"version_status": "500"},
                 expect_log=[request, "Http QueryInfoStatusCode:500", "Server response check version msg:"] +
                 no_update),
        Scenario("version-trickle", "version service sends its answer one byte every 2 s (15 s deadline for the check)",
                 controls={"trickle_ms": "2000"},
                 expect_log=[request, "Http QueryInfoStatusCode:200", "Try Download File Exception",
                             "Timeout was reached: the request took longer than 15 seconds",
                             "Server response check version msg:"] + no_update,
                 refuse_log=["ExcuUpdate"]),
        Scenario("download-no-length", "download without Content-Length", controls={"length": "none"},
                 expect_log=download + ["Content length:0", "ERROR!Before download dwFileSize == dwToatlSize,exit"],
                 refuse_log=["Finish download"]),
        Scenario("download-short", "download shorter than announced", controls={"length": "short"},
                 expect_log=download + ["Content length:"], refuse_log=["Finish download", "Try Download"]),
        Scenario("download-long", "download longer than announced", controls={"length": "long"},
                 expect_log=download + complete, refuse_log=refused,
                 expect_debug=["update: the download is not started"]),
        Scenario("download-stalled", "download stalls after 100 kB (ends by the least rate: 20 s below 16 KiB/s)",
                 controls={"stall_after": "100000"},
                 expect_log=download + ["Content length:", "Try Download File Exception",
                                        "The download is too slow: "],
                 refuse_log=["Finish download"]),
        Scenario("download-trickle", "download sends a byte every 25 s (never a 30 s stall; ends by the least rate)",
                 controls={"rate_bps": "0.04"},
                 expect_log=download + ["Content length:", "Try Download File Exception",
                                        "The download is too slow: "],
                 refuse_log=["Finish download"]),
        Scenario("download-slow", "download slow (1 ms per KiB)", controls={"slow_ms": "1"},
                 expect_log=download + complete + replaced, installed="next"),
        Scenario("offer-unsigned", "download unsigned", controls={"offer": "unsigned"},
                 expect_log=download + complete, refuse_log=refused,
                 expect_debug=["update: the download is not started"]),
        Scenario("offer-tampered", "download tampered (one byte)", controls={"offer": "tampered"},
                 expect_log=download + complete, refuse_log=refused,
                 expect_debug=["update: the download is not started"]),
        Scenario("offer-other", "download signed by another signer", controls={"offer": "other"},
                 expect_log=download + complete, refuse_log=refused,
                 expect_debug=["update: the download has another signer"]),
        Scenario("offer-expired", "download signed with an expired certificate", controls={"offer": "expired"},
                 expect_log=download + complete, refuse_log=refused,
                 expect_debug=["update: the download is not started"]),
        Scenario("offer-revoked", "download signed with a revoked certificate of the publisher, the list fetched "
                 "from its distribution point (the trusted store holds none)", controls={"offer": "revoked"},
                 expect_log=download + complete, refuse_log=refused,
                 expect_debug=["update: fetched the revocation list of http://crl.diduda-vx.test/pki/root.crl",
                               "update: the download is not started: the signer is not trusted: "
                               "certificate revoked"]),
        Scenario("offer-revoked-old-list", "download signed with a revoked certificate of the publisher, its "
                 "signature carrying the root's list from before the revocation, still current",
                 controls={"offer": "revoked-carrying-old-list"},
                 expect_log=download + complete, refuse_log=refused,
                 expect_debug=["update: fetched the revocation list of http://crl.diduda-vx.test/pki/root.crl",
                               "update: the download is not started: the signer is not trusted: "
                               "certificate revoked"]),
        Scenario("crl-unreachable", "a good download, the revocation list's distribution point unreachable",
                 prepare=distribution_point_down, expect_log=download + complete, refuse_log=refused,
                 expect_debug=["update: the download is not started: the signer is not trusted: no current "
                               "revocation list for CN=Diduda Vx throw-away signer: "
                               "http://crl.diduda-vx.test/pki/root.crl: Couldn't connect to server"]),
        Scenario("offer-notexe", "download a signed non-program", controls={"offer": "notexe"},
                 expect_log=download + complete, refuse_log=refused,
                 expect_debug=["update: the download cannot be started"]),
        Scenario("settings-missing", "settings file missing", kind="settings", controls={"answer": "0"},
                 prepare=settings_missing, expect_log=check + no_update, settings="present"),
        Scenario("settings-empty", "settings file empty", kind="settings", controls={"answer": "0"},
                 prepare=set_settings(lambda data: b""), expect_log=check + no_update),
        Scenario("settings-garbage", "settings file binary garbage", kind="settings", controls={"answer": "0"},
                 prepare=set_settings(lambda data: bytes((i * 151 + 7) % 256 for i in range(4096))),
                 expect_log=check + no_update),
        Scenario("settings-1mb", "settings file 1 MB long (a 1 MB value, no start key)", kind="settings",
                 controls={"answer": "0"},
                 prepare=set_settings(lambda data: without_start(data).replace(
                     b"[Info]\r\n", b"[Info]\r\nnote=" + b"x" * (1 << 20) + b"\r\n")),
                 expect_log=check + no_update),
        Scenario("settings-read-only", "settings file read-only (no start key, so the start writes it)",
                 kind="settings", controls={"answer": "0"}, prepare=settings_read_only, needs_mount=True,
                 expect_log=check + no_update),
        Scenario("data-read-only", "data folder read-only, an update offered", prepare=data_folder_read_only,
                 needs_mount=True),
        Scenario("log-disk-full", "disk full for the log, an update offered", prepare=log_disk_full,
                 needs_mount=True, installed="next"),
        Scenario("main-killed", "main window killed during the game", kind="game-main", controls={"answer": "0"},
                 expect_log=check + no_update),
        Scenario("frame-killed", "game frame process killed", kind="game-frame", controls={"answer": "0"},
                 expect_log=check + no_update),
        Scenario("holder-killed", "two accounts, the copy holding the boss key killed", kind="accounts-holder",
                 controls={"answer": "0"}),
        Scenario("slot-lock-left", "two accounts, the second copy killed, a third start", kind="accounts-lock",
                 controls={"answer": "0"}),
        Scenario("two-launchers", "two launchers started at once, an update offered", kind="two",
                 installed="next"),
        Scenario("offer-swapped", "an unsigned program put at the download's path over and over after the download",
                 kind="swap", installed="next"),
        Scenario("replace-while-running", "update replaces the installed copy while it runs", kind="replace",
                 installed="next", expect_log=check + no_update + download + complete + replaced),
    ]
    return s


def follows(messages, expected):
    """Whether the messages hold the expected prefixes in this order; gives the first one missing."""
    at = 0
    for prefix in expected:
        while at < len(messages) and not messages[at].startswith(prefix):
            at += 1
        if at == len(messages):
            return prefix
        at += 1
    return None


def run_scenario(driver, scenario):
    run = Run(driver, scenario)
    run.shot, run.extra_names = "", set()
    (run.home / "runtime").mkdir(mode=0o700, exist_ok=True)
    if scenario.needs_mount and not driver.mountable:
        return None, "skipped: mount does not work here"
    driver.control(**scenario.controls)
    ended_before = set(driver.processes.ended)
    error = None
    program_before = settings_before = None
    log_before, names_before = [], set()
    try:
        # The state that the program meets, fault included, is what its files are compared with.
        if scenario.prepare:
            scenario.prepare(run)
        program_before = read_bytes(run.installed)
        settings_before = read_bytes(run.settings)
        log_before, _ = log_lines(run.log)
        names_before = listing(run.data_folder)
        if scenario.kind in ("update", "settings"):
            run_update(run)
        elif scenario.kind == "game-main":
            run_game(run, "main")
        elif scenario.kind == "game-frame":
            run_game(run, "frame")
        elif scenario.kind == "two":
            run_two(run)
        elif scenario.kind == "accounts-holder":
            run_accounts(run, "holder")
        elif scenario.kind == "accounts-lock":
            run_accounts(run, "lock")
        elif scenario.kind == "replace":
            run_replace(run)
        elif scenario.kind == "swap":
            run_swap(run)
    except Failed as failure:
        error = str(failure)
    except Exception:  # noqa: BLE001 - a broken step is reported as the scenario's failure
        error = traceback.format_exc(limit=3)
    if error:
        run.problems.append(error)
        if not run.shot:
            run.sees = run.describe_screen()
            run.shot = run.screenshot("-failed")
    try:
        run.end_everything()
        # The log and files, read before the mounts go (the full disk's log lives on its tmpfs).
        messages, log_problem = log_lines(run.log)
        settings_after = read_bytes(run.settings)
        program_after = read_bytes(run.installed)
        names_after = listing(run.data_folder)
    finally:
        run.mounts.release()
    return check(run, scenario, ended_before, program_before, program_after, settings_before, settings_after,
                 log_before, messages, log_problem, names_before, names_after), None


def check(run, scenario, ended_before, program_before, program_after, settings_before, settings_after, log_before,
          messages, log_problem, names_before, names_after):
    driver = run.driver
    # Crashes: every program process that ended, with its status; the launchers closed by the player end with 0.
    crashed, statuses = [], []
    for pid, (exe, arguments, status) in driver.processes.ended.items():
        if pid in ended_before or not exe.startswith(str(run.home) + "/"):
            continue
        statuses.append(f"{pid} {' '.join(arguments)[-70:]}: {describe_status(status)}"
                        + (" (ended by the driver)" if pid in driver.processes.signalled else ""))
        if pid in driver.processes.signalled:
            continue
        if os.WIFSIGNALED(status) or os.WEXITSTATUS(status) != 0:
            crashed.append(f"{' '.join(arguments)[:60]}: {describe_status(status)}")
    output = run.output.read_text(encoding="utf-8", errors="replace") if run.output.exists() else ""
    alarms = sorted({alarm for alarm in ALARMS if alarm in output})
    cores = [p.name for p in run.folder.iterdir() if p.name.startswith("core")]
    crashed += alarms + cores
    # Files.
    problems = []
    expected_program = {"same": [program_before], "next": [read_bytes(driver.offers / "good")],
                        "either": [program_before, read_bytes(driver.offers / "good")]}[scenario.installed]
    if program_after not in expected_program:
        problems.append("installed program " + ("missing" if program_after is None else
                                                f"not the expected file ({len(program_after)} bytes)"))
    if scenario.settings == "present":
        if not settings_after or b"start=1001" not in settings_after:
            problems.append("settings file not restored")
    elif not settings_kept(settings_before, settings_after):
        problems.append("settings file changed: " + ("missing" if settings_after is None else
                                                     f"{len(settings_before)} → {len(settings_after)} bytes"))
    if log_problem:
        problems.append("update log: " + log_problem)
    if messages[:len(log_before)] != log_before:
        problems.append("update log: earlier lines changed")
    new_messages = messages[len(log_before):]
    # What the program may add: the revocation lists a check fetched (crl/, one file per distribution point),
    # and the login slot of a second launcher that ran at the same time (slots/N, its lock).
    expected = {name for name in names_after
                if re.fullmatch(r"crl(/[0-9a-f]{32}\.crl)?|slots/\d+(\.lock)?", name)}
    stray = sorted(names_after - names_before - {"res/update.log", "res/systemset.ini"} - expected -
                   run.extra_names)
    if stray:
        problems.append("stray files: " + ", ".join(stray))
    # What the log and the debug channel say.
    debug = [line for line in output.splitlines() if line.startswith("update:") or "WARNING" in line
             or any(alarm in line for alarm in ALARMS)]
    expectations = []
    missing = follows(new_messages, scenario.expect_log)
    if missing is not None:
        expectations.append(f"log lacks {missing!r}")
    for prefix in scenario.refuse_log:
        if any(m.startswith(prefix) for m in new_messages):
            expectations.append(f"log has {prefix!r}")
    for text in scenario.expect_debug:
        if not any(text in line for line in debug):
            expectations.append(f"debug lacks {text!r}")
    passed = not (crashed or problems or expectations or run.problems)
    return {
        "scenario": scenario.title, "name": scenario.name, "sees": run.sees, "shot": run.shot,
        "log": new_messages, "debug": debug, "crashed": crashed, "problems": problems,
        "expectations": expectations + run.problems, "notes": run.notes, "passed": passed, "statuses": statuses,
    }


def cell(text):
    return text.replace("|", "\\|").replace("\n", " ").replace("\t", " ")


def short_log(messages):
    shown = []
    for m in messages:
        if m.startswith("http"):
            m = "‹request›"
        elif m.startswith("ExcuUpdate,URL="):
            m = "ExcuUpdate,URL=‹download›"
        elif m.startswith("Server response check version msg:http"):
            m = "…msg:‹address›"
        elif m.startswith("Finish download,") and "md5=" in m:
            m = m.split("md5=")[0] + "md5=…"
        shown.append(m)
    return "; ".join(shown) or "(nothing)"


def write_report(driver, results, out):
    lines = ["# Fault matrix", "",
             f"Program: `{driver.program}`. Disk-full stand-in: "
             + ("a 64 KiB tmpfs mounted on the data folder's `res` folder and filled up; read-only: a read-only "
                "bind mount (the driver runs as root, to whom permission bits are no obstacle)."
                if driver.mountable else "none (mount does not work here; those scenarios are skipped)."), "",
             "| scenario | player sees | log (new lines) / debug | crashed? | files intact? | verdict |",
             "|---|---|---|---|---|---|"]
    for r in results:
        if "skipped" in r:
            lines.append(f"| {cell(r['scenario'])} | | | | | skipped: {cell(r['skipped'])} |")
            continue
        sees = f"{r['sees']} ([{r['shot']}]({r['shot']}))" if r["shot"] else r["sees"]
        log = short_log(r["log"])
        debug = [d for d in r["debug"] if d.startswith("update:")]
        if debug:
            log += " · debug: " + "; ".join(debug)
        crashed = "no" if not r["crashed"] else "**yes**: " + "; ".join(r["crashed"])
        files = "yes" if not r["problems"] else "**no**: " + "; ".join(r["problems"])
        verdict = "pass" if r["passed"] else "**FAIL**: " + "; ".join(r["expectations"] + r["crashed"] + r["problems"])
        if r["notes"]:
            sees += " — " + "; ".join(r["notes"])
        lines.append("| " + " | ".join(cell(c) for c in (r["scenario"], sees, log, crashed, files, verdict)) + " |")
    lines += ["", "Details per scenario (full log lines and debug lines) are in `details.md`."]
    (out / "report.md").write_text("\n".join(lines) + "\n", encoding="utf-8")
    details = ["# Fault matrix details", ""]
    for r in results:
        details += [f"## {r['scenario']}", ""]
        if "skipped" in r:
            details += [r["skipped"], ""]
            continue
        details += ["Processes:", "```"] + r["statuses"] + ["```", "Log:", "```"] + r["log"] + ["```", "Debug channel (update lines, warnings):", "```"] + \
            r["debug"][:40] + ["```", ""]
    (out / "details.md").write_text("\n".join(details) + "\n", encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--out", default=str(ROOT / "build" / "faults"))
    parser.add_argument("--keep", action="store_true", help="keep the scenarios' homes")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("only", nargs="*")
    args = parser.parse_args()
    chosen = [s for s in scenarios() if not args.only or s.name in args.only]
    if args.list:
        print("\n".join(f"{s.name}\t{s.title}" for s in scenarios()))
        return 0
    driver = Driver(args)
    results = []
    try:
        driver.prepare_template()
        for scenario in chosen:
            started = time.monotonic()
            result, skipped = run_scenario(driver, scenario)
            if skipped:
                results.append({"scenario": scenario.title, "name": scenario.name, "skipped": skipped})
                print(f"{scenario.name}: {skipped}", flush=True)
                continue
            results.append(result)
            verdict = "pass" if result["passed"] else "FAIL " + "; ".join(
                result["expectations"] + result["crashed"] + result["problems"])
            print(f"{scenario.name}: {verdict} ({time.monotonic() - started:.0f} s)", flush=True)
    finally:
        write_report(driver, results, driver.out)
        driver.close()
    print(f"report: {driver.out / 'report.md'}")
    return 0 if results and all(r.get("passed", True) for r in results) else 1


if __name__ == "__main__":
    sys.exit(main())
