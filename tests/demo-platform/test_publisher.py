"""The demo platform's publisher side: the revocation list at the certificates' distribution point, reached
with the platform as the HTTP proxy, and nothing else that a proxy could be asked for."""
import http.client
import tempfile
import unittest
import urllib.error
import urllib.parse
from pathlib import Path

from demo_platform import DemoPlatform

POINT = "http://crl.diduda-vx.test/pki/root.crl"


class PublisherTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        lists = Path(cls.folder.name)
        (lists / "current.crl").write_bytes(b"\x30\x82current")
        (lists / "expired.crl").write_bytes(b"-----BEGIN X509 CRL-----expired")
        cls.platform = DemoPlatform("--crl", str(lists / "current.crl"), "--crl-expired", str(lists / "expired.crl"))

    @classmethod
    def tearDownClass(cls):
        cls.platform.stop()
        cls.folder.cleanup()

    def setUp(self):
        self.platform.control("reset")

    def through_proxy(self, address):
        """GET of an address in absolute form, as a client that uses the platform as its proxy sends it."""
        port = urllib.parse.urlsplit(self.platform.base_url).port
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        try:
            connection.request("GET", address)
            answer = connection.getresponse()
            return answer.status, answer.getheader("Content-Type"), answer.read()
        finally:
            connection.close()

    def test_the_list_at_the_distribution_point_and_its_fault_modes(self):
        cases = [
            ("", 200, b"\x30\x82current"),
            ("crl=expired", 200, b"-----BEGIN X509 CRL-----expired"),
            ("status=404", 404, b""),
        ]
        for settings, status, body in cases:
            with self.subTest(settings=settings):
                self.platform.control("reset")
                if settings:
                    self.platform.control("pki?" + settings)
                self.assertEqual(self.through_proxy(POINT), (status, "application/pkix-crl", body))
        requests = [line.split("\t")[0] for line in self.platform.control("requests").splitlines()]
        self.assertEqual(requests, [POINT])  # the log was reset before the last case

    def test_it_answers_only_for_the_hosts_it_plays(self):
        status, _, _ = self.through_proxy("http://example.com/pki/root.crl")
        self.assertEqual(status, 502)
        status, _, body = self.through_proxy(self.platform.base_url + "/control/requests")
        self.assertEqual(status, 200)
        self.assertEqual(body.decode().split("\t")[0], "http://example.com/pki/root.crl")

    def test_unknown_settings_are_refused(self):
        for settings in ("crl=older", "colour=red"):
            with self.subTest(settings=settings):
                with self.assertRaises(urllib.error.HTTPError):
                    self.platform.control("pki?" + settings)


if __name__ == "__main__":
    unittest.main()
