"""What players of web-game clients expect of the game window: the player's mute (tray, key, settings file)
beside the boss key's, screenshots of exactly the page's pixels, and the page's zoom kept for the next start."""
import os
import struct
import time
import zlib
from pathlib import Path

from game_road import GameRoadCase, screen_size
from xdriver import click, geometry, key, wait_for

SHIPPED_SETTINGS = Path(__file__).resolve().parents[2] / "res" / "systemset.ini"
GAME_TITLE = "《霜鼎》加强版登录器"


def read_png(path):
    """(width, height, rows of RGB tuples) of an 8-bit, non-interlaced RGB or RGBA PNG."""
    data = Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        assert struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0] == zlib.crc32(kind + body), kind
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, (depth, colour, interlace)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = 3 if colour == 2 else 4
    raw, stride, rows, previous = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


class PlayerSettingsCase(GameRoadCase):
    """A game on the road with the settings file at hand and the launcher's debug lines read by prefix."""
    def setUp(self):
        super().setUp()
        self.settings = os.path.join(self.home, "data", "kelvogo", "dorn", "res", "systemset.ini")
        self.seen = []

    def write_settings(self, **changes):
        lines = SHIPPED_SETTINGS.read_bytes().decode("utf-8").split("\r\n")
        lines = [f"{line.split('=')[0]}={changes.pop(line.split('=')[0])}" if line.split("=")[0] in changes else line
                 for line in lines]
        os.makedirs(os.path.dirname(self.settings), exist_ok=True)
        Path(self.settings).write_bytes("\r\n".join(lines).encode("utf-8"))

    def setting(self, name):
        for line in Path(self.settings).read_text(encoding="utf-8").splitlines():
            if line.split("=")[0] == name:
                return line.split("=", 1)[1]
        return None

    def lines(self, prefix, count, timeout=20):
        """The next `count` debug lines that start with `prefix`, in order; lines of other prefixes wait for
        their own turn."""
        found = []
        deadline = time.monotonic() + timeout
        while True:
            for line in [line for line in self.seen if line.startswith(prefix)][:count - len(found)]:
                self.seen.remove(line)
                found.append(line)
            if len(found) == count or time.monotonic() > deadline:
                break
            try:
                self.seen.append(self.launcher.error_line(timeout=0.2))
            except AssertionError:
                pass  # nothing new yet
        self.assertEqual(len(found), count, f"{prefix}: {found}")
        return found

    def give_page_the_keyboard(self):
        x, y, width, height = geometry(self.main)
        click(x + width // 2, y + height // 2)


class PlayerKeysTest(PlayerSettingsCase):
    def test_mute_is_the_players_and_the_boss_key_leaves_it(self):
        self.write_settings(soundoff="1")
        self.start_and_play()
        self.assertEqual(self.lines("game page: ", 1), ["game page: muted (player 1, hidden 0)"])
        self.assertEqual(self.lines("tray tip: ", 1), [f"tray tip: {GAME_TITLE} · 已静音"])
        steps = [("ctrl+shift+m", "game page: sound on (player 0, hidden 0)", "0", f"tray tip: {GAME_TITLE}"),
                 ("ctrl+shift+m", "game page: muted (player 1, hidden 0)", "1", f"tray tip: {GAME_TITLE} · 已静音")]
        for keys, heard, written, tip in steps:
            with self.subTest(keys=keys, heard=heard):
                key(keys)
                self.assertEqual(self.lines("game page: ", 1), [heard])
                self.assertEqual(self.lines("tray tip: ", 1), [tip])
                self.assertEqual(self.setting("soundoff"), written)
        # The boss key adds its own reason and takes only that one back.
        key("F10")
        self.assertEqual(self.lines("game page: ", 1), ["game page: muted (player 1, hidden 1)"])
        key("F10")
        self.assertEqual(self.lines("game page: ", 1), ["game page: muted (player 1, hidden 0)"])
        # The new keys are written only when the player changes them.
        self.assertEqual([self.setting(name) for name in ("mute", "zoom")], [None, None])

    def test_screenshot_is_the_pages_pixels_under_a_new_name(self):
        pictures = os.path.join(self.home, "Bilder")
        os.makedirs(os.path.join(self.home, "config"), exist_ok=True)
        Path(self.home, "config", "user-dirs.dirs").write_text('XDG_PICTURES_DIR="$HOME/Bilder"\n')
        folder = os.path.join(pictures, GAME_TITLE)
        self.platform.control("game?still=1")
        self.start_and_play()
        still = wait_for(lambda: next(iter(self.beacons("still")), None), timeout=20, what="the still page")
        # Names of the next seconds are taken already: a shot must never replace them.
        os.makedirs(folder)
        now = time.time()
        taken = [time.strftime("%Y%m%d_%H%M%S", time.localtime(now + s)) for s in range(4)]
        for name in taken:
            Path(folder, name + ".png").write_bytes(b"taken")
        key("ctrl+shift+a", "ctrl+shift+a")
        saved = [line.split(" ", 2)[2].split(" (picture")[0] for line in self.lines("screenshot: saved ", 2)]
        self.assertEqual({os.path.dirname(path) for path in saved}, {folder})
        names = [os.path.basename(path) for path in saved]
        self.assertTrue(all(name[:15] in taken and name[15:] in ("_2.png", "_3.png") for name in names), names)
        self.assertEqual(len(set(names)), 2, names)
        self.assertTrue(all(Path(folder, name + ".png").read_bytes() == b"taken" for name in taken))
        self.assertEqual(self.lines("notice: ", 2), [f"notice: 截图已保存：{name}" for name in names])

        self.assert_same_pixels(saved[0], still)
        # In full screen the picture is the whole monitor's worth of page, the page told its new size.
        key("F11")
        full = wait_for(lambda: next((b for b in self.beacons("still") if (int(b["w"]), int(b["h"])) == screen_size()),
                                     None), timeout=20, what="the page in full screen")
        key("ctrl+shift+a")
        self.assert_same_pixels(self.lines("screenshot: saved ", 1)[0].split(" ", 2)[2].split(" (picture")[0], full)
        key("F11")

        # The boss key's hidden window takes no picture.
        key("F10")
        self.lines("game page: muted (player 0, hidden 1)", 1)
        key("ctrl+shift+a")
        self.assertEqual(self.lines("screenshot: ", 1), ["screenshot: not taken, the window is hidden"])
        self.assertEqual(len(os.listdir(folder)), len(taken) + 3)

    def assert_same_pixels(self, path, still):
        """The PNG has the page canvas's size in device pixels and its colours at the points it read back."""
        width, height, rows = read_png(path)
        self.assertEqual((width, height), (int(still["cw"]), int(still["ch"])))
        for point in still["points"].split(";"):
            x, y, r, g, b = (int(v) for v in point.split(","))
            self.assertEqual(rows[y][x], (r, g, b), f"pixel {x},{y} of {path}")

    def test_tray_items_mute_and_take_screenshots_and_the_tip_says_so(self):
        bus = self.status_notifier_bus()
        self.start_and_play()
        item = bus.one_item()
        wait_for(lambda: [label for _, label in item.menu()[1]][2:4] == ["静音", "截图"], what="the new items")
        for label, tip, soundoff, heard in (("静音", f"{GAME_TITLE} · 已静音", "1", "muted"),
                                            ("取消静音", GAME_TITLE, "0", "sound on")):
            with self.subTest(label=label):
                entries = dict((text, item_id) for item_id, text in item.menu()[1])
                item.click(entries[label])
                self.assertEqual(self.lines("game page: ", 1), [f"game page: {heard} (player {soundoff}, hidden 0)"])
                wait_for(lambda: item.properties()["ToolTip"][2] == tip, what=f"the tip {tip}")
                self.assertEqual(self.setting("soundoff"), soundoff)
        item.click(dict((text, item_id) for item_id, text in item.menu()[1])["截图"])
        saved = self.lines("screenshot: saved ", 1)[0].split(" ", 2)[2].split(" (picture")[0]
        self.assertEqual(os.path.dirname(saved), os.path.join(self.home, "Pictures", GAME_TITLE))
        size = [b for b in self.platform.state("game")["beacons"] if b["event"] in ("load", "resize")][-1]
        self.assertEqual(read_png(saved)[:2], (int(size["w"]), int(size["h"])))

    def test_zoom_steps_are_kept_and_applied_at_the_next_start(self):
        self.start_and_play()
        first = self.load_beacons()[0]
        self.give_page_the_keyboard()
        key("ctrl+equal", "ctrl+equal")
        self.assertEqual(self.lines("zoom: ", 3), ["zoom: 100%", "zoom: 110%", "zoom: 125%"])
        self.assertEqual(self.lines("tray tip: ", 3)[-1], f"tray tip: {GAME_TITLE} · 缩放125%")
        self.assertEqual(self.setting("zoom"), "125")
        expected = int(first["w"]) / 1.25
        wait_for(lambda: any(abs(int(b["w"]) - expected) <= 1 for b in self.beacons("resize")), timeout=10,
                 what="the page told its zoomed width")
        # A new frame (as at the next start) reads the zoom from the settings.
        os.kill(self.frame_pid, 9)
        wait_for(lambda: len(self.load_beacons()) == 2, timeout=40, what="the game in a new frame")
        self.assertLessEqual(abs(int(self.load_beacons()[1]["w"]) - expected), 1)
        self.give_page_the_keyboard()
        key("ctrl+0")
        # The new frame started at 125 %.
        self.assertEqual(self.lines("zoom: ", 2), ["zoom: 125%", "zoom: 100%"])
        self.assertEqual(self.setting("zoom"), "100")
