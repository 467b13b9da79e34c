#!/usr/bin/env python3
"""Writes the seed corpus of one fuzzing target (tools/fuzz/run.sh) into a folder: a few small
examples of what the reader takes, and of the hostile files it must refuse.

    python3 tools/fuzz/make_seeds.py TARGET FOLDER
"""
import json
import os
import shutil
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tools" / "bad_input"))
import hostile  # noqa: E402

MAX_SEED = 65536  # the runs' -max_len


def small_library():
    """A library of one symbol placing a picture, with a label, a key and a path."""
    return json.dumps({
        "format": "romp-library/1", "stage": {"width": 1024, "height": 768, "fps": 50, "color": "#FFFFFF"},
        "root": "Main",
        "pictures": {"p": {"file": "pictures/p.svg", "width": 10, "height": 10, "originX": 5, "originY": 5}},
        "paths": {"road": {"points": [[0, 0], [10, 5], [20, 0]]}},
        "symbols": {"Main": {"frames": 2, "labels": {"Start": 1},
                             "layers": [{"instance": "pic", "picture": "p", "from": 1, "to": 2,
                                         "keys": [{"frame": 1, "x": 3, "y": 4, "alpha": 0.5}]}]}}})


def seeds(target):
    """(name, bytes) of the target's seeds."""
    if target == "library":
        out = [("small.json", small_library().encode())]
        for f in (REPO / "tests/demo/library.json", REPO / "assets/quit-50fps.json"):
            if f.stat().st_size <= MAX_SEED:
                out.append((f.name, f.read_bytes()))
        return out
    if target == "svg_limits":
        pictures = sorted((REPO / "assets/pictures").glob("*.svg"))[:40]
        out = [(f.name, f.read_bytes()) for f in pictures]
        out += [("hostile_%02d.svg" % i, text.encode()) for i, (_, text, _) in enumerate(hostile.hostile_svgs(points=200))]
        return [(n, b) for n, b in out if len(b) <= MAX_SEED]
    if target == "mp3":
        sounds = sorted((REPO / "assets/son").rglob("*.mp3"), key=lambda f: f.stat().st_size)[:6]
        return [(f.name, f.read_bytes()) for f in sounds] + [("lowest_bitrate.mp3", hostile.long_mp3(72 * 60))]
    if target == "png_header":
        return [("rgba.png", hostile.png_bomb(48, 20)), ("bits.png", hostile.png_bomb(64, 64, 1, 0)),
                ("bomb_header.png", hostile.png_header(30000, 30000)), ("wide.png", hostile.png_header(0x7FFFFFFF, 1))]
    sys.exit("unknown target " + target)


def main(argv):
    target, folder = argv
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in seeds(target):
        Path(folder, name).write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
