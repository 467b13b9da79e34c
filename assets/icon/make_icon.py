#!/usr/bin/env python3
"""Draws the desktop icon: Mirou the cat's head, from the characters' own drawing code, on a
rounded tile of day sky and grass. Writes romp.svg beside this file and, with rsvg-convert,
the PNG sizes the desktop's icon theme looks for first.

usage: make_icon.py            # write romp.svg and romp-<N>.png
       make_icon.py --check    # exit 1 if romp.svg differs from what this draws
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "art"))

import characters  # noqa: E402
import svg  # noqa: E402

SIZE = 256          # the tile, in the icon's own units
PNG_SIZES = (48, 64, 128, 256)
# Mirou's head, ears included, spans about 64 x 78 units around (0, -43) in the characters'
# coordinates: at this scale it fills most of the tile and reads at 48 px.
HEAD_SCALE = 2.5
HEAD_CENTRE = (0, -43)


def draw():
    d = svg.Doc(SIZE, SIZE, "romp_icon")
    tile = svg.rounded_rect_d(8, 8, SIZE - 16, SIZE - 16, 52)
    sky = d.linear([(0, svg.SKY_DAY[0]), (1, svg.SKY_DAY[1])])
    d.path(tile, sky)
    # A hill of grass across the lower part, clipped to the tile; no outline on the background.
    with d.group(clip=d.clip(tile)):
        d.ellipse(128, 292, 190, 96, "#5AA83B")
        d.ellipse(128, 298, 180, 92, "#7BC950")
        d.ellipse(76, 220, 40, 9, "#A5DE7A", opacity=0.7)
    # The head stands on the hill, with its flat shadow, lit from the top left like the toy.
    d.shadow(128, 222, 60, 9)
    c = characters.SPECIES["mirou"]
    pose = characters.pose("idle")
    x = SIZE / 2 - HEAD_CENTRE[0] * HEAD_SCALE
    y = 128 - HEAD_CENTRE[1] * HEAD_SCALE
    with d.group(transform="translate(%s,%s) scale(%s)" % (svg.f(x), svg.f(y), svg.f(HEAD_SCALE))):
        characters.draw_head(d, "mirou", c, pose)
    return d.text()


def main():
    text = draw()
    path = os.path.join(HERE, "romp.svg")
    if sys.argv[1:] == ["--check"]:
        with open(path) as f:
            sys.exit(0 if f.read() == text else "make_icon: romp.svg differs from what make_icon.py draws")
    with open(path, "w") as f:
        f.write(text)
    for n in PNG_SIZES:
        subprocess.run(["rsvg-convert", "-w", str(n), "-h", str(n), path, "-o",
                        os.path.join(HERE, "romp-%d.png" % n)], check=True)


if __name__ == "__main__":
    main()
