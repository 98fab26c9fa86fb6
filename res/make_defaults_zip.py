#!/usr/bin/env python3
"""Packs the default data: make_defaults_zip.py OUTPUT MEMBER_FILE...

Each file becomes one deflated member under its own file name, without folders, stamped with one fixed
time so that every build makes the same archive.
"""
import os
import sys
import zipfile

STAMP = (2016, 8, 18, 9, 57, 20)

with zipfile.ZipFile(sys.argv[1], "w") as archive:
    for path in sys.argv[2:]:
        member = zipfile.ZipInfo(os.path.basename(path), date_time=STAMP)
        member.compress_type = zipfile.ZIP_DEFLATED
        member.external_attr = 0o644 << 16
        with open(path, "rb") as source:
            archive.writestr(member, source.read())
