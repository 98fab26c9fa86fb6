#!/usr/bin/env python3
"""Reads every #include line of the program's folders and reports each one that reaches past its layer.

The build writes the layers to layers.txt (cmake/VxLayers.cmake): each folder's library with the targets it
links (and which of them PUBLIC), the headers each third-party target brings, and the platform layer's
backends. A folder includes its own headers, those of the folders it links and the third-party headers of
the targets it links, each through the include path, never by a relative path into another folder. A header
includes only what its folder links PUBLIC, since whoever links the folder may include it; in platform/ the
headers of include/ are the ones others see. Inside platform/, a backend includes its own folder, include/,
internal/ and the backends listed below it; internal/ and include/ include no backend.

    tools/check_layers.py build/layers.txt

Prints each crossing as file:line and ends with status 1 when there is one.
"""
import os
import re
import sys
from dataclasses import dataclass, field
from pathlib import PurePosixPath

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = {".h", ".hpp", ".c", ".cc", ".cpp"}
HEADER_SUFFIXES = {".h", ".hpp"}


@dataclass
class Layers:
    root: str = ""
    folders: dict = field(default_factory=dict)  # folder -> its library
    links: dict = field(default_factory=dict)  # library -> the targets it links
    public: dict = field(default_factory=dict)  # library -> the targets it links PUBLIC
    header_owners: dict = field(default_factory=dict)  # first part of an #include path -> third-party target
    backends: dict = field(default_factory=dict)  # platform backend -> the backends it includes


@dataclass(frozen=True)
class Crossing:
    path: str  # relative to the source root
    line: int
    include: str
    why: str

    def __str__(self):
        return f"{self.path}:{self.line}: #include {self.include}: {self.why}"


def parse_layers(text):
    layers = Layers()
    for line in text.splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        kind, _, rest = line.partition(" ")
        if kind == "root":
            layers.root = rest
            continue
        name, *values = rest.split()
        if kind == "folder":
            layers.folders[name] = values[0]
        elif kind == "links":
            layers.links[name] = set(values)
        elif kind == "public":
            layers.public[name] = set(values)
        elif kind == "headers":
            layers.header_owners.update((value, name) for value in values)
        elif kind == "backend":
            layers.backends[name] = set(values)
        else:
            raise ValueError(f"layers: unknown line {line!r}")
    return layers


class Checker:
    def __init__(self, layers):
        self.layers = layers
        self.folder_of = {library: folder for folder, library in layers.folders.items()}

    def neighbours(self, library):
        return ", ".join(sorted(self.folder_of.get(t, t) for t in self.layers.links.get(library, ())))

    def is_seen_outside(self, source):
        """Whether the file is a header that others may include: any header of a folder, in platform/ those of
        include/ only."""
        if source.suffix not in HEADER_SUFFIXES:
            return False
        return source.parts[0] != "platform" or source.parts[1] == "include"

    def check(self, source, spelling, quoted):
        """The reason the include line crosses a layer, or None."""
        if quoted:
            beside = PurePosixPath(os.path.normpath(source.parent / spelling))
            if os.path.isfile(os.path.join(self.layers.root, beside)):
                return self.check_path(source, beside)
        first = spelling.split("/")[0]
        if first in self.layers.folders:
            return self.check_folder(source, first)
        owner = self.layers.header_owners.get(first)
        if owner:
            return self.check_third_party(source, spelling, owner)
        return None

    def check_path(self, source, reached):
        folder = source.parts[0]
        if reached.parts[0] != folder:
            return (f"reaches {reached.parts[0]}/ by a relative path; another folder's header is included as "
                    f"<{reached.parts[0]}/...>, through its library")
        if folder == "platform":
            return self.check_backend(source.parts[1], reached.parts[1])
        return None

    def check_backend(self, part, other):
        if part == other or other == "include":
            return None
        if part == "include":
            return f"a header of the layer's interfaces includes platform/{other}/, which is the layer's own"
        if part == "internal":
            return f"internal/ includes the backend {other}/; it declares what backends share, and no backend"
        if part not in self.layers.backends:
            return f"platform/{part}/ is not listed in vx_platform_backends (platform/CMakeLists.txt)"
        if other == "internal" or other in self.layers.backends[part]:
            return None
        return (f"the backend {part}/ includes {other}/, which vx_platform_backends "
                f"(platform/CMakeLists.txt) does not list below it")

    def check_folder(self, source, other):
        folder = source.parts[0]
        if other == folder:
            return None
        library = self.layers.folders[folder]
        wanted = self.layers.folders[other]
        if wanted not in self.layers.links.get(library, ()):
            return f"{folder} does not link {wanted} (its neighbours: {self.neighbours(library)})"
        if self.is_seen_outside(source) and wanted not in self.layers.public.get(library, ()):
            return (f"a header of {folder}/ includes {other}/, which {library} links PRIVATE: whoever "
                    f"includes the header needs it, so {wanted} is PUBLIC in {folder}'s link line")
        return None

    def check_third_party(self, source, spelling, owner):
        folder = source.parts[0]
        library = self.layers.folders[folder]
        if owner not in self.layers.links.get(library, ()):
            return f"<{spelling}> comes with {owner}, which {folder} does not link"
        if self.is_seen_outside(source) and owner not in self.layers.public.get(library, ()):
            return (f"a header of {folder}/ includes <{spelling}> of {owner}, which {library} links PRIVATE: "
                    f"whoever includes the header needs it, so {owner} is PUBLIC in {folder}'s link line")
        return None


def sources(root, folder):
    for directory, _, names in sorted(os.walk(os.path.join(root, folder))):
        for name in sorted(names):
            path = PurePosixPath(os.path.relpath(os.path.join(directory, name), root))
            if path.suffix in SOURCE_SUFFIXES:
                yield path


def check_tree(layers):
    """Every crossing in the folders of `layers`, and the number of include lines read."""
    checker = Checker(layers)
    crossings = []
    count = 0
    for folder in layers.folders:
        if not os.path.isdir(os.path.join(layers.root, folder)):
            raise FileNotFoundError(f"{layers.root} has no folder {folder}/ (of {layers.folders[folder]})")
        for source in sources(layers.root, folder):
            with open(os.path.join(layers.root, source), encoding="utf-8") as f:
                for number, line in enumerate(f, start=1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    count += 1
                    quoted = match.group(1) == '"'
                    why = checker.check(source, match.group(2), quoted)
                    if why:
                        spelled = f'"{match.group(2)}"' if quoted else f"<{match.group(2)}>"
                        crossings.append(Crossing(str(source), number, spelled, why))
    return crossings, count


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        layers = parse_layers(f.read())
    crossings, count = check_tree(layers)
    for crossing in crossings:
        print(crossing)
    folders = len(layers.folders)
    if crossings:
        print(f"{len(crossings)} of {count} include lines in {folders} folders cross a layer")
        return 1
    if count == 0:
        print(f"no include lines found below {layers.root}")
        return 1
    print(f"{count} include lines in {folders} folders, none crossing a layer")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
