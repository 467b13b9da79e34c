"""The quit dialog: a resource of its own, read by the toy only when the Back key is pressed.
It writes assets/quit-50fps.json (the same library format as library.json) and its pictures in
assets/quit/.

    python3 tools/art/quit.py           # write the dialog's library and pictures
    python3 tools/art/quit.py --check   # exit 1 if the files on disk differ from what it makes

The dialog asks "Do you want to leave?" in eight languages. Each question is set as SVG text in
Noto Sans CJK Bold (Debian's fonts-noto-cjk, which has the Latin, Japanese, Korean and Chinese
glyphs), then outlined into glyph paths by `rsvg-convert -f svg` (cairo), so the toy draws
plain paths and needs no font at run time. Everything else is drawn like the main library.
"""
import html
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import characters  # noqa: E402
import shell  # noqa: E402
import svg  # noqa: E402
from lib import Library, key  # noqa: E402
from svg import OUTLINE, WHITE, f  # noqa: E402

ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))
LIBRARY_FILE = "quit-50fps.json"
PICTURE_DIR = "quit"
W, H = 1024, 768

# instance, font family, lines of the question
TEXTS = [
    ("texteFR", "Noto Sans CJK JP", ["Tu veux", "partir\u00a0?"]),
    ("texteEN", "Noto Sans CJK JP", ["Do you want", "to leave?"]),
    ("texteDE", "Noto Sans CJK JP", ["Möchtest du", "gehen?"]),
    ("texteES", "Noto Sans CJK JP", ["¿Quieres", "salir?"]),
    ("texteIT", "Noto Sans CJK JP", ["Vuoi", "uscire?"]),
    ("texteJA", "Noto Sans CJK JP", ["おしまいにする？"]),
    ("texteKO", "Noto Sans CJK KR", ["나갈까요?"]),
    ("texteZH", "Noto Sans CJK SC", ["你要离开吗？"]),
]
TEXT_SIZE = 78          # font size before fitting
TEXT_BOX = (520, 190)   # the most a question may take inside the bubble
TEXT_COLOUR = OUTLINE

BUBBLE_AT = (612, 292)
SQUIRREL_AT = (196, 600)
SQUIRREL_SCALE = 2.2
YES_AT, NO_AT = (500, 594), (740, 594)
BUTTON_R = 62


# ---------------------------------------------------------------- outlined text

_NUM = re.compile(r"-?\d+(?:\.\d+)?(?:e-?\d+)?")


def outline_text(lines, family, size):
    """Path data of the lines set in `family`, centred on each other, with their bounding box
    (x0, y0, x1, y1) in the same space."""
    lead = size * 1.18
    body = "".join('<text x="1000" y="%s" text-anchor="middle" font-family="%s" font-weight="bold" '
                   'font-size="%s" fill="#000000">%s</text>' % (f(200 + i * lead), family, f(size),
                                                              html.escape(line))
                   for i, line in enumerate(lines))
    src = ('<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="600" viewBox="0 0 2000 600">%s</svg>'
           % body)
    with tempfile.TemporaryDirectory() as tmp:
        inp, out = os.path.join(tmp, "in.svg"), os.path.join(tmp, "out.svg")
        with open(inp, "w", encoding="utf-8") as fh:
            fh.write(src)
        subprocess.run(["rsvg-convert", "-f", "svg", inp, "-o", out], check=True)
        with open(out, encoding="utf-8") as fh:
            text = fh.read()
    if "<use" in text or "<text" in text or "<image" in text:
        raise RuntimeError("rsvg-convert left glyphs that are not paths: %r" % lines)
    paths = re.findall(r'<path[^>]*\sd="([^"]+)"', text)
    if not paths:
        raise RuntimeError("rsvg-convert drew nothing for %r (is the font installed?)" % lines)
    xs, ys = [], []
    for d in paths:
        nums = [float(n) for n in _NUM.findall(d)]
        xs += nums[0::2]
        ys += nums[1::2]
    return paths, (min(xs), min(ys), max(xs), max(ys))


def _moved(d, dx, dy, s):
    """Path data of absolute pairs (cairo writes only M, L, C and Z) moved and scaled."""
    out, pair = [], 0

    def num(m):
        nonlocal pair
        v = float(m.group(0))
        v = (v + dx) * s if pair % 2 == 0 else (v + dy) * s
        pair += 1
        return f(v)

    for tok in re.split(r"([MLCZ])", d):
        tok = tok.strip()
        if not tok:
            continue
        if tok in "MLCZ":
            out.append(tok)
        else:
            out.append(_NUM.sub(num, tok).replace(" ", ","))
    return re.sub(r",?([MLCZ]),?", r"\1", "".join(out)).replace(" ", "")


def _compact(d):
    return re.sub(r"\s+", " ", d).strip()


def text_picture(lib, pid, lines, family):
    paths, (x0, y0, x1, y1) = outline_text(lines, family, TEXT_SIZE)
    s = min(1.0, TEXT_BOX[0] / (x1 - x0), TEXT_BOX[1] / (y1 - y0))
    pad = 6
    w, h = round((x1 - x0) * s + 2 * pad), round((y1 - y0) * s + 2 * pad)
    d = svg.Doc(w, h, pid)
    for p in paths:
        d.path(_compact(_moved(p, -x0 + pad / s, -y0 + pad / s, s)), TEXT_COLOUR)
    lib.add_picture(pid, d, origin=(w / 2, h / 2))


# ---------------------------------------------------------------- pictures

def dim_picture(lib):
    d = svg.Doc(W, H, "quit_fond")
    # a warm veil over the toy: it keeps moving underneath, but the question comes first
    d.rect(0, 0, W, H, OUTLINE, opacity=0.6)
    lib.add_picture("quit_fond", d)


def bubble_picture(lib):
    bw, bh = 640, 300
    L, T = -bw / 2 - 20, -bh / 2 - 20
    d = svg.Doc(bw + 40, bh + 120, "quit_bulle")
    with d.group(transform="translate(%s,%s)" % (f(-L), f(-T))):
        body = svg.smooth_closed([(-300, -40), (-262, -128), (-120, -152), (40, -150), (210, -140), (306, -82),
                                  (312, 30), (270, 120), (120, 148), (-60, 150), (-200, 138), (-292, 74)])
        # the tail points down to the squirrel at the bottom left
        tail = "M-226,104 C-250,150 -290,180 -330,196 C-270,196 -210,176 -168,130Z"
        d.path(body, svg.shade_of(WHITE, 0.1), OUTLINE, 7)
        d.path(tail, svg.shade_of(WHITE, 0.1), OUTLINE, 7)
        d.path(tail, WHITE)
        d.path(body, WHITE, extra='transform="translate(-5,-7)"')
        d.path("M-196,118 C-212,130 -222,140 -240,156", "none", WHITE, 14)
        d.ellipse(-190, -104, 46, 14, "#EAF6FD", rot=-12)
    lib.add_picture("quit_bulle", d, origin=(-L, -T))


def button_picture(lib, pid, mark):
    n = 2 * BUTTON_R + 16
    d = svg.Doc(n, n + 4, pid)
    c = n / 2
    shell.wood_disc(d, c, c, BUTTON_R)
    mark(d, c, c)
    lib.add_picture(pid, d, origin=(c, c))


def tick(d, cx, cy):
    pts = [(cx - 26, cy + 2), (cx - 8, cy + 20), (cx + 26, cy - 20)]
    d.limb(pts, 15, "#5DB83A", smooth=False, sw=5)
    d.stroke(svg.poly([(cx - 24, cy - 1), (cx - 9, cy + 14)], False), "#9BE07A", 4)


def cross(d, cx, cy):
    a = 22
    d.limb([(cx - a, cy - a), (cx + a, cy + a)], 15, svg.RED, smooth=False, sw=5)
    d.limb([(cx + a, cy - a), (cx - a, cy + a)], 15, svg.RED, smooth=False, sw=5)
    d.stroke(svg.poly([(cx - a + 2, cy - a - 2), (cx - 4, cy - 8)], False), "#F7907E", 4)


def squirrel_pictures(lib):
    for pose in ("idle", "blink", "lookright"):
        l, t, r, b = characters.CANVAS["ecureuil"]
        pid = "quit_ecureuil_%s" % pose
        d = svg.Doc(r - l, b - t, pid)
        with d.group(transform="translate(%s,%s)" % (f(-l), f(-t))):
            characters.draw_character(d, "ecureuil", pose)
        lib.add_picture(pid, d, origin=(-l, -t))


def halo_picture(lib):
    d = svg.Doc(360, 200, "quit_halo")
    g = d.radial([(0, "#FFF3B0", 0.55), (0.6, "#FFE680", 0.25), (1, "#FFE680", 0)])
    d.ellipse(180, 100, 180, 100, g)
    lib.add_picture("quit_halo", d, origin=(180, 100))


def drop_picture(lib):
    d = svg.Doc(40, 56, "quit_goutte")
    svg.water_drop(d, 20, 38, 13)
    lib.add_picture("quit_goutte", d, origin=(20, 32))


def ring_picture(lib):
    n = 2 * BUTTON_R + 40
    d = svg.Doc(n, n, "quit_ring")
    d.circle(n / 2, n / 2, BUTTON_R + 8, "none", WHITE, 8, opacity=0.9)
    lib.add_picture("quit_ring", d, origin=(n / 2, n / 2))


# ---------------------------------------------------------------- symbols

def build(lib):
    dim_picture(lib)
    bubble_picture(lib)
    button_picture(lib, "quit_oui", tick)
    button_picture(lib, "quit_non", cross)
    squirrel_pictures(lib)
    halo_picture(lib)
    drop_picture(lib)
    ring_picture(lib)
    for inst, family, lines in TEXTS:
        text_picture(lib, "quit_" + inst.lower(), lines, family)

    # the squirrel: a slow breath, a blink, a glance at the question
    sq = lib.add_symbol("Quit_Ecureuil", frames=60)
    for pose, a, b in (("idle", 1, 30), ("lookright", 31, 43), ("blink", 44, 46), ("idle", 47, 60)):
        sq.layer(picture="quit_ecureuil_" + pose, frm=a, to=b, keys=[
            characters.breath_key(a, "easeInOut"), characters.breath_key(b)])

    halo = lib.add_symbol("Quit_Halo", frames=60)
    halo.layer(picture="quit_halo", keys=[key(1, scaleX=1, scaleY=1, tween="easeInOut"),
                                          key(30, scaleX=1.08, scaleY=1.06, tween="easeInOut"),
                                          key(60, scaleX=1, scaleY=1)])

    # a worried drop slides down and fades, then another
    drop = lib.add_symbol("Quit_Goutte", frames=48)
    drop.layer(picture="quit_goutte", frm=1, to=36, keys=[
        key(1, y=-8, scaleX=0.3, scaleY=0.3, alpha=0, tween="easeOut"), key(8, y=0, scaleX=1, scaleY=1, alpha=1,
                                                                              tween="easeIn"),
        key(30, y=26, scaleX=0.9, scaleY=1.1, alpha=1, tween="linear"), key(36, y=34, alpha=0)])

    for inst, _, _ in TEXTS:
        t = lib.add_symbol("Quit_" + inst, frames=1)
        t.layer(picture="quit_" + inst.lower())

    yes = lib.add_symbol("Quit_Oui", frames=1)
    yes.layer(picture="quit_oui")
    no = lib.add_symbol("Quit_Non", frames=1)
    no.layer(picture="quit_non")
    # the no button's press: nothing at rest, then a ring that spreads and fades
    press = lib.add_symbol("Quit_Non_Press", frames=12)
    press.layer(picture="quit_ring", frm=2, to=12, touchable=False, keys=[
        key(2, scaleX=0.8, scaleY=0.8, alpha=1, tween="easeOut"), key(12, scaleX=1.3, scaleY=1.3, alpha=0)])

    q = lib.add_symbol("QuitDialog", frames=1)
    q.layer(instance="fond", picture="quit_fond")
    q.layer(instance="ACTecureuil", symbol="Quit_Halo", x=SQUIRREL_AT[0] + 10, y=SQUIRREL_AT[1] + 70)
    q.layer(instance="ecureuil", symbol="Quit_Ecureuil", x=SQUIRREL_AT[0], y=SQUIRREL_AT[1],
            scaleX=SQUIRREL_SCALE, scaleY=SQUIRREL_SCALE)
    hx, hy = SQUIRREL_AT[0], SQUIRREL_AT[1] + characters.HEAD_Y * SQUIRREL_SCALE
    q.layer(instance="goutte03Page03", symbol="Quit_Goutte", x=hx + 78, y=hy - 42, rotation=12)
    q.layer(instance="goutte04Page03", symbol="Quit_Goutte", x=hx - 70, y=hy - 30, rotation=-14, scaleX=0.8,
            scaleY=0.8)
    q.layer(instance="bulle", symbol="Quit_Bulle", x=BUBBLE_AT[0], y=BUBBLE_AT[1])
    for inst, _, _ in TEXTS:
        q.layer(instance=inst, symbol="Quit_" + inst, x=BUBBLE_AT[0] + 4, y=BUBBLE_AT[1] - 6)
    q.layer(instance="ACToui", symbol="Quit_Oui", x=YES_AT[0], y=YES_AT[1])
    q.layer(instance="ACTnon", symbol="Quit_Non", x=NO_AT[0], y=NO_AT[1])
    q.layer(instance="non", symbol="Quit_Non_Press", x=NO_AT[0], y=NO_AT[1], touchable=False)

    b = lib.add_symbol("Quit_Bulle", frames=1)
    b.layer(picture="quit_bulle")

    root = lib.add_symbol("Quit", frames=1)
    root.layer(instance="quit", symbol="QuitDialog")


def make():
    lib = Library(root="Quit")
    build(lib)
    for pid, entry in lib.pictures.items():
        entry["file"] = "%s/%s.svg" % (PICTURE_DIR, pid)
    return lib


def files(lib):
    """path relative to assets -> text"""
    out = {LIBRARY_FILE: lib.json_text()}
    for pid, text in lib.svg.items():
        out["%s/%s.svg" % (PICTURE_DIR, pid)] = text
    return out


def main(argv):
    lib = make()
    problems = lib.problems()
    if problems:
        print("the dialog has dangling references:\n  " + "\n  ".join(problems), file=sys.stderr)
        return 1
    want = files(lib)
    if "--check" in argv:
        stale = []
        for rel, text in want.items():
            p = os.path.join(ASSETS, rel)
            if not os.path.exists(p) or open(p, encoding="utf-8").read() != text:
                stale.append(rel)
        for s in stale:
            print("out of date: " + s, file=sys.stderr)
        return 1 if stale else 0
    os.makedirs(os.path.join(ASSETS, PICTURE_DIR), exist_ok=True)
    for rel, text in want.items():
        with open(os.path.join(ASSETS, rel), "w", encoding="utf-8", newline="\n") as fh:
            fh.write(text)
    left = sorted(n for n in os.listdir(os.path.join(ASSETS, PICTURE_DIR))
                  if "%s/%s" % (PICTURE_DIR, n) not in want)
    for n in left:
        os.remove(os.path.join(ASSETS, PICTURE_DIR, n))
    print("wrote %s: %d pictures, %d symbols" % (os.path.join(ASSETS, LIBRARY_FILE), len(lib.pictures),
                                                 len(lib.symbols)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
