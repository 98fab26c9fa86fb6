"""The settings window from the tray: hotkeys changed by pressing them (and refused with the reason when
taken), the sound, the zoom and starting with the desktop, all applied at once by OK and none by Cancel."""
import os
import subprocess
import tempfile
from pathlib import Path

import test_player_keys as keys
from game_road import active_window
from xdriver import Program, click, geometry, key, wait_for

GALLERY = os.environ["VX_GALLERY"]
SIZE = (380, 470)
# Places in the window: the four hotkey fields, the switches, the zoom's buttons, OK and Cancel.
FIELDS = {"screentoggle": (245, 77), "fullscreen": (245, 111), "screenshots": (245, 145), "mute": (245, 179)}
SOUND_OFF, AUTOSTART, ZOOM_IN = (40, 241), (40, 305), (253, 273)
OK, CANCEL = (139, 435), (241, 435)


class SettingsWindowTest(keys.PlayerSettingsCase):
    def open_settings(self, item):
        item.click(dict((text, item_id) for item_id, text in item.menu()[1])["设置"])
        window = wait_for(lambda: next(iter(self.sized_windows(SIZE)), None), timeout=10, what="the settings window")
        self.assert_box_owned_by(window, self.main)
        self.origin = geometry(window)[:2]
        return window

    def click_at(self, place):
        click(self.origin[0] + place[0], self.origin[1] + place[1])

    def listen(self, name):
        self.click_at(FIELDS[name])
        self.assertEqual(self.lines("settings: waiting", 1), [f"settings: waiting for a key for {name}"])

    def hold_key_elsewhere(self, combination):
        """Another program that holds `combination` as its hotkey, and its lines."""
        home = tempfile.mkdtemp(prefix="vx-other-", dir=self.home)
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"))
        env.pop("DIDUDA_VX_BRANDING", None)
        path = subprocess.run([GALLERY, "settings-path"], env=env, check=True, capture_output=True,
                              text=True).stdout.strip()
        os.makedirs(os.path.dirname(path))
        Path(path).write_bytes(f"[Setting]\r\nscreentoggle={combination}\r\nfullscreen=\r\n".encode())
        other = Program(GALLERY, "hotkeys", env=env, capture_stderr=True)
        self.addCleanup(other.close)
        self.assertEqual([other.line(), other.line()], [f"registered 2 {combination}", "ready"])
        return other

    def test_ok_applies_every_change_at_once_and_cancel_none(self):
        other = self.hold_key_elsewhere("Ctrl+Alt+K")
        bus = self.status_notifier_bus()
        self.start_and_play()
        item = bus.one_item()
        shipped = Path(self.settings).read_bytes()

        window = self.open_settings(item)
        wait_for(lambda: active_window() == window, what="the settings window with the focus")
        subprocess.run(["import", "-window", "root", os.path.join(tempfile.gettempdir(), "vx-settings.png")])
        # The boss key moves to F9; F10, this copy's own, reaches the window as a key, not as the boss key.
        self.listen("screentoggle")
        key("F10")
        self.assertEqual(self.lines("settings: screentoggle", 1), ["settings: screentoggle is F10"])
        self.listen("screentoggle")
        key("F9")
        self.assertEqual(self.lines("settings: screentoggle", 1), ["settings: screentoggle is F9"])
        # Refused, each with its reason, while the field goes on waiting: a key of the form, a key that types,
        # a key another program holds (which that program never hears); Escape gives up.
        self.listen("fullscreen")
        key("F9", "a", "ctrl+alt+k", "Escape")
        self.assertEqual(self.lines("settings: fullscreen refused", 3), [
            "settings: fullscreen refused: F9已用于“老板键”",
            "settings: fullscreen refused: 字母、数字、符号和空格须与 Ctrl 或 Alt 同按，否则会挡住打字",
            "settings: fullscreen refused: Ctrl+Alt+K已被桌面或其他程序占用"])
        self.listen("mute")
        key("ctrl+alt+n")
        self.assertEqual(self.lines("settings: mute", 1), ["settings: mute is Ctrl+Alt+N"])
        self.click_at(SOUND_OFF)
        self.click_at(ZOOM_IN)
        self.click_at(ZOOM_IN)
        self.click_at(AUTOSTART)
        self.click_at(OK)

        self.assertEqual(self.lines("settings: saved", 1),
                         ["settings: saved screentoggle=F9 mute=Ctrl+Alt+N soundoff=1 zoom=125 autostart=1"])
        self.assertEqual(self.lines("game page: ", 1), ["game page: muted (player 1, hidden 0)"])
        self.assertEqual(self.lines("zoom: ", 2), ["zoom: 100%", "zoom: 125%"])  # as the frame started, as chosen
        self.assertEqual([self.setting(name) for name in ("screentoggle", "fullscreen", "mute", "soundoff", "zoom")],
                         ["F9", "F11", "Ctrl+Alt+N", "1", "125"])
        autostart = Path(self.env["XDG_CONFIG_HOME"], "autostart", "《霜鼎》加强版.desktop")
        validation = subprocess.run(["desktop-file-validate", autostart], capture_output=True, text=True)
        self.assertEqual((validation.returncode, validation.stdout + validation.stderr), (0, ""))
        wait_for(lambda: [label for _, label in item.menu()[1]][0] == "隐藏/显示(F9)", what="the menu naming F9")
        # The new keys at once, the old ones no more: F10 leaves the window on screen, F9 hides it.
        key("F10", "F9")
        self.assertEqual(self.lines("game page: ", 1), ["game page: muted (player 1, hidden 1)"])
        key("F9")
        self.assertEqual(self.lines("game page: ", 1), ["game page: muted (player 1, hidden 0)"])
        key("ctrl+alt+n")
        self.assertEqual(self.lines("game page: ", 1), ["game page: sound on (player 0, hidden 0)"])
        self.assertEqual(other.rest(), [])

        # Cancel changes nothing, in the file or in the game.
        changed = Path(self.settings).read_bytes()
        self.assertNotEqual(changed, shipped)
        self.open_settings(item)
        self.click_at(SOUND_OFF)
        self.click_at(ZOOM_IN)
        self.click_at(CANCEL)
        wait_for(lambda: not self.sized_windows(SIZE), what="the settings window gone")
        key("ctrl+alt+n")
        self.assertEqual(self.lines("game page: ", 1), ["game page: muted (player 1, hidden 0)"])
        self.assertEqual([line for line in self.seen if line.startswith("settings: saved")], [])
        self.assertEqual(Path(self.settings).read_bytes().replace(b"soundoff=1", b"soundoff=0"), changed)
