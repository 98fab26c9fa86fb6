"""The publisher's side of the demo platform: the root's revocation list (CRL) at the distribution point that
the throw-away code-signing certificates name, http://crl.diduda-vx.test/pki/root.crl.

That host is no real one: the program reaches it with the demo platform as its HTTP proxy
(http_proxy=<the platform's address>, no_proxy=127.0.0.1,localhost), and the platform answers requests in
absolute form for the hosts of its sides (and for itself), as a proxy would pass them on.

GET /pki/root.crl sends --crl (default: root.crl in the --offers folder, which the build copies from
build/pki/crl.der), Content-Type application/pkix-crl.

Settings, changed through /control/pki?key=value (all back to these by /control/reset):
    crl      current (default), or expired: the root's earlier list, out of date since yesterday
             (--crl-expired, default root-expired.crl in the --offers folder)
    status   the status of the answer (default 200)
"""
import threading
from pathlib import Path

HOST = "crl.diduda-vx.test"
PATH = "/pki/root.crl"


def add_arguments(parser):
    group = parser.add_argument_group("publisher side")
    group.add_argument("--crl", help="the CRL served at the distribution point (default: root.crl of --offers)")
    group.add_argument("--crl-expired", help="an out-of-date CRL (default: root-expired.crl of --offers)")


def make_side(platform):
    return PkiSide(platform)


class PkiSide:
    def __init__(self, platform):
        offers = Path(platform.args.offers) if platform.args.offers else None
        self.files = {
            "current": Path(platform.args.crl) if platform.args.crl else offers and offers / "root.crl",
            "expired": Path(platform.args.crl_expired) if platform.args.crl_expired
            else offers and offers / "root-expired.crl",
        }
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        with self.lock:
            self.settings = {}

    def control(self, changes):
        for key, value in changes.items():
            if key not in {"crl", "status"}:
                raise ValueError(f"unknown setting {key}")
            if key == "crl" and value not in self.files:
                raise ValueError(f"no such list {value}")
        with self.lock:
            self.settings.update(changes)

    def hosts(self):
        return {HOST}

    def routes(self):
        return {PATH: self.crl}

    def crl(self, request):
        with self.lock:
            status = int(self.settings.get("status", 200))
            path = self.files[self.settings.get("crl", "current")]
        if not path or not path.is_file():
            return request.send_text(404, "no revocation list here\n")
        body = path.read_bytes() if status == 200 else b""
        request.send_bytes(status, body, "application/pkix-crl")
