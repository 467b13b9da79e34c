"""The four scenes: full-stage backgrounds (no outlines, horizon at y 300-380, the top corners
left calm for the buttons) and the scene clips with the home button and the five characters.

Rides, props and blocks come as further modules that add layers to these clips between
build(lib), which lays the backgrounds, and finish(lib), which puts the home button and the
five characters on top (build.py runs them in that order)."""
import math

import svg
from svg import WHITE, f

W, H = 1024, 768
FLOWER_COLOURS = (svg.RED, svg.YELLOW, WHITE, svg.PINK, svg.ORANGE)


# ---------------------------------------------------------------- shared scenery

def day_sky(d, horizon=380):
    g = d.linear([(0, svg.SKY_DAY[0]), (1, svg.SKY_DAY[1])], 0, 0, 0, horizon, user=True)
    d.rect(0, 0, W, H, g)


def flowers(d, spots):
    for i, (x, y) in enumerate(spots):
        col = FLOWER_COLOURS[i % len(FLOWER_COLOURS)]
        d.stroke("M%s,%s v10" % (f(x), f(y)), svg.GRASS_SHADE, 3)
        for k in range(5):
            a = math.radians(k * 72 - 90)
            d.circle(x + 5 * math.cos(a), y + 5 * math.sin(a), 4, col)
        d.circle(x, y, 3, svg.YELLOW if col != svg.YELLOW else svg.ORANGE)


def tufts(d, spots, colour=None):
    colour = colour or svg.GRASS_SHADE
    for (x, y) in spots:
        d.stroke("M%s,%s q-2,-10 -8,-14 M%s,%s q0,-12 2,-18 M%s,%s q3,-9 9,-12" % (
            f(x - 2), f(y), f(x), f(y), f(x + 2), f(y)), colour, 3.5)


def tree(d, x, base, size=1.0, trunk_h=None):
    """A round-crowned tree: a trunk and three overlapping puffs lit from the top left."""
    s = size
    th = trunk_h or 70 * s
    d.ellipse(x + 8 * s, base, 48 * s, 10 * s, svg.OUTLINE, opacity=0.18)
    d.path("M%s,%s Q%s,%s %s,%s H%s Q%s,%s %s,%sZ" % (
        f(x - 12 * s), f(base), f(x - 7 * s), f(base - th * 0.5), f(x - 8 * s), f(base - th),
        f(x + 8 * s), f(x + 7 * s), f(base - th * 0.5), f(x + 12 * s), f(base)), svg.WOOD)
    d.path("M%s,%s Q%s,%s %s,%s H%s Q%s,%s %s,%sZ" % (
        f(x + 2 * s), f(base), f(x + 3 * s), f(base - th * 0.5), f(x + 3 * s), f(base - th),
        f(x + 8 * s), f(x + 7 * s), f(base - th * 0.5), f(x + 12 * s), f(base)), svg.WOOD_SHADE)
    cy = base - th - 40 * s
    for (dx, dy, r, col) in ((-30, 10, 38, svg.GRASS_SHADE), (30, 8, 40, svg.GRASS_SHADE), (0, -22, 48, svg.GRASS_SHADE),
                             (-32, 4, 34, svg.GRASS), (26, 2, 35, svg.GRASS), (-4, -28, 42, svg.GRASS)):
        d.circle(x + dx * s, cy + dy * s, r * s, col)
    d.circle(x - 18 * s, cy - 40 * s, 14 * s, svg.GRASS_LIGHT, opacity=0.8)
    d.circle(x - 42 * s, cy - 6 * s, 9 * s, svg.GRASS_LIGHT, opacity=0.7)


def bush(d, x, y, s=1.0):
    d.ellipse(x + 4 * s, y, 42 * s, 8 * s, svg.OUTLINE, opacity=0.15)
    for (dx, dy, r, col) in ((-20, -12, 20, svg.GRASS_SHADE), (18, -12, 22, svg.GRASS_SHADE), (0, -24, 24, svg.GRASS_SHADE),
                             (-22, -15, 17, svg.GRASS), (14, -16, 19, svg.GRASS), (-3, -28, 20, svg.GRASS)):
        d.circle(x + dx * s, y + dy * s, r * s, col)
    d.circle(x - 10 * s, y - 38 * s, 7 * s, svg.GRASS_LIGHT, opacity=0.8)


def hills(d, pts_, colour):
    d.path(svg.smooth_open(pts_) + " V%d H0Z" % H, colour)


# ---------------------------------------------------------------- the park

def park_bg(lib):
    d = svg.Doc(W, H, "act1_bg")
    day_sky(d, 350)
    svg.cloud(d, 300, 110, 64, 36)
    svg.cloud(d, 720, 170, 50, 28)
    svg.cloud(d, 520, 60, 36, 20)
    # distant trees along the horizon
    for i, x in enumerate(range(-20, 1060, 46)):
        d.circle(x, 318 + (i % 3) * 6, 30 + (i % 2) * 8, "#8CCB8E")
    hills(d, [(0, 348), (260, 330), (560, 350), (820, 326), (1024, 344)], svg.GRASS_LIGHT)
    hills(d, [(0, 372), (300, 360), (640, 378), (1024, 362)], svg.GRASS)
    hills(d, [(0, 560), (400, 540), (800, 556), (1024, 540)], "#74C34B")
    # trees and bushes at the edges, their crowns well below the corners
    tree(d, 60, 470, 1.25)
    tree(d, 975, 480, 1.3)
    tree(d, 170, 380, 0.7)
    tree(d, 860, 384, 0.75)
    flowers(d, [(120, 520), (300, 470), (720, 500), (900, 560), (90, 700), (330, 720), (700, 690), (960, 720),
                (800, 620), (220, 640)])
    tufts(d, [(380, 520), (680, 620), (60, 620), (1000, 620), (260, 740), (850, 740)])
    return lib.add_picture("act1_bg", d)


# ---------------------------------------------------------------- the beach

def beach_bg(lib):
    """Sky and sand; the sea is a clip of its own laid over them (it takes touches)."""
    d = svg.Doc(W, H, "act2_bg")
    day_sky(d, 292)
    svg.cloud(d, 300, 110, 58, 32)
    svg.cloud(d, 700, 60, 40, 22)
    svg.cloud(d, 180, 230, 34, 18)
    svg.cloud(d, 640, 200, 30, 16)
    # the far headland on the horizon, soft and blue-green
    d.path("M600,294 Q680,262 760,270 Q840,254 930,276 Q990,282 1024,280 V296 H600Z", "#9CCFB4")
    # the sand, wet and darker at the water's edge, dry and light in front
    d.rect(0, 430, W, H - 430, svg.SAND)
    shore = [(0, 452), (200, 444), (420, 458), (640, 446), (860, 456), (1024, 448)]
    hills(d, [(x, y - 6) for x, y in shore], "#E8C577")
    hills(d, [(x, y + 22) for x, y in shore], svg.SAND)
    hills(d, [(0, 700), (300, 680), (640, 700), (1024, 684)], "#F8E0A4")
    for (x, y) in ((200, 640), (420, 710), (760, 620), (880, 730), (320, 600), (600, 748), (100, 730), (520, 580)):
        d.ellipse(x, y, 16, 4, svg.SAND_SHADE, opacity=0.8)
    # shells and a starfish
    d.path(svg.poly(svg.star_points(470, 650, 14, 6)), svg.ORANGE)
    d.ellipse(240, 700, 9, 7, svg.PINK)
    d.ellipse(820, 620, 8, 6, WHITE)
    d.ellipse(1000, 700, 8, 6, svg.PINK)
    return lib.add_picture("act2_bg", d)


def palm(d, x, base):
    d.ellipse(x + 30, base + 6, 60, 10, svg.OUTLINE, opacity=0.18)
    trunk = svg.smooth_open([(x, base), (x + 16, base - 120), (x + 48, base - 240), (x + 86, base - 320)])
    d.stroke(trunk, svg.WOOD_SHADE, 30)
    d.stroke(trunk, svg.WOOD, 22, transform="translate(-3,-2)")
    d.stroke(trunk, svg.WOOD_GRAIN, 26, dash="4 22", cap="butt")
    top = (x + 86, base - 322)
    for (ang, ln, col) in ((200, 140, svg.GRASS_SHADE), (160, 130, svg.GRASS), (240, 120, svg.GRASS),
                           (-20, 150, svg.GRASS_SHADE), (20, 130, svg.GRASS), (290, 90, svg.GRASS_SHADE),
                           (100, 110, svg.GRASS)):
        a = math.radians(ang)
        tip = (top[0] + ln * math.cos(a), top[1] + ln * math.sin(a) + ln * 0.25)
        mid = (top[0] + ln * 0.5 * math.cos(a), top[1] + ln * 0.5 * math.sin(a) - 20)
        nx, ny = -math.sin(a) * 26, math.cos(a) * 26
        d.path("M%s,%s Q%s,%s %s,%s Q%s,%s %s,%sZ" % (
            f(top[0]), f(top[1]), f(mid[0] + nx), f(mid[1] + ny), f(tip[0]), f(tip[1]),
            f(mid[0] - nx), f(mid[1] - ny), f(top[0]), f(top[1])), col)
    for (dx, dy) in ((-8, 10), (8, 14), (0, 22)):
        d.circle(top[0] + dx, top[1] + dy, 9, "#8C5A2B")


# ---------------------------------------------------------------- scene clips

CHARACTERS = [("Mirou", "PersoMirou"), ("Cochon", "PersoCochon"), ("Lapin", "PersoLapin"),
              ("Ecureuil", "PersoEcureuil"), ("Renard", "PersoRenard")]
CHARACTER_SPOTS = [(150, 668), (332, 676), (512, 700), (692, 676), (890, 705)]
HOME_AT = (960, 64)


def character_layers(s, spots=CHARACTER_SPOTS):
    # a spot is (x, y), or (x, y, scale) in a scene drawn smaller than the park
    for (inst, sym), spot in zip(CHARACTERS, spots):
        x, y, sc = spot if len(spot) == 3 else (*spot, 1)
        s.layer(instance=inst, symbol=sym, x=x, y=y, **({} if sc == 1 else dict(scaleX=sc, scaleY=sc)))


def build(lib):
    for n, maker in ((1, park_bg), (2, beach_bg), (3, None), (4, None)):
        s = lib.add_symbol("ACT%d" % n, frames=1)
        # the town draws its own sky and ground, which change at night (town.py); the
        # countryside draws its own too (country.py)
        if maker:
            s.layer(instance="Background", picture=maker(lib))


def finish(lib):
    for n in range(1, 5):
        s = lib.symbols["ACT%d" % n]
        # a scene's layout may choose where its characters start
        character_layers(s, getattr(s, "character_spots", CHARACTER_SPOTS))
        s.layer(instance="BT_Home", symbol="BT_Home", x=HOME_AT[0], y=HOME_AT[1])
