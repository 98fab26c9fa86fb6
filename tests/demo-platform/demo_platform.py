"""The demo platform as a test fixture: server.py on a free loopback port, and a client with its own cookies."""
import http.cookiejar
import json
import os
import subprocess
import sys
import tempfile
import urllib.error
import urllib.parse
import urllib.request
from pathlib import Path

TOOLS = Path(__file__).resolve().parents[2] / "tools" / "demo-platform"
MAC_PATH = "/login/mac/00-1A-2B-3C-4D-5E/"


class DemoPlatform:
    """Starts server.py --port 0; its access log goes to a file that tests may read (log_text)."""

    def __init__(self, *arguments):
        self.log = tempfile.NamedTemporaryFile(prefix="demo-platform-", suffix=".log")
        self.process = subprocess.Popen([sys.executable, str(TOOLS / "server.py"), "--port", "0", *arguments],
                                        stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.process.stdout.readline()
        if not line.strip().isdigit():
            self.stop()
            raise RuntimeError(f"the demo platform did not start: {line!r}")
        self.base_url = f"http://127.0.0.1:{int(line)}"

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        self.process.stdout.close()
        self.log.close()

    def log_text(self):
        return Path(self.log.name).read_text(encoding="utf-8", errors="replace")

    def url(self, path):
        return self.base_url + path

    def control(self, what):
        with urllib.request.urlopen(self.url("/control/" + what), timeout=10) as answer:
            return answer.read().decode("utf-8")

    def state(self, side):
        return json.loads(self.control(side + "/state"))

    def proxy_environment(self):
        """Makes this platform a program's HTTP proxy, so that the program reaches the hosts it plays (the
        publisher's revocation list at the code-signing certificates' distribution point); loopback
        addresses stay direct."""
        return {"http_proxy": self.base_url, "no_proxy": "127.0.0.1,localhost"}


def launcher_environment(home, branding):
    """The environment of a launcher in a fresh home, branded for a demo platform (--branding-out), its
    debug channel on, started as the first copy (no login slot inherited)."""
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               DIDUDA_VX_BRANDING=branding, DIDUDA_VX_UNINSTALL_DIR=os.path.join(home, "uninstall"),
               DIDUDA_VX_DEBUG="1")
    env.pop("DIDUDA_VX_SLOT", None)
    return env


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


class Browser:
    """An HTTP client with a cookie jar; answers (status, headers, text) and never raises for a status."""

    def __init__(self, platform, follow_redirects=True):
        self.platform = platform
        self.cookies = http.cookiejar.CookieJar()
        handlers = [urllib.request.HTTPCookieProcessor(self.cookies)]
        if not follow_redirects:
            handlers.append(NoRedirect())
        self.opener = urllib.request.build_opener(*handlers)

    def request(self, path, form=None, headers=None):
        data = urllib.parse.urlencode(form).encode("utf-8") if form is not None else None
        request = urllib.request.Request(self.platform.url(path), data=data, headers=headers or {})
        try:
            with self.opener.open(request, timeout=10) as answer:
                return answer.status, answer.headers, answer.read()
        except urllib.error.HTTPError as error:
            with error:
                return error.code, error.headers, error.read()

    def get(self, path, headers=None):
        status, headers, body = self.request(path, headers=headers)
        return status, headers, body.decode("utf-8")

    def post(self, path, form):
        status, headers, body = self.request(path, form=form)
        return status, headers, body.decode("utf-8")

    def log_in(self, account="旅人", password="pw", remember=True, path=MAC_PATH):
        form = {"action": "login", "account": account, "password": password}
        if remember:
            form["remember"] = "1"
        return self.post(path, form)
