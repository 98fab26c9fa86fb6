"""The real program on a fresh account. The first start of a downloaded copy leaves the footprint (data
folder, default data, desktop and menu entries, the installed copy, the uninstall records); later starts go
through the entries as a desktop runs them; the uninstall asks in the skinned box and, after OK, two
processes take the footprint away."""
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import unittest
import urllib.parse

from xdriver import Program, click, geometry, key, visible_windows, wait_for, window_class

PROGRAM = os.environ["VX_PROGRAM"]
NEXT_PROGRAM = os.environ["VX_NEXT_PROGRAM"]
STRINGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "res", "strings.txt")

# The name the player downloaded the program under; the installed copy and the profile keep it.
DOWNLOAD_NAME = "霜鼎 客户端"
LOGIN_TITLE = "《霜鼎》加强版登录器"
PRODUCT = "《霜鼎》加强版"
KEY = "汐岚网《霜鼎》加强版"
# The skinned box: 258 × 112, OK and Cancel 82 × 34 at (45, 67) and (137, 67).
OK_BUTTON = (45 + 41, 67 + 17)
CANCEL_BUTTON = (137 + 41, 67 + 17)


def read(path, mode="r"):
    """Text files as UTF-8 with their line ends as they are."""
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8", "newline": ""})) as f:
        return f.read()


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def place_program(source, target):
    """Puts a program file in place by renaming, so a copy of it that is running keeps its file."""
    shutil.copy2(source, target + ".part")
    os.replace(target + ".part", target)


def ini_value(path, section, key):
    current = None
    for line in read(path).splitlines():
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1]
        elif current == section and line.partition("=")[0] == key:
            return line.partition("=")[2]
    return None


def programs():
    """The live processes and the files they run (also after the file was deleted)."""
    result = {}
    for entry in os.listdir("/proc"):
        try:
            result[int(entry)] = os.readlink(f"/proc/{entry}/exe").removesuffix(" (deleted)")
        except (ValueError, OSError):  # not a process, gone, or a zombie
            pass
    return result


def processes_of(program):
    return [pid for pid, exe in programs().items() if exe == program]


def processes_below(folder):
    return [pid for pid, exe in programs().items() if exe.startswith(folder + "/")]


def cmdline(pid):
    # Right after the exec the argument area can read empty for a moment on a busy machine.
    def arguments():
        try:
            return read(f"/proc/{pid}/cmdline", "rb").decode().split("\0")[:-1]
        except FileNotFoundError:
            return ["<ended>"]
    return wait_for(arguments, timeout=5, what=f"the arguments of process {pid}")


def window_name(window):
    result = subprocess.run(["xdotool", "getwindowname", str(window)], capture_output=True, text=True)
    return result.stdout.rstrip("\n") if result.returncode == 0 else None


def login_window(pid):
    """The login window."""
    def find():
        return next((w for w in visible_windows(pid) if window_name(w) == LOGIN_TITLE), None)
    return wait_for(find, timeout=30, what="the login window")


# The debug line of the first-start routine, which runs on a worker beside the login page.
FIRST_START_DONE = "first start: done"


def first_start_done(program):
    """Waits for the first-start routine of a Program (started with capture_stderr) to end."""
    while FIRST_START_DONE not in program.error_line(timeout=30):
        pass


def snapshot(folder, skip):
    """Every path below `folder` with its type, size, permissions and time, leaving out the folders `skip`."""
    result = {}
    for top, folders, files in os.walk(folder):
        folders[:] = [f for f in folders if os.path.join(top, f) not in skip]
        for name in folders + files:
            status = os.lstat(os.path.join(top, name))
            result[os.path.relpath(os.path.join(top, name), folder)] = (status.st_mode, status.st_size,
                                                                          status.st_mtime_ns)
    return result


class InstallTest(unittest.TestCase):
    def setUp(self):
        # A blank, a Chinese character and a "$" in every path: the entries must quote them for the desktop.
        self.home = tempfile.mkdtemp(prefix="vx 家 $install-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        self.addCleanup(self.end_programs)
        home = self.home
        data = os.path.join(home, "data")
        self.data_folder = os.path.join(data, "kelvogo", "dorn")
        self.installed = os.path.join(self.data_folder, DOWNLOAD_NAME)
        self.settings = os.path.join(self.data_folder, "res", "systemset.ini")
        self.desktop = os.path.join(home, "桌面")
        self.desktop_entry = os.path.join(self.desktop, "kelvogo" + PRODUCT + ".desktop")
        self.maker_menu = os.path.join(data, "applications", "kelvo")
        self.launcher_entry = os.path.join(self.maker_menu, PRODUCT, PRODUCT + ".desktop")
        self.uninstall_entry = os.path.join(self.maker_menu, PRODUCT, "卸载-" + PRODUCT + ".desktop")
        self.machine_record = os.path.join(home, "machine", "uninstall", KEY + ".ini")
        self.profile = os.path.join(home, "config", "荧石纪", DOWNLOAD_NAME + ".conf")
        self.uninstall_copy = os.path.join(data, "cache", "vxtstmpu.exe")
        self.trash = os.path.join(data, "Trash")
        self.download = os.path.join(home, "下载", DOWNLOAD_NAME)
        # The user folders of a Chinese desktop, as xdg-user-dirs names them.
        os.makedirs(os.path.join(home, "config"))
        write(os.path.join(home, "config", "user-dirs.dirs"),
              '# This file is written by xdg-user-dirs-update\nXDG_DESKTOP_DIR="$HOME/桌面"\n'
              'XDG_DOWNLOAD_DIR="$HOME/下载"\n')
        os.makedirs(self.desktop)
        os.makedirs(os.path.dirname(self.download))
        place_program(PROGRAM, self.download)
        self.env = dict(os.environ, HOME=home, XDG_DATA_HOME=data, XDG_CACHE_HOME=os.path.join(home, "cache"),
                        XDG_CONFIG_HOME=os.path.join(home, "config"),
                        DIDUDA_VX_UNINSTALL_DIR=os.path.join(home, "machine", "uninstall"),
                        DIDUDA_VX_BRANDING=self.branding_without_platform(), DIDUDA_VX_DEBUG="1")
        # What launched programs print, outside the home, whose contents some tests compare.
        self.outputs, self.output_folder = {}, tempfile.mkdtemp(prefix="vx-install-output-")
        self.addCleanup(shutil.rmtree, self.output_folder, ignore_errors=True)

    def branding_without_platform(self):
        """The built-in branding with the platform's addresses on a port that refuses connections, so no
        platform running on this machine answers the version check or the login page."""
        closed = socket.socket()
        closed.bind(("127.0.0.1", 0))
        self.addCleanup(closed.close)
        path = os.path.join(self.home, "branding.txt")
        write(path, read(STRINGS).replace("127.0.0.1:47810", f"127.0.0.1:{closed.getsockname()[1]}"))
        return path

    def end_programs(self):
        for pid in processes_below(self.home):
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        wait_for(lambda: not processes_below(self.home), what="the test's programs to end")

    def first_start(self):
        """Starts the downloaded copy by hand (no argument), waits for the login window and the first-start
        routine, and closes it."""
        with Program(self.download, env=self.env, capture_stderr=True) as launcher:
            login_window(launcher.process.pid)
            first_start_done(launcher)

    def started(self, pid):
        """Waits for the login window of a program started by launch() and for its first-start routine; gives
        the window."""
        window = login_window(pid)
        wait_for(lambda: FIRST_START_DONE in read(self.outputs[pid], "rb").decode(errors="replace"), timeout=30,
                 what="the first start of process %d" % pid)
        return window

    def launch(self, entry):
        """Starts a desktop entry as the desktop does; gives the pid of the installed copy it started."""
        before = set(processes_of(self.installed))
        # The started program inherits the output streams, so they go to a file rather than a pipe that
        # would stay open as long as the program runs.
        path = os.path.join(self.output_folder, "launch-%d.log" % len(self.outputs))
        with open(path, "wb") as output:
            launched = subprocess.run(["gio", "launch", entry], env=self.env, stdout=output, stderr=output)
        self.assertEqual(launched.returncode, 0, read(path, "rb").decode(errors="replace"))
        pids = wait_for(lambda: set(processes_of(self.installed)) - before, what="the program from " + entry)
        self.assertEqual(len(pids), 1)
        pid = pids.pop()
        self.outputs[pid] = path
        return pid

    def end(self, pid):
        os.kill(pid, signal.SIGTERM)
        wait_for(lambda: pid not in processes_of(self.installed), what="the program to end")

    def test_first_start_of_a_downloaded_copy_installs_it(self):
        with Program(self.download, env=self.env, capture_stderr=True) as launcher:
            login_window(launcher.process.pid)
            first_start_done(launcher)
            classes = {window_class(w) for w in visible_windows(launcher.process.pid)}
        # Whatever the program file is called, its windows carry the class that its launcher entries name.
        self.assertEqual(classes, {("diduda-vx", ini_value(self.launcher_entry, "Desktop Entry", "StartupWMClass"))})
        self.assertEqual(read(self.installed, "rb"), read(PROGRAM, "rb"))
        self.assertEqual(os.stat(self.installed).st_mode & 0o777, 0o755)
        self.assertEqual(ini_value(self.settings, "Setting", "start"), "1001")
        self.assertEqual(ini_value(self.settings, "Start", "firststart"), "0")
        self.assertEqual(read(os.path.join(self.data_folder, "res", "uninstall.ico"), "rb")[:4], b"\0\0\1\0")
        for entry, name in ((self.desktop_entry, "kelvogo" + PRODUCT), (self.launcher_entry, PRODUCT),
                            (self.uninstall_entry, "卸载-" + PRODUCT)):
            with self.subTest(entry=entry):
                validation = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
                self.assertEqual((validation.returncode, validation.stdout + validation.stderr), (0, ""))
                self.assertEqual(os.stat(entry).st_mode & 0o111, 0o111)
                self.assertEqual(ini_value(entry, "Desktop Entry", "Name"), name)
        for record in (self.machine_record, self.profile):
            with self.subTest(record=record):
                self.assertEqual(ini_value(record, KEY, "Path"), self.installed)
                self.assertEqual(ini_value(record, KEY, "UninstallString"), f'"{self.installed}" -u')

    def test_later_starts_from_the_entries_restore_missing_entries_and_keep_the_rest(self):
        self.first_start()
        program = os.stat(self.installed)
        settings = read(self.settings, "rb")
        entries = {p: read(p) for p in (self.desktop_entry, self.launcher_entry, self.uninstall_entry)}
        # The player renames the desktop entry, spoils one menu entry and deletes the other; the renamed
        # entry still starts the installed copy, which writes the menu entries again and a desktop entry
        # under its own name.
        renamed = os.path.join(self.desktop, "霜鼎.desktop")
        os.rename(self.desktop_entry, renamed)
        write(self.launcher_entry, "[Desktop Entry]\nType=Application\nName=spoilt\nExec=false\n")
        os.remove(self.uninstall_entry)
        pid = self.launch(renamed)
        self.assertEqual(cmdline(pid), [self.installed, "1"])
        self.started(pid)
        self.end(pid)
        self.assertEqual({path: read(path) for path in entries}, entries)
        self.assertEqual(read(renamed), entries[self.desktop_entry])
        # The installed copy is as new as itself: not copied again; the default data is not unpacked again.
        self.assertEqual((os.stat(self.installed).st_ino, os.stat(self.installed).st_mtime_ns),
                         (program.st_ino, program.st_mtime_ns))
        self.assertEqual(read(self.settings, "rb"), settings)

        # A desktop entry that the player changed under its own name stays as it is.
        mine = entries[self.desktop_entry].replace("Name=kelvogo" + PRODUCT, "Name=霜鼎")
        write(self.desktop_entry, mine)
        pid = self.launch(self.launcher_entry)
        self.started(pid)
        self.end(pid)
        self.assertEqual(read(self.desktop_entry), mine)

    def test_the_desktop_starts_the_installed_copy_with_the_session_while_the_settings_say_so(self):
        autostart = os.path.join(self.env["XDG_CONFIG_HOME"], "autostart", PRODUCT + ".desktop")
        self.first_start()
        self.assertFalse(os.path.exists(autostart), "an autostart entry by default")
        for value, written in (("1", True), ("0", False), ("yes", False), ("1", True)):
            with self.subTest(autostart=value):
                before = "autostart=" + ini_value(self.settings, "Setting", "autostart")
                write(self.settings, read(self.settings).replace(before, "autostart=" + value))
                self.assertEqual(ini_value(self.settings, "Setting", "autostart"), value)
                self.end(self.started_by_hand())
                self.assertEqual(os.path.exists(autostart), written)
                if written:
                    # The menu's launcher, in the autostart folder: a valid entry that starts the installed copy.
                    validation = subprocess.run(["desktop-file-validate", autostart], capture_output=True, text=True)
                    self.assertEqual((validation.returncode, validation.stdout + validation.stderr), (0, ""))
                    self.assertEqual(read(autostart), read(self.launcher_entry))
        pid = self.launch(autostart)
        self.assertEqual(cmdline(pid), [self.installed, "1"])
        self.started(pid)
        self.end(pid)

    def started_by_hand(self):
        """Starts the installed copy from its menu entry and waits for its first-start routine; gives its pid."""
        pid = self.launch(self.launcher_entry)
        self.started(pid)
        return pid

    def test_a_newer_copy_replaces_the_installed_one_while_it_runs_and_an_older_one_does_not(self):
        self.first_start()
        running = self.launch(self.launcher_entry)
        window = self.started(running)
        place_program(NEXT_PROGRAM, self.download)
        self.first_start()
        self.assertEqual(read(self.installed, "rb"), read(NEXT_PROGRAM, "rb"))
        self.assertEqual(os.stat(self.installed).st_mode & 0o777, 0o755)
        self.assertIn(window, visible_windows(running), "the launcher that ran the old copy goes on")
        self.end(running)

        place_program(PROGRAM, self.download)
        self.first_start()
        self.assertEqual(read(self.installed, "rb"), read(NEXT_PROGRAM, "rb"))

    def confirmation_box(self):
        """Starts the uninstall entry and gives the first stage's pid and the position of its box."""
        pid = self.launch(self.uninstall_entry)
        self.assertEqual(cmdline(pid), [self.installed, "-u"])
        box = wait_for(lambda: visible_windows(pid), what="the confirmation box")
        self.assertEqual(len(box), 1)
        x, y, width, height = geometry(box[0])
        self.assertEqual((width, height), (258, 112))
        return pid, (x, y)

    def test_no_in_the_confirmation_removes_nothing(self):
        self.first_start()
        skip = {os.path.join(self.home, "cache"), os.path.join(self.data_folder, "webcache"),
                os.path.join(self.data_folder, "webdata")}
        before = snapshot(self.home, skip)
        # The Cancel button, and the window manager's close (Alt+F4) on the caption-less box.
        for answer in ("Cancel", "alt+F4"):
            with self.subTest(answer=answer):
                pid, (x, y) = self.confirmation_box()
                if answer == "Cancel":
                    click(x + CANCEL_BUTTON[0], y + CANCEL_BUTTON[1])
                else:
                    key(answer)
                wait_for(lambda: pid not in processes_of(self.installed), what="the confirmation to end")
                after = snapshot(self.home, skip)
                changed = sorted(p for p in before.keys() | after.keys() if before.get(p) != after.get(p))
                self.assertEqual(changed, [])

    def test_ok_in_the_confirmation_removes_the_footprint_in_two_stages(self):
        self.first_start()
        write(os.path.join(self.data_folder, "res", "update.log"), "a log line\n")
        pid, (x, y) = self.confirmation_box()
        click(x + OK_BUTTON[0], y + OK_BUTTON[1])
        # The first stage ends once the second, a copy in the cache folder, runs; then the second ends.
        wait_for(lambda: pid not in processes_of(self.installed), what="the first stage to end")
        wait_for(lambda: not processes_of(self.uninstall_copy), what="the second stage to end")

        self.assertEqual(read(self.uninstall_copy, "rb"), read(PROGRAM, "rb"))
        self.assertFalse(os.path.exists(self.installed))
        self.assertFalse(os.path.exists(self.machine_record))
        self.assertFalse(os.path.exists(self.maker_menu))
        # Entries, the res folder and the login slots can be restored from the trash; the program file is gone
        # for good.
        files = os.path.join(self.trash, "files")
        trashed = {name: urllib.parse.unquote(ini_value(os.path.join(self.trash, "info", name + ".trashinfo"),
                                                        "Trash Info", "Path"))
                   for name in os.listdir(files)}
        self.assertEqual(trashed, {
            os.path.basename(self.desktop_entry): self.desktop_entry,
            PRODUCT + ".desktop": self.launcher_entry,
            "卸载-" + PRODUCT + ".desktop": self.uninstall_entry,
            "res": os.path.join(self.data_folder, "res"),
            "slots": os.path.join(self.data_folder, "slots"),  # the login slots' locks (and further copies' data)
            PRODUCT: os.path.join(self.maker_menu, PRODUCT),
            "kelvo": self.maker_menu,
        })
        self.assertEqual(read(os.path.join(files, "res", "update.log")), "a log line\n")
        self.assertEqual(ini_value(os.path.join(files, "res", "systemset.ini"), "Setting", "start"), "1001")
        # What stays: the data folder, the per-user record, the applications folder.
        self.assertTrue(os.path.isdir(self.data_folder))
        self.assertEqual(ini_value(self.profile, KEY, "Path"), self.installed)
        self.assertEqual(os.listdir(os.path.dirname(self.maker_menu)), [])

    def mount_without_trash(self, folder):
        """A small tmpfs on the folder: the trash refuses everything on such a file system."""
        os.makedirs(folder, exist_ok=True)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64m", "tmpfs", folder], capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("mount does not work here: " + mounted.stderr.decode(errors="replace"))
        self.addCleanup(subprocess.run, ["umount", "-l", folder], check=False)

    def test_ok_where_no_trash_takes_the_footprint_deletes_it_for_good(self):
        for folder in (self.desktop, os.path.join(self.home, "data", "applications"),
                       os.path.join(self.home, "data", "kelvogo")):
            self.mount_without_trash(folder)
        self.first_start()
        pid, (x, y) = self.confirmation_box()
        click(x + OK_BUTTON[0], y + OK_BUTTON[1])
        wait_for(lambda: pid not in processes_of(self.installed), what="the first stage to end")
        wait_for(lambda: not processes_of(self.uninstall_copy), what="the second stage to end")
        for gone in (self.desktop_entry, self.launcher_entry, self.uninstall_entry, self.installed,
                     os.path.join(self.data_folder, "res"), self.maker_menu):
            with self.subTest(path=gone):
                self.assertFalse(os.path.lexists(gone))
        self.assertFalse(os.path.exists(os.path.join(self.trash, "files")) and os.listdir(os.path.join(self.trash, "files")))


if __name__ == "__main__":
    unittest.main()
