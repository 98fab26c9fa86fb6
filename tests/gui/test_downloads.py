"""Downloads that a page starts, in a real web view (the gallery's cache-clean window, which shows one page): the
program asks where with the desktop's file chooser, in the XDG download folder and under a name that is not
hidden, saves nothing when the player cancels, and refuses a download that a frame of another site starts."""
import http.server
import os
import shutil
import subprocess
import tempfile
import threading
import unittest
from pathlib import Path

from xdriver import Program, geometry, click, key, visible_windows, wait_for

GALLERY = os.environ["VX_GALLERY"]
CONTENT = b"the file's bytes\n"
PAGE_TOP = 80  # the gallery window's page starts below its title strip and buttons
# A link over the whole page, so a click anywhere in it follows the link.
LINK = '<a href="{}" style="display:block;width:100%;height:2000px">download</a>'
PAGES = {
    "/page": LINK.format("/file.bin"),
    # The frame is of another site: the same server under another host name.
    "/framed": '<iframe src="http://localhost:{port}/frame" style="border:0;width:100%;height:2000px"></iframe>',
    "/frame": LINK.format("/file.bin"),
}


class Site(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/file.bin":
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Disposition", 'attachment; filename=".hidden name.txt"')
            body = CONTENT
        elif self.path in PAGES:
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            body = ("<html><body style='margin:0'>" + PAGES[self.path].format(port=self.server.server_port) +
                    "</body></html>").encode()
        else:
            self.send_response(404)
            body = b""
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class DownloadTest(unittest.TestCase):
    def setUp(self):
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Site)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)
        self.home = Path(tempfile.mkdtemp(prefix="vx-downloads-"))
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        (self.home / "config").mkdir()
        (self.home / "config" / "user-dirs.dirs").write_text('XDG_DOWNLOAD_DIR="$HOME/Fetched"\n')
        (self.home / "Fetched").mkdir()
        self.env = {name: value for name, value in os.environ.items() if "proxy" not in name.lower()}
        self.env.update(HOME=str(self.home), XDG_DATA_HOME=str(self.home / "data"),
                        XDG_CONFIG_HOME=str(self.home / "config"), XDG_CACHE_HOME=str(self.home / "cache"),
                        WEBKIT_DISABLE_COMPOSITING_MODE="1", DIDUDA_VX_DEBUG="1", GTK_USE_PORTAL="0")
        self.env.pop("DIDUDA_VX_BRANDING", None)

    def url(self, path):
        return f"http://127.0.0.1:{self.server.server_port}{path}"

    def show(self, path, settled="ready"):
        """The page, visited twice by the gallery; `settled` is the line after which nothing loads any more (a
        frame's document counts as a visit too)."""
        page = self.url(path)
        program = Program(GALLERY, "cache-clean", page, page, env=self.env, capture_stderr=True)
        self.addCleanup(program.close)
        while program.line(timeout=30) != settled:
            pass
        self.window = program.window()
        return program

    def click_page(self):
        x, y, width, _ = geometry(self.window)
        click(x + width // 2, y + PAGE_TOP + 100)

    def chooser(self, program):
        others = [w for w in visible_windows(program.process.pid) if w != self.window]
        return others and others[0]

    def saved(self):
        """Every file below the home folder that holds the download's bytes."""
        return sorted(str(path.relative_to(self.home)) for path in self.home.rglob("*")
                      if path.is_file() and path.read_bytes() == CONTENT)

    def test_the_player_chooses_where_a_download_goes(self):
        for answer, expected in [("Escape", []), ("Return", ["Fetched/hidden name.txt"])]:
            with self.subTest(answer=answer):
                program = self.show("/page")
                self.click_page()
                # Nothing is written before the player answers the chooser, which opens in the download folder.
                wait_for(lambda: self.chooser(program), what="the file chooser")
                self.assertEqual(self.saved(), [])
                key(answer)
                wait_for(lambda: not self.chooser(program), what="the chooser to go")
                if expected:
                    wait_for(lambda: self.saved() == expected, what="the download in the download folder")
                else:
                    wait_for(lambda: any("download cancelled" in line for line in program.error_lines.queue),
                             what="the cancelled download")
                    self.assertEqual(self.saved(), [])
                program.close()

    def test_a_frame_of_another_site_starts_no_download(self):
        program = self.show("/framed", settled="done")
        self.click_page()
        wait_for(lambda: any("download refused" in line for line in program.error_lines.queue),
                 what="the refused download")
        self.assertFalse(self.chooser(program))
        self.assertEqual(self.saved(), [])


if __name__ == "__main__":
    unittest.main()
