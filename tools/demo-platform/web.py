"""What the login and game sides share: page templates, cookies and cacheable files.

Templates live in pages/ and use string.Template placeholders ($name). Every value is HTML-escaped unless
it is wrapped in Raw, which is meant for fragments the sides build themselves from escaped parts.
"""
import hashlib
import html
import string
from email.utils import formatdate
from http.cookies import CookieError, SimpleCookie
from pathlib import Path

PAGES = Path(__file__).resolve().parent / "pages"
HTML = "text/html; charset=utf-8"
NO_STORE = ("Cache-Control", "no-store")


class Raw(str):
    """A fragment of HTML that goes into a template unescaped."""


def escape(value):
    return value if isinstance(value, Raw) else html.escape(str(value), quote=True)


def read_page(name):
    return (PAGES / name).read_text(encoding="utf-8")


def render(name, **values):
    """The template pages/<name> with every $placeholder filled; a missing value is an error."""
    return string.Template(read_page(name)).substitute({key: escape(value) for key, value in values.items()})


def send_page(request, status, page, headers=()):
    request.send_bytes(status, page.encode("utf-8"), HTML, (NO_STORE, *headers))


def read_cookie(request, name):
    """The value of the request's cookie of that name, or None; a malformed Cookie header has none."""
    jar = SimpleCookie()
    try:
        jar.load(request.headers.get("Cookie", ""))
    except CookieError:
        return None
    morsel = jar.get(name)
    return morsel.value if morsel else None


def cookie_header(name, value, max_age, now):
    """A Set-Cookie value with both kinds of expiry, so that every cookie store keeps it on disk."""
    expires = formatdate(now + max_age, usegmt=True)
    return ("Set-Cookie",
            f"{name}={value}; Max-Age={max_age}; Expires={expires}; Path=/; HttpOnly; SameSite=Lax")


class CachedFile:
    """A file a browser may keep for an hour, with an ETag that answers revalidation with 304."""

    MAX_AGE = 3600

    def __init__(self, body, content_type):
        self.body = body
        self.content_type = content_type
        self.etag = '"' + hashlib.sha256(body).hexdigest()[:20] + '"'

    def status(self, request):
        """304 when the request names this file's ETag, 200 otherwise."""
        asked = request.headers.get("If-None-Match", "")
        return 304 if self.etag in [tag.strip() for tag in asked.split(",")] else 200

    def send(self, request):
        """Sends the file or 304; answers the status it sent."""
        headers = [("Cache-Control", f"public, max-age={self.MAX_AGE}"), ("ETag", self.etag)]
        if self.status(request) == 304:
            request.send_response(304)
            for name, value in headers:
                request.send_header(name, value)
            request.end_headers()
            return 304
        request.send_bytes(200, self.body, self.content_type, headers)
        return 200
