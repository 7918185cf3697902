#!/usr/bin/env python3
"""Generates the demo's built-in data: the model tables, the bitmaps, the icon
and the Windows resource script for them.

    generate.py            writes every file into app/data (the committed copies)
    generate.py --out DIR  writes them into DIR instead, same layout
    generate.py --check    writes nothing; exits 1 if a committed file differs
                           from what the generator makes now, or a picture
                           does not play its role (check_images.py)

Python 3 standard library only.  The output is the same on every machine (see
detmath.py), so the committed files can be checked byte for byte.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True     # keep the source folder clean

import check_images        # noqa: E402
import imagefiles          # noqa: E402
import pictures            # noqa: E402
import icon                # noqa: E402
import make_resources      # noqa: E402
import write_model         # noqa: E402

DATA_DIR = os.path.dirname(HERE)


def all_files():
    """{path relative to app/data: bytes}."""
    files = {}
    for name, text in write_model.model_files().items():
        files[name] = text.encode("ascii")
    wing, wing_alpha = pictures.wing_pictures()
    images = {
        "back.bmp": pictures.back_picture(),
        "flash.bmp": pictures.flash_picture(),
        "reflect.bmp": pictures.reflect_picture(),
        "wing.bmp": wing,
        "twing.bmp": wing_alpha,
    }
    for name, pixels in images.items():
        files["images/" + name] = imagefiles.bmp_24(pixels)
    files["images/vantrel.ico"] = imagefiles.ico([icon.icon_picture(s) for s in icon.ICON_SIZES])
    files["vantrel.rc"] = make_resources.windows_script(make_resources.read_list()).encode("ascii")
    return files


def write(files, root):
    for name, data in sorted(files.items()):
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def check(files, root):
    stale = []
    for name, data in sorted(files.items()):
        path = os.path.join(root, name)
        try:
            with open(path, "rb") as f:
                same = f.read() == data
        except OSError:
            same = False
        if not same:
            stale.append(name)
    for name in stale:
        print("out of date: app/data/%s (run app/data/gen/generate.py)" % name)
    problems = check_images.check_images(files)
    for problem in problems:
        print("picture: " + problem)
    return not stale and not problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=DATA_DIR, help="folder to write into")
    parser.add_argument("--check", action="store_true", help="compare with the committed files")
    args = parser.parse_args()
    files = all_files()
    if args.check:
        return 0 if check(files, args.out) else 1
    write(files, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
