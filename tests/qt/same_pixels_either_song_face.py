#!/usr/bin/python3
"""Draws the window, the dialogs, every caption and the menu bar once with the
converted Song face installed beside the suite and once from a copy of the
suite that has no such file beside it (the PCF), and requires every picture
to be the same, pixel for pixel.

usage: same_pixels_either_song_face.py SUITE COPY_WITHOUT_FONT
"""
import os
import subprocess
import sys
import tempfile


def pictures(suite, folder):
    env = dict(os.environ, PRICECALC_TEST_ARTIFACTS=folder)
    subprocess.run([suite], env=env, check=True, stdout=subprocess.DEVNULL)
    names = sorted(n for n in os.listdir(folder) if n.endswith(".png"))
    if not names:
        sys.exit(f"{suite} drew no pictures")
    return names


def main(suite, without_font):
    with tempfile.TemporaryDirectory() as work:
        converted, packaged = os.path.join(work, "converted"), os.path.join(work, "packaged")
        names = pictures(suite, converted)
        if pictures(without_font, packaged) != names:
            sys.exit("the two runs drew different sets of pictures")
        differing = []
        for name in names:
            result = subprocess.run(["compare", "-metric", "AE", os.path.join(converted, name),
                                     os.path.join(packaged, name), "null:"], capture_output=True, text=True)
            if result.returncode != 0:
                differing.append(f"{name}: {result.stderr.strip()} pixels differ")
        if differing:
            sys.exit("\n".join(differing))
        print(f"{len(names)} pictures the same with either face")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
