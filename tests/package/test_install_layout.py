"""`cmake --install` of the build into a scratch prefix: the program where a distribution keeps programs,
unchanged (its signature covers every byte), the menu entry and the icon theme's icons that the entry
names."""
import os
import shutil
import struct
import subprocess
import tempfile
import unittest

BUILD = os.environ["VX_BUILD_DIR"]
PROGRAM = os.environ["VX_PROGRAM"]
SIZES = (16, 24, 32, 48, 64, 128, 256)
ENTRY = "share/applications/kelvo/《霜鼎》加强版/《霜鼎》加强版.desktop"


def entry_values(path):
    with open(path, encoding="utf-8") as f:
        return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n" and header[12:16] == b"IHDR", path
    return struct.unpack(">II", header[16:24])


class InstallLayoutTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="vx-prefix-")
        subprocess.run([os.environ.get("CMAKE_COMMAND", "cmake"), "--install", BUILD, "--prefix", cls.prefix],
                       check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.prefix, relative)

    def test_installs_the_program_its_entry_and_icons_and_nothing_else(self):
        files = sorted(os.path.relpath(os.path.join(top, name), self.prefix)
                       for top, _, names in os.walk(self.prefix) for name in names)
        expected = sorted(["bin/diduda-vx", ENTRY, "share/icons/hicolor/scalable/apps/diduda-vx.svg",
                           "share/icons/hicolor/scalable/apps/diduda-vx-273.svg", "share/man/man6/diduda-vx.6.gz"] +
                          [f"share/icons/hicolor/{s}x{s}/apps/diduda-vx{n}.png" for s in SIZES for n in ("", "-273")])
        self.assertEqual(files, expected)
        with open(PROGRAM, "rb") as built, open(self.path("bin/diduda-vx"), "rb") as installed:
            self.assertTrue(built.read() == installed.read(), "the installed program differs from the signed build")
        self.assertEqual(os.stat(self.path("bin/diduda-vx")).st_mode & 0o777, 0o755)
        # The window's icon (180) under the program's name, the tray picture (273) under the name the tray item
        # gives StatusNotifier hosts.
        for size in SIZES:
            for name, picture in (("diduda-vx", 180), ("diduda-vx-273", 273)):
                with self.subTest(size=size, name=name):
                    installed = self.path(f"share/icons/hicolor/{size}x{size}/apps/{name}.png")
                    self.assertEqual(png_size(installed), (size, size))
                    with open(installed, "rb") as f, \
                            open(os.path.join(BUILD, f"res/skin/icon-{picture}-{size}.png"), "rb") as built:
                        self.assertTrue(f.read() == built.read(), f"{name} is not picture {picture}")

    def test_the_menu_entry_is_valid_and_names_what_is_installed(self):
        validation = subprocess.run(["desktop-file-validate", self.path(ENTRY)], capture_output=True, text=True)
        self.assertEqual((validation.returncode, validation.stdout + validation.stderr), (0, ""))
        values = entry_values(self.path(ENTRY))
        program, argument = values["Exec"].split(" ")
        self.assertTrue(os.path.isfile(self.path(os.path.join("bin", program))), values["Exec"])
        self.assertEqual(argument, "1")
        self.assertTrue(os.path.isfile(self.path(f"share/icons/hicolor/48x48/apps/{values['Icon']}.png")))


if __name__ == "__main__":
    unittest.main()
