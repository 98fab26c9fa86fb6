"""tools/check_layers.py against a small tree of its own: the crossings it must report, each named by file
and line, and the include lines it must let pass."""
import os
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import check_layers  # noqa: E402

# startup -> mainwnd -> login -> ui -> platform, as in the program; mainwnd hands ui on (PUBLIC).
LAYERS = """\
# a comment
folder platform vx_platform
links vx_platform vx_cairo PkgConfig::GTK
public vx_platform vx_cairo
folder ui vx_ui
links vx_ui vx_platform vx_cairo PkgConfig::PANGO
public vx_ui vx_platform vx_cairo
folder login vx_login
links vx_login vx_ui vx_platform
public vx_login vx_platform
folder mainwnd vx_mainwnd
links vx_mainwnd vx_login vx_ui vx_platform
public vx_mainwnd vx_ui vx_platform
folder startup vx_startup
links vx_startup vx_mainwnd vx_platform
public vx_startup
headers vx_cairo cairo.h
headers PkgConfig::PANGO pango
headers PkgConfig::GTK gtk gdk X11
backend common
backend x11 common
backend gtk x11
"""

# The tree's files, each with no include line of its own.
FILES = [
    "platform/include/platform/Window.h", "platform/internal/UiThread.h", "platform/common/Text.cpp",
    "platform/x11/Frame.h", "platform/x11/Frame.cpp", "platform/gtk/Window.h", "platform/gtk/Window.cpp",
    "ui/Image.h", "ui/Image.cpp", "ui/Paint.cpp", "login/Login.h", "login/Login.cpp", "mainwnd/Main.h",
    "mainwnd/Main.cpp", "startup/App.cpp",
]

# (file, include line, what the report says, or None where the line passes)
CASES = [
    ("login/Login.cpp", '#include "Login.h"', None),
    ("login/Login.cpp", '#include "login/Login.h"', None),
    ("login/Login.cpp", '#include "ui/Image.h"', None),
    ("login/Login.cpp", "#include <platform/Window.h>", None),
    ("login/Login.cpp", "#include <string>", None),
    ("login/Login.cpp", "#include <sys/types.h>", None),
    ("login/Login.cpp", '#include "mainwnd/Main.h"', "login does not link vx_mainwnd"),
    ("login/Login.cpp", '#include "../mainwnd/Main.h"', "reaches mainwnd/ by a relative path"),
    ("login/Login.cpp", '#include "../ui/Image.h"', "reaches ui/ by a relative path"),
    ("startup/App.cpp", '#include "mainwnd/Main.h"', None),
    ("startup/App.cpp", '#include "ui/Image.h"', "startup does not link vx_ui"),
    ("mainwnd/Main.h", '#include "ui/Image.h"', None),
    ("mainwnd/Main.h", '#include "login/Login.h"', "vx_mainwnd links PRIVATE"),
    ("mainwnd/Main.cpp", '#include "login/Login.h"', None),
    ("login/Login.cpp", "#  include <X11/Xlib.h>", "comes with PkgConfig::GTK, which login does not link"),
    ("login/Login.cpp", "#include <cairo.h>", "comes with vx_cairo, which login does not link"),
    ("ui/Image.h", "#include <cairo.h>", None),
    ("ui/Paint.cpp", "#include <pango/pangocairo.h>", None),
    ("ui/Image.h", "#include <pango/pango.h>", "of PkgConfig::PANGO, which vx_ui links PRIVATE"),
    ("platform/gtk/Window.cpp", "#include <gtk/gtk.h>", None),
    ("platform/gtk/Window.cpp", '#include "platform/Window.h"', None),
    ("platform/gtk/Window.cpp", '#include "Window.h"', None),
    ("platform/gtk/Window.cpp", '#include "../x11/Frame.h"', None),
    ("platform/gtk/Window.cpp", '#include "../internal/UiThread.h"', None),
    ("platform/gtk/Window.cpp", '#include "ui/Image.h"', "platform does not link vx_ui"),
    ("platform/gtk/Window.cpp", '#include "../common/Text.cpp"', "the backend gtk/ includes common/"),
    ("platform/x11/Frame.cpp", '#include "../gtk/Window.h"', "the backend x11/ includes gtk/"),
    ("platform/internal/UiThread.h", '#include "../gtk/Window.h"', "internal/ includes the backend gtk/"),
    ("platform/include/platform/Window.h", '#include "../../internal/UiThread.h"',
     "the layer's interfaces includes platform/internal/"),
    ("platform/include/platform/Window.h", "#include <cairo.h>", None),
    ("platform/include/platform/Window.h", "#include <gdk/gdk.h>", "which vx_platform links PRIVATE"),
]


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vx-layers-")
        self.addCleanup(shutil.rmtree, self.root)
        for name in FILES:
            path = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            Path(path).write_text("// a file of the tree\n", encoding="utf-8")
        self.layers = check_layers.parse_layers(f"root {self.root}\n" + LAYERS)

    def test_each_include_line(self):
        for name, line, why in CASES:
            with self.subTest(file=name, line=line):
                path = Path(self.root, name)
                original = path.read_text(encoding="utf-8")
                path.write_text(original + "\n" + line + "\n", encoding="utf-8")
                try:
                    crossings, _ = check_layers.check_tree(self.layers)
                finally:
                    path.write_text(original, encoding="utf-8")
                if why is None:
                    self.assertEqual([str(c) for c in crossings], [])
                else:
                    self.assertEqual(len(crossings), 1, [str(c) for c in crossings])
                    self.assertTrue(str(crossings[0]).startswith(f"{name}:3: #include "), crossings[0])
                    self.assertIn(why, crossings[0].why)

    def test_every_crossing_of_a_file_is_reported(self):
        Path(self.root, "login/Login.cpp").write_text(
            '#include "ui/Image.h"\n#include "mainwnd/Main.h"\n// #include "mainwnd/Main.h"\n'
            "#include <X11/Xlib.h>\n", encoding="utf-8")
        crossings, count = check_layers.check_tree(self.layers)
        self.assertEqual(count, 3)
        self.assertEqual([(c.path, c.line) for c in crossings],
                         [("login/Login.cpp", 2), ("login/Login.cpp", 4)])

    def test_a_folder_missing_from_the_tree_fails_the_check(self):
        shutil.rmtree(os.path.join(self.root, "startup"))
        with self.assertRaises(FileNotFoundError):
            check_layers.check_tree(self.layers)


if __name__ == "__main__":
    unittest.main()
