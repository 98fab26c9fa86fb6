"""The game comes back by itself when something under it ends: the game page's process (a crash, the kernel's
out-of-memory killer, a kill), the game frame's process, the login page's process. Each is killed here as the
system would end it, found through the process tree of the program's own process that runs it. What comes back
is counted at the demo platform (the game page reports every load, and refuses a visitor without the login's
cookie), on the debug channel, and on the screen."""
import os
import signal
import unittest

from game_road import GameRoadCase, alive, is_mapped, screen_size, web_processes
from xdriver import Screenshot, click, geometry, key, run, send_client_message, wait_for

NOTICE_GOLD = (0xD6, 0xB5, 0x6E)  # the notice's edge
RELOAD_GOLD = (0xE4, 0xC4, 0x7E)  # the stopped page's 重新加载 button, at the top of its face
NOTICE_WIDTH, NOTICE_TOP = 420, 12
BUTTON_WIDTH, BUTTON_HEIGHT, BUTTON_GAP = 110, 34, 24
PANEL_BLOCK = 30 + 44 + 34  # title, text and buttons, centred in the game area
STRIP = 30


def near(pixel, colour, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


class GameRecoveryTest(GameRoadCase):
    def setUp(self):
        super().setUp()
        self.seen = []

    def lines(self, text):
        """Every debug line so far that holds the text (the launcher's and the game frame's)."""
        while True:
            try:
                self.seen.append(self.launcher.error_line(timeout=0.05))
            except AssertionError:
                break
        return [line for line in self.seen if text in line]

    def wait_lines(self, text, count, timeout=20):
        wait_for(lambda: len(self.lines(text)) >= count, timeout=timeout, what=f"{count} × {text!r}")
        self.assertEqual(len(self.lines(text)), count, text)

    def game_area(self):
        x, y, width, height = geometry(self.main)
        return x, y + STRIP, width, height - STRIP

    def notice_shown(self):
        """The notice's gold top edge across the top of the game area."""
        x, y, width, _ = self.game_area()
        left = x + (width - NOTICE_WIDTH) // 2
        shot = Screenshot()
        return sum(near(shot.pixel(left + dx, y + NOTICE_TOP), NOTICE_GOLD) for dx in range(4, NOTICE_WIDTH - 4)) > 380

    def reload_button(self):
        x, y, width, height = self.game_area()
        left = x + width // 2 - BUTTON_WIDTH - BUTTON_GAP // 2
        top = y + (height - PANEL_BLOCK) // 2 + 30 + 44
        return left + BUTTON_WIDTH // 2, top + BUTTON_HEIGHT // 2

    def stopped_page_shown(self):
        bx, by = self.reload_button()
        return near(Screenshot().pixel(bx, by - BUTTON_HEIGHT // 2 + 6), RELOAD_GOLD, 40)

    def kill_page(self):
        """Kills the game page's process, the one below the game frame, and waits for the frame to hear of it."""
        pages = wait_for(lambda: web_processes(self.frame_pid), timeout=20, what="the game page's process")
        self.assertEqual(len(pages), 1, pages)
        ended = len(self.lines("game page: its process ended"))
        os.kill(pages[0], signal.SIGKILL)
        self.wait_lines("game page: its process ended: it crashed or was killed", ended + 1)
        return pages[0]

    def test_a_killed_page_loads_again_with_its_login_and_says_so(self):
        self.start_and_play()
        loads, logins = len(self.load_beacons()), self.platform.state("login")["logins"]
        killed = self.kill_page()
        wait_for(lambda: len(self.load_beacons()) == loads + 1, timeout=15, what="the game loaded again")
        # The game page refuses a visitor without the login's cookie: the load is the same login's.
        self.assertEqual(self.platform.state("login")["logins"], logins)
        self.assertEqual(self.lines("game page: loading the game again"), ["game page: loading the game again"])
        self.wait_lines("notice: 游戏页面意外结束，已重新加载", 1)
        wait_for(self.notice_shown, timeout=5, what="the notice over the game")
        new = wait_for(lambda: web_processes(self.frame_pid), what="a new page process")
        self.assertNotIn(killed, new)
        # The notice goes by itself; the game stays.
        wait_for(lambda: not self.notice_shown(), timeout=10, what="the notice gone")
        self.assertEqual(len(self.load_beacons()), loads + 1)

    def test_a_page_that_keeps_ending_stops_and_loads_again_on_request(self):
        self.start_and_play()
        loads = len(self.load_beacons())
        for count in (1, 2):
            self.kill_page()
            wait_for(lambda: len(self.load_beacons()) == loads + count, timeout=15, what=f"load {count + 1}")
        self.kill_page()
        # The third end within two minutes: no fourth load, the stopped page instead.
        self.wait_lines("stopped: 游戏页面多次意外结束", 1)
        self.assertEqual(len(self.lines("game page: loading the game again")), 2)
        wait_for(self.stopped_page_shown, timeout=5, what="the stopped page with its buttons")
        self.assertEqual(len(self.load_beacons()), loads + 2)
        # 选择服务器 asks as the main window's own button does; declined, the stopped page stays.
        bx, by = self.reload_button()
        click(bx + BUTTON_WIDTH + BUTTON_GAP, by)
        self.answer_box(ok=False)
        wait_for(lambda: not self.boxes(), what="the box answered")
        self.assertTrue(self.stopped_page_shown())
        # F5 loads the game, although no page is there to hand the key back.
        x, y, width, height = self.game_area()
        click(x + width // 2, y + 20)
        key("F5")
        wait_for(lambda: len(self.load_beacons()) == loads + 3, timeout=15, what="the game loaded by F5")
        wait_for(lambda: not self.stopped_page_shown(), what="the stopped page gone")
        # Asked for by the player, the game starts over: the next end loads it again by itself.
        self.kill_page()
        wait_for(lambda: len(self.load_beacons()) == loads + 4, timeout=15, what="the game loaded again")

    def kill_frame(self):
        ended = len(self.lines("game frame: its process ended by signal 9"))
        os.kill(self.frame_pid, signal.SIGKILL)
        self.wait_lines("game frame: its process ended by signal 9 (Killed)", ended + 1)
        return self.frame_pid

    def test_a_killed_frame_comes_back_and_the_window_keeps_working(self):
        self.start_and_play()
        loads = len(self.load_beacons())
        old = self.kill_frame()
        self.frame_pid = wait_for(lambda: (lambda pid: pid if pid and pid != old else None)(self.frame_process()),
                                  timeout=15, what="a new frame process")
        wait_for(lambda: len(self.load_beacons()) == loads + 1, timeout=30, what="the game in the new frame")
        self.assertEqual(self.load_beacons()[-1].get("w"), self.load_beacons()[0].get("w"), "the same place")
        self.wait_lines("notice: 游戏窗口意外结束，已重新打开", 1)
        wait_for(self.notice_shown, timeout=5, what="the notice over the game")
        # The boss key, full screen and the title buttons work with the new frame.
        key("F10")
        wait_for(lambda: not is_mapped(self.main), what="the window hidden by the boss key")
        key("F10")
        wait_for(lambda: is_mapped(self.main), what="the window back")
        width, height = screen_size()
        key("F11")
        self.wait_geometry((0, 0, width, height), "full screen by its hotkey")
        key("F11")
        self.wait_geometry(self.maximised(), "the maximised layout again")
        click(*self.title_button(57))  # restore
        self.wait_geometry(self.normal(), "the normal layout")
        click(*self.title_button(28))
        self.answer_box(ok=True)
        self.assertEqual(self.launcher.process.wait(10), 0)
        wait_for(lambda: not alive(self.frame_pid), timeout=5, what="the new frame ending with the window")
        self.assertEqual(len(self.lines("game frame: its process ended")), 1, "the closed frame is no news")

    def test_a_frame_that_keeps_ending_stops_until_the_player_asks(self):
        self.start_and_play()
        loads = len(self.load_beacons())
        for count in (1, 2):
            old = self.kill_frame()
            self.frame_pid = wait_for(lambda: (lambda pid: pid if pid and pid != old else None)(self.frame_process()),
                                      timeout=15, what="a new frame process")
            wait_for(lambda: len(self.load_beacons()) == loads + count, timeout=30, what=f"frame {count + 1}")
        self.kill_frame()
        self.wait_lines("stopped: 游戏窗口多次意外结束", 1)
        self.assertEqual(len(self.lines("game frame: starting a new one")), 2)
        self.assertIsNone(self.frame_process())
        wait_for(self.stopped_page_shown, timeout=5, what="the stopped game with its buttons")
        click(*self.reload_button())
        self.frame_pid = wait_for(self.frame_process, timeout=15, what="the frame the player asked for")
        wait_for(lambda: len(self.load_beacons()) == loads + 3, timeout=30, what="the game again")
        wait_for(lambda: not self.stopped_page_shown(), what="the stopped game gone")

    def test_only_the_frame_it_started_is_the_main_windows_frame(self):
        """Any X client can say it is the game frame: a window named so that is not the one embedded in the game's
        place (the root window, which never answers) changes nothing, and the window still quits."""
        self.start_and_play()
        with open(f"/proc/{self.frame_pid}/cmdline", "rb") as cmdline:
            socket = int(cmdline.read().decode().split("-frameWnd=")[1].split()[0])
        root = int(run("xwininfo", "-root").split("Window id: ")[1].split()[0], 16)
        for window in (socket, self.main):
            send_client_message(window, "_VX_WM_3025", [3025, root, 0, 0, 0])
        self.wait_lines(f"game frame: not taken for the frame: window {root}", 2)
        # The real frame still follows the window: 刷新 loads the game again.
        loads = len(self.load_beacons())
        click(*self.title_button(428 - 25))
        wait_for(lambda: len(self.load_beacons()) == loads + 1, timeout=15, what="the game loaded by 刷新")
        click(*self.title_button(28))
        self.answer_box(ok=True)
        self.assertEqual(self.launcher.process.wait(15), 0)
        wait_for(lambda: not alive(self.frame_pid), timeout=5, what="the frame ending with the window")

    def test_a_killed_login_page_loads_again(self):
        self.start_launcher()
        pages = lambda: web_processes(self.launcher.process.pid)  # noqa: E731
        for count in (1, 2):
            requests = len(self.page_requests("/login/mac/"))
            page = wait_for(pages, timeout=20, what="the login page's process")
            self.assertEqual(len(page), 1, page)
            os.kill(page[0], signal.SIGKILL)
            self.wait_lines("login page: its process ended: it crashed or was killed", count)
            wait_for(lambda: len(self.page_requests("/login/mac/")) == requests + 1, timeout=15,
                     what="the login page loaded again")
        # The third end within two minutes: the player is asked, and OK loads it again.
        requests = len(self.page_requests("/login/mac/"))
        os.kill(wait_for(pages, timeout=20, what="the login page's process")[0], signal.SIGKILL)
        self.wait_lines("login page: ended too often, asking the player", 1)
        self.answer_box(ok=True)
        wait_for(lambda: len(self.page_requests("/login/mac/")) == requests + 1, timeout=15,
                 what="the login page loaded on request")
        wait_for(lambda: self.login_button_shown(True), timeout=30, what="the login form again")


if __name__ == "__main__":
    unittest.main()
