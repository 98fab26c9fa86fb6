#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into corpus/<target>/, and signature_seed.h: the root, its CRL
and the content of the signed seed file. The signing keys are made in a temporary folder and thrown away, so every
run makes a new root (and a new header); the seeds stay valid for ten years."""
import os
import shutil
import struct
import subprocess
import tempfile
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
CORPUS = HERE / "corpus"
SIGNED_CONTENT = b"\x7fELF seed program: any bytes that a signer signed\n"


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode("utf-8"))


def zip_bytes(members, compression=zipfile.ZIP_STORED):
    path = Path(tempfile.mkstemp(suffix=".zip")[1])
    with zipfile.ZipFile(path, "w", compression) as archive:
        for name, content in members:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 2, 3, 4, 6))
            info.compress_type = compression
            archive.writestr(info, content)
    data = path.read_bytes()
    path.unlink()
    return data


def signed(pki, signers, content=SIGNED_CONTENT, extra=()):
    with tempfile.TemporaryDirectory() as work:
        (Path(work) / "content").write_bytes(content)
        command = ["openssl", "cms", "-sign", "-binary", "-outform", "DER", "-in", f"{work}/content",
                   "-out", f"{work}/sig", "-certfile", f"{pki}/root.pem", *extra]
        for signer in signers:
            command += ["-signer", f"{pki}/{signer}.pem", "-inkey", f"{pki}/{signer}.key"]
        subprocess.run(command, check=True)
        signature = (Path(work) / "sig").read_bytes()
    return content + signature + struct.pack("<Q", len(signature)) + b"DVXSIG01"


def signature_seeds():
    with tempfile.TemporaryDirectory() as pki:
        subprocess.run(["bash", str(HERE.parent / "tools/sign/make-test-pki.sh"), pki], check=True,
                       stdout=subprocess.DEVNULL)
        write("code_signature", "good", signed(pki, ["signer"]))
        write("code_signature", "expired_signer", signed(pki, ["expired"]))
        write("code_signature", "tls_signer", signed(pki, ["tls"]))
        write("code_signature", "two_signers", signed(pki, ["signer", "other"]))
        write("code_signature", "no_signed_attributes", signed(pki, ["signer"], extra=["-noattr"]))
        write("code_signature", "trailer_only", struct.pack("<Q", 1) + b"DVXSIG01")
        write("code_signature", "length_past_start", b"x" + struct.pack("<Q", 2) + b"DVXSIG01")
        root = (Path(pki) / "root.pem").read_text()
        crl = (Path(pki) / "crl.pem").read_text()
    (HERE / "signature_seed.h").write_text(
        "#pragma once\n// Made by make_seeds.py with the signed seeds in corpus/code_signature/: the root that\n"
        "// signed them, its revocation list and the content of the seed files.\n#include <string_view>\n\n"
        "namespace vxfuzz {\n\n"
        f"inline constexpr std::string_view kSeedRootPem = R\"PEM({root})PEM\";\n"
        f"inline constexpr std::string_view kSeedCrlPem = R\"PEM({crl})PEM\";\n"
        "inline constexpr std::string_view kSeedContent = "
        + "\"" + "".join(f"\\x{b:02x}" for b in SIGNED_CONTENT) + "\";\n\n}  // namespace vxfuzz\n")


def main():
    shutil.rmtree(CORPUS, ignore_errors=True)
    # command_line: 4 bytes of window id, a length-prefixed address, then any command line.
    write("command_line", "frame", b"\x01\x02\x03\x04http://127.0.0.1/game?svname=S1/\\/usr/bin/diduda-vx"
          b" -frameWnd=41943049 -gameurl=http://127.0.0.1:47810/play_gamecode/svname=%E5%8F%8C/")
    write("command_line", "uninstall", b"\0\0\0\0-u\\/home/p/.local/share/x/diduda-vx -u")
    write("command_line", "replace", b"\xff\xff\xff\xff\\-d /home/p/.local/share/x/diduda-vx")
    write("hotkey_text", "ctrl_shift", b"\x05\x06Ctrl+Shift+A")
    write("hotkey_text", "function", b"\x20\x00F10")
    write("hotkey_text", "plus_key", b"\x01\x03Alt+Num+")
    write("server_name", "escaped", b"\x01\x00\xe5\x8f\x8c\\http://127.0.0.1:47810/play_gamecode?svname=%E5%8F%8C%E7%BA%BF1%E5%8C%BA/x")
    write("server_name", "bad_escapes", b"\x00\x01%zz%4\\svname=%E5%8F%GG%ff/%")
    write("login_url", "query", b"\x00\x1a\x2b\x3c\x4d\x5e\x01http://127.0.0.1:47810/login?from=vx")
    write("login_url", "slash", b"\x00\x1a\x2b\x3c\x4d\x5e\x01http://127.0.0.1:47810/login/")
    write("login_url", "no_mac", b"\x00\x00\x00\x00\x00\x00\x00http://127.0.0.1:47810")
    write("version_answer", "address", "http://127.0.0.1:47810/download/diduda-vx-1.0.2.0")
    write("version_answer", "no_update", "-1")
    write("version_answer", "saturating", "  -99999999999999999999 and more")
    write("version_answer", "blanks", "\t\v 2147483648abc")
    write("brand_strings", "table", "# branding\n102\t汐岚网\n114\thttp://127.0.0.1:47810\n118\t/cache/x\\0\\0\\0\n"
          "119\tsub\\\\path\\tand\\nlines\r\n999999999\tlast\n")
    write("brand_strings", "odd", "12\n\t\n1234567890\ttoo long\n-1\tneg\n7\ttrailing \\\n8\t\\q\r\r\n")
    write("ini", "settings", b"\x07Setting\x05start\x04 1001\x07Setting\x0ascreentoggle"
          b"\xef\xbb\xbf[Setting]\r\nstart=1001\r\nscreentoggle = F10\r\nfullscreen='F11'\r\n")
    write("ini", "sections", b"\x03abc\x01k\x05value\x03ABC\x01K[abc]\nk=1\n[ other ]\r  k = \"2\"\r[abc]\nk=3")
    write("zip_extract", "defaults", zip_bytes([("systemset.ini", b"[Setting]\r\nstart=0\r\n"),
                                                ("uninstall.ico", b"\0\0\1\0" + bytes(60))]))
    write("zip_extract", "deflated_folders", zip_bytes([("data/", b""), ("data/maps/m1.txt", b"map " * 40),
                                                        ("data\\win\\path.txt", b"backslashes")],
                                                       zipfile.ZIP_DEFLATED))
    write("zip_extract", "hostile_names", zip_bytes([("../../escape.txt", b"up"), ("/abs/olute.txt", b"abs"),
                                                     ("C:\\drive.txt", b"drive"), ("a/./b/../c.txt", b"dots"),
                                                     ("./systemset.ini", b"replaced?"), ("..", b""),
                                                     ("na\xefme.txt".encode("latin-1").decode("utf-8", "replace"), b"")]))
    damaged = bytearray(zip_bytes([("crc.txt", b"checksum damaged")]))
    at = damaged.find(b"PK\x03\x04") + 14
    damaged[at] ^= 0xFF
    write("zip_extract", "damaged", bytes(damaged))
    signature_seeds()


if __name__ == "__main__":
    main()
