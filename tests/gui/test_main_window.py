"""The launcher against the demo platform on a real X server, with a tray that takes screen space at the top:
log in, pick a server, then the main window with its title strip and the game frame of a second process."""
import os
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from game_road import (LAUNCHER, GameRoadCase, alive, child_names, children, is_mapped, screen_size,
                       window_name, wm_state)
from launcher_road import FIRST_SERVER, POPUP_SIZE
from xdriver import Screenshot, click, geometry, key, move, press, release, run, visible_windows, wait_for, window_class

HOLD_SETTINGS_FILE = os.environ["VX_HOLD_SETTINGS_FILE"]
PACKAGED_APPLICATIONS = Path(os.environ["VX_PACKAGED_APPLICATIONS"])
CLOSE_BUTTON = (705 - 87 + 15, 14)  # the popup's close button
SERVER_NAME = "霜鼎一区"


def packaged_window_class():
    """The StartupWMClass of the menu entry that the package installs."""
    entry = next(PACKAGED_APPLICATIONS.rglob("*.desktop")).read_text(encoding="utf-8")
    return next(line.split("=", 1)[1] for line in entry.splitlines() if line.startswith("StartupWMClass="))


class MainWindowTest(GameRoadCase):
    # The tests.
    def test_road_to_the_game(self):
        self.start_and_play()
        # The taskbar groups the main window with the program's menu entry.
        self.assertEqual(window_class(self.main)[1], packaged_window_class())
        # Maximised on the work area (the tray takes the top of the screen), the game below the 30-pixel strip.
        self.wait_geometry(self.maximised(), "the maximised layout")
        load = self.load_beacons()[-1]
        _, _, width, height = self.maximised()
        self.assertEqual((int(load["w"]), int(load["h"])), (width, height - 30))
        self.assertEqual(load["server"], SERVER_NAME)
        self.assertTrue(self.strip_has_server_name(), "the server's name in the title strip")
        # Behind the game the launcher keeps no browser process of its own: the login's ended with it.
        wait_for(lambda: child_names(self.launcher.process.pid) == ["diduda-vx"], timeout=20,
                 what="the launcher's own browser processes ending")
        # Typed keys reach the game page in the other process.
        x, y, w, h = geometry(self.main)
        click(x + w // 2, y + h // 2)
        key("space", "Right", "a")
        wait_for(lambda: [b["code"] for b in self.beacons("keydown")][-3:] == ["Space", "ArrowRight", "KeyA"],
                 what="the keys in the game")
        # Refresh loads the game address again; a clicked link is written to the debug channel.
        pages, loads = self.platform.state("game")["pages"], len(self.load_beacons())
        click(*self.title_button(428 - 25))
        wait_for(lambda: self.platform.state("game")["pages"] > pages, what="the game page again")
        wait_for(lambda: len(self.load_beacons()) > loads, what="the game page loaded again")
        click(x + w // 2, y + h - 14)
        line = wait_for(lambda: self.debug_line("单击事件:"), what="the click line")
        self.assertTrue(line.endswith("#rules"), line)
        # Cleaning the cache keeps the login: the game page comes again after a refresh.
        click(*self.title_button(349 - 40))
        wait_for(lambda: self.debug_line("临时文件夹路径为:"), what="the cache cleaning")
        pages = self.platform.state("game")["pages"]
        self.cleaning_ended()  # the mask over the window is gone
        click(*self.title_button(428 - 25))
        wait_for(lambda: self.platform.state("game")["pages"] > pages, what="the game page after cleaning")
        self.assertEqual(self.platform.state("game")["refused"], 0)
        # The browser process that the cleaning needed ends with it.
        wait_for(lambda: child_names(self.launcher.process.pid) == ["diduda-vx"], timeout=20,
                 what="the cleaning's browser process ending")

    def test_layouts(self):
        self.start_and_play()
        self.wait_geometry(self.maximised(), "the maximised layout")
        click(*self.title_button(57))  # restore
        self.wait_geometry(self.normal(), "the normal layout")
        wait_for(lambda: int(self.beacons("resize")[-1]["w"]) == 1000 if self.beacons("resize") else False,
                 what="the game resized")
        click(*self.title_button(172 - 40))  # full screen
        width, height = screen_size()
        self.wait_geometry((0, 0, width, height), "full screen")
        wait_for(lambda: (int(self.beacons("resize")[-1]["w"]), int(self.beacons("resize")[-1]["h"])) == (width, height),
                 what="the game over the whole screen")
        key("F11")  # the hotkey leaves full screen while the main window is in front
        self.wait_geometry(self.maximised(), "back to the maximised layout")
        key("F10")  # the boss key hides and shows
        wait_for(lambda: not is_mapped(self.main), what="hidden")
        self.assertTrue(alive(self.frame_pid))
        key("F10")
        wait_for(lambda: is_mapped(self.main), what="shown again")
        self.wait_geometry(self.maximised(), "the layout kept")
        # A double click on the title strip switches between the two layouts; only the normal one drags.
        x, y, _, _ = geometry(self.main)
        click(x + 400, y + 15, repeat=2)
        self.wait_geometry(self.normal(), "the normal layout after a double click")
        x, y, w, h = geometry(self.main)
        move(x + 400, y + 15)
        press()
        for step in range(1, 6):
            move(x + 400 + 10 * step, y + 15 + 8 * step)
        release()
        # The window manager starts moving once the pointer passed its threshold: a few pixels may stay behind.
        wait_for(lambda: abs(geometry(self.main)[0] - x - 50) <= 4 and abs(geometry(self.main)[1] - y - 40) <= 4,
                 what="the window dragged by its title strip")
        x, y, _, _ = geometry(self.main)
        click(x + 400, y + 15, repeat=2)
        self.wait_geometry(self.maximised(), "the maximised layout after a double click")

    def tray_icon(self):
        return self.road.tray_icon()

    def tray_menu(self, label):
        self.road.tray_menu(label)

    def test_tray(self):
        self.start_and_play()
        self.tray_menu("隐藏/显示")
        wait_for(lambda: not is_mapped(self.main), what="hidden from the tray menu")
        x, y, w, h = geometry(self.tray_icon())
        click(x + w // 2, y + h // 2)
        wait_for(lambda: is_mapped(self.main), what="shown by a click on the tray icon")
        self.tray_menu("退出")
        self.answer_box(ok=True)
        self.assertEqual(self.launcher.process.wait(10), 0)
        wait_for(lambda: not alive(self.frame_pid), timeout=5, what="the frame process to end")

    def tray_click(self, button):
        self.road.click_tray(button)

    def tray_click_that_changes_nothing(self, button):
        """A click on the tray icon that must leave the window as it is, then Escape for a menu it opened.
        Nothing shows that a click changed nothing, and over a full-screen window no menu of the icon's can be
        awaited either: the program gets the time a click takes to arrive, and the menu the time to open."""
        self.tray_click(button)
        time.sleep(0.7)
        key("Escape")
        time.sleep(0.5)

    def test_the_tray_keeps_the_window_as_it_is(self):
        self.start_and_play()
        # Hidden by the boss key: the right click and the cache cleaning leave it hidden, the menu shows it.
        key("F10")
        wait_for(lambda: not is_mapped(self.main), what="hidden by the boss key")
        self.road.open_tray_menu()
        self.road.close_tray_menu()
        self.tray_menu("清理缓存")
        wait_for(lambda: self.debug_line("临时文件夹路径为:"), what="the cache cleaning")
        self.cleaning_ended()
        self.assertFalse(is_mapped(self.main), "the tray revealed the hidden window")
        self.tray_menu("隐藏/显示")
        wait_for(lambda: is_mapped(self.main), what="shown from the tray menu")
        key("F10")  # the boss key still hides first, as the menu left it shown
        wait_for(lambda: not is_mapped(self.main), what="hidden by the boss key again")
        self.tray_click(1)
        wait_for(lambda: is_mapped(self.main), what="shown by a left click")
        self.wait_geometry(self.maximised(), "the maximised layout kept")
        # Minimised: both clicks leave it minimised.
        click(*self.title_button(86))
        wait_for(lambda: "window state: Iconic" in wm_state(self.main), what="minimised")
        for button in (1, 3):
            self.tray_click_that_changes_nothing(button)
            self.assertIn("window state: Iconic", wm_state(self.main), f"minimised after tray button {button}")
        key("F10")  # after the minimise button the boss key restores
        wait_for(lambda: "window state: Normal" in wm_state(self.main), what="restored")
        # Full screen: both clicks keep it.
        click(*self.title_button(172 - 40))
        width, height = screen_size()
        self.wait_geometry((0, 0, width, height), "full screen")
        for button in (1, 3):
            self.tray_click_that_changes_nothing(button)
            self.assertEqual(geometry(self.main), (0, 0, width, height), f"full screen after tray button {button}")
        # The menu's exit on a hidden window asks without showing the window.
        key("F10")
        wait_for(lambda: not is_mapped(self.main), what="hidden in full screen")
        self.tray_menu("退出")
        self.answer_box(ok=False)
        wait_for(lambda: not self.boxes(), what="the box to go")
        self.assertFalse(is_mapped(self.main), "the exit prompt revealed the hidden window")
        self.assertTrue(alive(self.launcher.process.pid))

    def test_status_notifier_tray(self):
        bus = self.status_notifier_bus()
        self.start_and_play()
        item = bus.one_item()
        self.assertEqual(item.properties()["ToolTip"][2], "《霜鼎》加强版登录器")
        _, entries = item.menu()
        self.assertEqual([label for _, label in entries], ["隐藏/显示(F10)", "清理缓存", "静音", "截图", "设置", "退出"])
        # No second icon in the XEmbed tray.
        self.assertFalse([w for w in visible_windows(self.launcher.process.pid) if geometry(w)[2] <= 32])
        show_hide, clear_cache, leave = (item_id for item_id, _ in (entries[0], entries[1], entries[5]))
        item.click(show_hide)
        wait_for(lambda: not is_mapped(self.main), what="hidden from the menu")
        item.activate()
        wait_for(lambda: is_mapped(self.main), what="shown by a left click on the item")
        self.wait_geometry(self.maximised(), "the layout kept")
        item.about_to_show()
        item.click(clear_cache)
        wait_for(lambda: self.debug_line("临时文件夹路径为:"), what="the cache cleaning")
        # While the close prompt waits, the menu has its exit greyed, also for a host that shows it without
        # asking first; the two other entries work.
        click(*self.title_button(28))
        box = wait_for(lambda: next(iter(self.boxes()), None), what="the close prompt")
        greyed = {"隐藏/显示(F10)": True, "清理缓存": True, "静音": True, "截图": True, "设置": False, "退出": False}
        wait_for(lambda: item.enabled() == greyed, what="the exit greyed in the exported menu")
        item.about_to_show()
        self.assertEqual(item.enabled(), greyed)
        item.click(leave)
        item.click(clear_cache)
        wait_for(lambda: self.debug_line("临时文件夹路径为:"), what="the cache cleaning with the box open")
        self.assertEqual(self.boxes(), [box])
        item.click(show_hide)
        wait_for(lambda: not is_mapped(self.main), what="hidden from the menu with the box open")
        item.click(show_hide)
        wait_for(lambda: is_mapped(self.main), what="shown from the menu with the box open")
        self.assert_box_in_front(box)
        self.answer_box(ok=False)
        wait_for(lambda: not self.boxes(), what="the box to go")
        wait_for(lambda: all(item.enabled().values()), what="the exit back in the exported menu")
        item.about_to_show()
        item.click(leave)
        self.answer_box(ok=True)
        self.assertEqual(self.launcher.process.wait(10), 0)
        wait_for(lambda: not bus.has_owner(item.name), what="the item gone from the bus")

    def test_session_bus_gone_mid_game(self):
        bus = self.status_notifier_bus()
        self.start_and_play()
        bus.one_item()
        frame = next(pid for pid in children(self.launcher.process.pid)
                     if "-frameWnd=" in Path(f"/proc/{pid}/cmdline").read_text())
        bus.stop()
        # Both processes go on, and the icon moves to the XEmbed tray, where it works as before.
        self.tray_menu("隐藏/显示")
        wait_for(lambda: not is_mapped(self.main), what="hidden from the XEmbed icon's menu")
        x, y, w, h = geometry(self.tray_icon())
        click(x + w // 2, y + h // 2)
        wait_for(lambda: is_mapped(self.main), what="shown by a click on the XEmbed icon")
        self.assertTrue(alive(self.launcher.process.pid), "the launcher")
        self.assertTrue(alive(frame), "the game frame")
        # The game page loads again (the browser's own helper processes may have to start anew).
        pages = self.platform.state("game")["pages"]
        click(*self.title_button(428 - 25))
        wait_for(lambda: self.platform.state("game")["pages"] > pages, timeout=20, what="the game page again")

    def test_hotkeys_while_another_window_is_in_front(self):
        self.start_and_play()
        other = subprocess.Popen(["xmessage", "-geometry", "300x80+60+200", "another program"])
        self.addCleanup(other.kill)
        window = int(run("xdotool", "search", "--sync", "--onlyvisible", "--class", "Xmessage").split()[0])
        run("xdotool", "windowactivate", "--sync", str(window))
        key("F11")  # full screen only for the window in front: nothing happens
        key("F10")  # the boss key works whatever is in front
        wait_for(lambda: not is_mapped(self.main), what="hidden by the boss key")
        key("F10")
        wait_for(lambda: is_mapped(self.main), what="shown by the boss key")
        # Handled before the boss key, F11 left the layout as it was.
        self.assertEqual(geometry(self.main), self.maximised())
        # After the window's own minimise button the boss key brings the window back in its layout.
        click(*self.title_button(86))
        wait_for(lambda: "window state: Iconic" in run("xprop", "-id", str(self.main), "WM_STATE"), what="minimised")
        key("F10")
        wait_for(lambda: "window state: Normal" in run("xprop", "-id", str(self.main), "WM_STATE"), what="restored")
        self.wait_geometry(self.maximised(), "the maximised layout again")

    def test_the_box_belongs_to_the_main_window_until_answered(self):
        self.start_and_play()
        click(*self.title_button(28))
        box = wait_for(lambda: next(iter(self.boxes()), None), what="the close prompt")
        self.assert_box_owned_by(box, self.main)
        # A click on the game page leaves the box above; the page in the other process gets no click.
        x, y, w, h = geometry(self.main)
        keys = len(self.beacons("keydown"))
        click(x + w // 2, y + h // 2)
        key("a")
        # Nothing says that a click or a key did not arrive: the page gets the time it takes a key to arrive.
        time.sleep(0.5)
        self.assert_box_owned_by(box, self.main)
        self.assertEqual(len(self.beacons("keydown")), keys, "no key reaches the game while the box is open")
        # More clicks on close stack no second box (the full-screen key after the click shows it was handled).
        click(*self.title_button(28))
        # The full-screen hotkey works with the box in front, and the box stays above the window.
        key("F11")
        width, height = screen_size()
        self.wait_geometry((0, 0, width, height), "full screen with the box in front")
        self.assertEqual(self.boxes(), [box])
        self.assert_box_owned_by(box, self.main)
        subprocess.run(["import", "-window", "root", os.path.join(tempfile.gettempdir(), "vx-box-over-owner.png")])
        key("F11")
        self.wait_geometry(self.maximised(), "back to the maximised layout")
        self.answer_box(ok=False)
        wait_for(lambda: not self.boxes(), what="the box to go")
        # Answered, the window takes clicks again: the next close asks again.
        click(*self.title_button(28))
        self.answer_box(ok=False)
        wait_for(lambda: not self.boxes(), what="the box to go")
        self.assertTrue(alive(self.launcher.process.pid))

    def test_the_tray_menu_while_a_box_is_open(self):
        self.start_and_play()
        click(*self.title_button(28))
        box = wait_for(lambda: next(iter(self.boxes()), None), what="the close prompt")
        # The menu opens with its exit greyed; choosing it asks nothing more.
        darkness = self.road.open_tray_menu()
        subprocess.run(["import", "-window", "root", os.path.join(tempfile.gettempdir(), "vx-menu-over-box.png")])
        shown = darkness["隐藏/显示"]
        self.assertLess(darkness["退出"], shown - 150, "the exit greyed")
        self.assertLess(darkness["设置"], shown - 150, "the settings greyed")
        self.assertTrue(all(abs(darkness[label] - shown) < 60 for label in ("清理缓存", "静音", "截图")),
                        f"the others alike: {darkness}")
        self.road.close_tray_menu()
        self.tray_menu("退出")
        # A greyed entry leaves the menu open: closed again, the program has handled the click.
        self.road.close_tray_menu()
        self.assertEqual(self.boxes(), [box])
        # The cache is cleaned under the mask, after which the box has the focus again.
        self.tray_menu("清理缓存")
        wait_for(lambda: self.debug_line("临时文件夹路径为:"), what="the cache cleaning")
        self.assert_box_in_front(box)
        # Hidden and shown again, the window comes back with its box above it, in front.
        self.tray_menu("隐藏/显示")
        wait_for(lambda: not is_mapped(self.main), what="hidden from the tray menu")
        self.tray_menu("隐藏/显示")
        wait_for(lambda: is_mapped(self.main), what="shown from the tray menu")
        self.assert_box_in_front(box)
        self.answer_box(ok=False)
        wait_for(lambda: not self.boxes(), what="the box to go")
        # Answered, the menu's exit asks again.
        self.tray_menu("退出")
        self.answer_box(ok=False)
        wait_for(lambda: not self.boxes(), what="the box to go")
        self.assertTrue(alive(self.launcher.process.pid))

    def test_a_box_asked_off_screen_comes_back_above_its_window(self):
        self.start_and_play()
        boss_key = lambda: key("F10")  # noqa: E731
        hidden = lambda: not is_mapped(self.main)  # noqa: E731
        cases = [
            ("boss key", boss_key, hidden, boss_key),
            ("tray click", boss_key, hidden, lambda: self.tray_click(1)),
            ("taskbar", lambda: click(*self.title_button(86)), lambda: "window state: Iconic" in wm_state(self.main),
             lambda: run("xdotool", "windowactivate", str(self.main))),
        ]
        for name, hide, gone, come_back in cases:
            with self.subTest(name):
                hide()
                wait_for(gone, what="the window out of sight")
                # The exit from the tray asks in a box that stands on its own, as nothing can carry it.
                self.tray_menu("退出")
                box = wait_for(lambda: next(iter(self.boxes()), None), what="the close prompt")
                self.assert_box_alone(box)
                come_back()
                wait_for(lambda: is_mapped(self.main) and "window state: Normal" in wm_state(self.main),
                         what="the window back")
                self.assert_box_in_front(box)
                subprocess.run(["import", "-window", "root",
                                os.path.join(tempfile.gettempdir(), f"vx-box-back-{name.replace(' ', '-')}.png")])
                self.answer_box(ok=False)
                wait_for(lambda: not self.boxes(), what="the box to go")
        self.assertTrue(alive(self.launcher.process.pid))

    def mail_handler(self):
        """A desktop handler for mailto: addresses that writes what it was given into a file."""
        written = os.path.join(self.home, "mail.txt")
        script = os.path.join(self.home, "mail-handler")
        with open(script, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s" "$1" > "{written}.part" && mv "{written}.part" "{written}"\n')
        os.chmod(script, 0o755)
        applications = os.path.join(self.env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications, exist_ok=True)
        with open(os.path.join(applications, "vx-mail.desktop"), "w") as f:
            f.write(f"[Desktop Entry]\nType=Application\nName=Mail\nExec={script} %u\n"
                    "MimeType=x-scheme-handler/mailto;\n")
        os.makedirs(self.env["XDG_CONFIG_HOME"], exist_ok=True)
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/mailto=vx-mail.desktop\n")
        return written

    def page_windows(self, size=None):
        """The visible windows of the service page, with the process that shows each."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^客服中心"], capture_output=True,
                               text=True).stdout.split()
        result = {}
        for window in map(int, found):
            try:
                if size is None or geometry(window)[2:] == size:
                    result[window] = int(run("xdotool", "getwindowpid", str(window)))
            except subprocess.CalledProcessError:
                pass  # gone meanwhile
        return result

    def services(self):
        return self.platform.state("game")["services"]

    def test_pages_open_windows_of_their_own(self):
        written = self.mail_handler()
        self.start_and_play()
        x, y, w, h = geometry(self.main)
        # A link with a target of its own: a window of the same web session, with the page's title and icon,
        # shown by the process of the page.
        click(x + w - 149, y + h - 14)
        window = wait_for(lambda: next(iter(self.page_windows()), None), what="the page's window")
        with open(f"/proc/{self.page_windows()[window]}/cmdline", "rb") as f:
            self.assertIn(b" -frameWnd=", f.read())
        self.assertEqual(window_name(window), "客服中心 · player1")
        self.assertIn({"from": "game", "account": "player1"}, self.services())
        wait_for(lambda: "CARDINAL" in run("xprop", "-id", str(window), "_NET_WM_ICON")[:40], what="the page's icon")
        subprocess.run(["import", "-window", "root", os.path.join(tempfile.gettempdir(), "vx-page-window.png")])
        # window.open after a click: the size the script asked for; the page's window.close() closes it.
        click(x + w - 89, y + h - 14)
        opened = wait_for(lambda: next(iter(self.page_windows((480, 360))), None), what="the window the script opened")
        self.assertIn({"from": "game-script", "account": "player1"}, self.services())
        wait_for(lambda: opened not in self.page_windows(), what="the window closed by its page")
        self.assertIn(window, self.page_windows(), "the other page window stays")
        # The game's mail link goes to the desktop's mail program once the player agrees in the program's box;
        # no window opens for it.
        click(x + w - 29, y + h - 14)
        box = wait_for(lambda: next((w for w in visible_windows(self.frame_pid) if geometry(w)[2:] == (258, 112)),
                                    None), what="the question before the mail program")
        self.assertFalse(os.path.exists(written), "the mail program started before the player agreed")
        run("xdotool", "windowactivate", "--sync", str(box))
        key("Return")
        wait_for(lambda: os.path.exists(written), what="the mail handler")
        with open(written) as f:
            self.assertEqual(f.read(), "mailto:service@example.invalid")
        self.assertEqual(list(self.page_windows()), [window])

    def test_an_advertisements_click_leaves_the_game_where_it_is(self):
        self.platform.control("login?game_ads=1")
        self.start_and_play()
        x, y, w, h = geometry(self.main)
        loads, game = len(self.load_beacons()), self.page_requests("/game/play_gamecode")
        # The frame of another site sends the whole window to its own (white) page on the player's click; the
        # browser lets it, the click being the player's. The game stays, and the debug channel says why.
        click(x + 110, y + 30 + 60)
        refused = wait_for(lambda: self.debug_line("not for this window ("), timeout=20, what="the refusal")
        self.assertRegex(refused, r"^not for this window \(started by a document of localhost, neither of "
                                  r"127\.0\.0\.1 nor of the page on show\): http://localhost:\d+/ad/won\.html$")
        self.assertEqual(len(self.page_requests("/ad/won.html")), 1)
        self.assertLess(max(Screenshot().pixel(x + w // 2, y + h // 2)), 200, "the game's night sky")
        self.assertEqual((len(self.load_beacons()), self.page_requests("/game/play_gamecode")), (loads, game))
        self.assertIsNone(self.debug_line("not for this window ("), "a second refusal")

    def test_the_server_list_opens_windows_and_waits_for_the_quit_prompt(self):
        self.log_in()
        popup = self.popup()
        x, y, _, _ = geometry(popup)
        # The list's links open windows of the launcher's own, in the web session of the login.
        click(x + 305, y + 455)
        window = wait_for(lambda: next(iter(self.page_windows()), None), what="the page's window")
        self.assertEqual(self.page_windows()[window], self.launcher.process.pid)
        self.assertEqual(window_name(window), "客服中心 · player1")
        self.assertIn({"from": "servers", "account": "player1"}, self.services())
        run("xdotool", "windowminimize", "--sync", str(window))
        click(x + 368, y + 455)
        opened = wait_for(lambda: next(iter(self.page_windows((480, 360))), None), what="the window the script opened")
        wait_for(lambda: opened not in self.page_windows(), what="the window closed by its page")
        run("xdotool", "windowactivate", "--sync", str(popup))
        # The quit prompt belongs to the splash; a server picked meanwhile goes nowhere.
        splash = int(run("xdotool", "search", "--onlyvisible", "--name", "登录器").split()[0])
        click(x + CLOSE_BUTTON[0], y + CLOSE_BUTTON[1])
        box = wait_for(lambda: next(iter(self.boxes()), None), what="the quit prompt")
        self.assert_box_owned_by(box, splash)
        games = len(self.page_requests("/game/play_gamecode"))
        click(x + FIRST_SERVER[0], y + FIRST_SERVER[1])
        # Nothing says that a click went nowhere: the list gets the time a page takes to ask for the game.
        time.sleep(1.5)
        self.assertEqual(len(self.page_requests("/game/play_gamecode")), games)
        self.assertEqual(self.boxes(), [box])
        self.answer_box(ok=False)
        wait_for(lambda: not self.boxes(), what="the prompt to go")
        self.pick_server()
        self.assertEqual(self.load_beacons()[-1]["server"], SERVER_NAME)

    def test_a_game_address_before_the_first_page_waits_for_the_first_start(self):
        # The login page sends the popup on to a game address before any document of its own completes, while
        # the first start of this fresh home is held where it puts the settings file in place.
        hold = os.path.join(self.home, "hold")
        open(hold, "w").close()
        self.env.update(LD_PRELOAD=HOLD_SETTINGS_FILE, VX_HOLD_FILE=hold)
        self.platform.control("login?to_game=1")
        self.launch()
        self.popup()
        wait_for(lambda: not self.sized_windows(POPUP_SIZE), timeout=30, what="the login to end")
        # Nothing says that the start waits: the program gets the time it would take to show the game.
        time.sleep(1.5)
        # No main window and no game while the settings are not there yet.
        self.assertEqual(self.page_requests("/game/play_gamecode"), [])
        self.assertEqual(visible_windows(self.launcher.process.pid), [])
        os.remove(hold)
        self.main = wait_for(self.main_window, timeout=30, what="the main window")
        wait_for(lambda: self.page_requests("/game/play_gamecode"), timeout=30, what="the game page")
        # Both hotkeys came from the unpacked settings.
        key("F10")
        wait_for(lambda: not is_mapped(self.main), what="hidden by the boss key")
        key("F10")
        wait_for(lambda: is_mapped(self.main), what="shown by the boss key")
        key("F11")
        width, height = screen_size()
        self.wait_geometry((0, 0, width, height), "full screen by its hotkey")

    def test_close_asks_and_ends_both_processes(self):
        self.start_and_play()
        click(*self.title_button(28))
        self.answer_box(ok=False)
        wait_for(lambda: not self.boxes(), what="the box to go")
        # The next close asks again: the program handled the answer and goes on with its frame.
        click(*self.title_button(28))
        wait_for(lambda: self.boxes(), what="the box again")
        self.assertTrue(alive(self.launcher.process.pid) and alive(self.frame_pid))
        self.answer_box(ok=True)
        self.assertEqual(self.launcher.process.wait(10), 0)
        wait_for(lambda: not alive(self.frame_pid), timeout=5, what="the frame process to end")

    def test_reselect_starts_a_fresh_login(self):
        self.start_and_play()
        logins = len(self.page_requests("/login/mac/"))
        click(*self.title_button(488 - 15))
        self.answer_box(ok=True)
        self.assertEqual(self.launcher.process.wait(10), 0)
        wait_for(lambda: not alive(self.frame_pid), timeout=5, what="the frame process to end")
        wait_for(lambda: len(self.page_requests("/login/mac/")) > logins, timeout=30, what="a fresh login page")
        fresh = [int(p) for p in run("xdotool", "search", "--onlyvisible", "--name", "登录器").split()]
        for window in fresh:
            pid = int(run("xdotool", "getwindowpid", str(window)))
            self.pids.append(pid)
        # The fresh launcher has the program's path as its command line, so the process list names it.
        found = subprocess.run(["pgrep", "-f", "-x", os.path.realpath(LAUNCHER)], capture_output=True, text=True)
        self.assertTrue(set(int(p) for p in found.stdout.split()) & set(self.pids), found.stdout)

    def test_killed_main_window_ends_the_frame(self):
        self.start_and_play()
        os.kill(self.launcher.process.pid, signal.SIGKILL)
        self.launcher.process.wait(5)
        wait_for(lambda: not alive(self.frame_pid), timeout=4, what="the frame process to end")


if __name__ == "__main__":
    unittest.main()
