#!/usr/bin/env python3
"""Packs downloadable levels and writes the content server's folder.

Each package is a zip named by the lower-case level name (spaces kept, no extension) holding
  Scenes/<Level Name>.json       the scene, named exactly as the level
  Audios/Music/<Song>.ogg        its song (stored: already compressed)
  Audios/Music/<Song>.json       the song's beat metadata
  Textures/<Song>/*.png          the level's pictures (stored)
next to the version document VireonVersion.json, under <out>/Vireon2/<version>/.

Entries carry a fixed date and sorted order, so the same input gives the same bytes.

Usage: pack.py --content DIR --out DIR --version 1.0.3 --level "Name|Song" [--level ...]
"""
import argparse
import hashlib
import json
import os
import sys
import zipfile

FIXED_DATE = (2020, 1, 1, 0, 0, 0)


def add(z, name, path, compress):
    info = zipfile.ZipInfo(name, FIXED_DATE)
    info.compress_type = zipfile.ZIP_DEFLATED if compress else zipfile.ZIP_STORED
    info.external_attr = 0o644 << 16
    with open(path, "rb") as f:
        z.writestr(info, f.read(), compresslevel=9 if compress else None)


def pack_level(content, folder, level, song):
    entries = [
        (f"Scenes/{level}.json", os.path.join(content, "Scenes", level + ".json"), True),
        (f"Audios/Music/{song}.ogg", os.path.join(content, "Audios", "Music", song + ".ogg"), False),
        (f"Audios/Music/{song}.json", os.path.join(content, "Audios", "Music", song + ".json"), True),
    ]
    # The level's pictures: everything under Textures/<Song>/ (PNG is compressed already).
    tex = os.path.join(content, "Textures", song)
    if os.path.isdir(tex):
        for f in sorted(os.listdir(tex)):
            entries.append((f"Textures/{song}/{f}", os.path.join(tex, f), False))
    for _, path, _ in entries:
        if not os.path.isfile(path):
            raise SystemExit(f"pack: {level}: missing {path}")
    out = os.path.join(folder, level.lower())
    tmp = out + ".part"
    with zipfile.ZipFile(tmp, "w") as z:
        for name, path, compress in sorted(entries):
            add(z, name, path, compress)
    os.replace(tmp, out)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--content", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("--level", action="append", default=[], help="Level Name|Song")
    a = ap.parse_args()
    folder = os.path.join(a.out, "Vireon2", a.version)
    os.makedirs(folder, exist_ok=True)
    lengths = {}
    digest = hashlib.md5()
    for entry in a.level:
        level, song = entry.split("|")
        path = pack_level(a.content, folder, level, song)
        lengths[level.lower()] = os.path.getsize(path)
        with open(path, "rb") as f:
            digest.update(f.read())
    # VersionData: the client reads "version" and "bundleLength"; md5 covers the packages in
    # level order, dailysongmd5 is unused and empty.
    doc = {"version": a.version, "md5": digest.hexdigest(), "dailysongmd5": "",
           "isNeedUpdate": False, "bundleLength": lengths}
    tmp = os.path.join(folder, "VireonVersion.json.part")
    with open(tmp, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    os.replace(tmp, os.path.join(folder, "VireonVersion.json"))
    for k, v in lengths.items():
        print(f"pack: {k}: {v} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
