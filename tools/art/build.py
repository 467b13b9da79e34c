"""Regenerates the artwork library: assets/library.json and assets/pictures/*.svg.

    python3 tools/art/build.py            # write everything
    python3 tools/art/build.py --clean    # also delete pictures that no module makes any more
    python3 tools/art/build.py --check    # only report whether the files on disk are up to date

Each module adds its pictures and symbols to one Library. The order matters only where a
module adds layers to another's symbol: scene contents go between scenes.build and
scenes.finish, so that the home button and the characters stay on top.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import beach  # noqa: E402
import blocks  # noqa: E402
import characters  # noqa: E402
import country  # noqa: E402
import check  # noqa: E402
import effects  # noqa: E402
import gate  # noqa: E402
import lib as library  # noqa: E402
import park  # noqa: E402
import scenes  # noqa: E402
import shell  # noqa: E402
import town  # noqa: E402

ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))


def make():
    lib = library.Library()
    characters.build(lib)
    shell.build(lib)
    gate.build(lib)
    effects.build(lib)
    blocks.build(lib)
    scenes.build(lib)
    # rides, props and blocks add their layers to the scene clips here
    park.build(lib)
    beach.build(lib)
    country.build(lib)
    town.build(lib)
    scenes.finish(lib)
    return lib


def main(argv):
    lib = make()
    problems = check.problems(lib)
    if problems:
        print("the library breaks its contract:\n  " + "\n  ".join(problems), file=sys.stderr)
        return 1
    if "--check" in argv:
        stale = check.stale_files(lib, ASSETS)
        for s in stale:
            print("out of date: " + s, file=sys.stderr)
        return 1 if stale else 0
    left = lib.write(ASSETS, clean="--clean" in argv)
    for n in left:
        print("not made by any module (kept): pictures/" + n)
    print("wrote %s: %d pictures, %d symbols" % (os.path.join(ASSETS, "library.json"), len(lib.pictures), len(lib.symbols)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
