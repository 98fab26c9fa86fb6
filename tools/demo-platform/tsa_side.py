"""The time-stamping side of the demo platform: an RFC 3161 authority for signing releases with a time stamp.

POST /tsa with a DER time-stamp request (Content-Type application/timestamp-query) answers the DER reply,
signed by --tsa-cert/--tsa-key through `vx-sign tsa` (--sign-tool). Without those options it answers 503.

Settings, changed through /control/tsa?key=value (all back to these by /control/reset):
    at      stamp this time (seconds since 1970) instead of now: a signature stamped in the past
    status  the status of the answer (default 200)
"""
import subprocess


def add_arguments(parser):
    group = parser.add_argument_group("time-stamping side")
    group.add_argument("--sign-tool", help="the vx-sign program, which answers the requests")
    group.add_argument("--tsa-cert", help="the authority's certificate (PEM)")
    group.add_argument("--tsa-key", help="the authority's key (PEM)")


def make_side(platform):
    return TsaSide(platform)


class TsaSide:
    def __init__(self, platform):
        self.args = platform.args
        self.settings = {}

    def reset(self):
        self.settings = {}

    def control(self, changes):
        for key in changes:
            if key not in {"at", "status"}:
                raise ValueError(f"unknown setting {key}")
        self.settings.update(changes)

    def routes(self):
        return {}

    def post_routes(self):
        return {"/tsa": self.stamp}

    def stamp(self, request):
        if not (self.args.sign_tool and self.args.tsa_cert and self.args.tsa_key):
            return request.send_text(503, "no time-stamping authority configured\n")
        command = [self.args.sign_tool, "tsa", "--cert", self.args.tsa_cert, "--key", self.args.tsa_key]
        settings = dict(self.settings)
        if "at" in settings:
            command += ["--at", settings["at"]]
        answer = subprocess.run(command, input=request.body, capture_output=True, check=False)
        if answer.returncode != 0:
            return request.send_text(500, answer.stderr.decode("utf-8", "replace"))
        request.send_bytes(int(settings.get("status", 200)), answer.stdout, "application/timestamp-reply")
