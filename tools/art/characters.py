"""The five characters: one drawing function shared by all species, with parts (head, ears,
eyes, muzzle, body, limbs, tail) that each species fills in and poses that move them; then
each character's timeline with its labelled runs, its idle clip and the Zzz effect.

Coordinates: the character's origin (0, 0) is the centre of its body, where the finger holds
it. The head sits above at (0, HEAD_Y); the feet rest on y = FEET_Y.
"""
import contextlib
import math

import contract
import svg
from svg import OUTLINE, WHITE, CHEEK, f
from lib import key

HEAD_Y = -34
HEAD_RX, HEAD_RY = 30, 27.5
BODY_Y, BODY_RX, BODY_RY = 6, 21, 23.5
FEET_Y = 37   # ground line under the feet
DETAIL_W = 2.5  # inner detail lines

# Canvas shared by all poses of one species: (left, top, right, bottom) around the origin.
CANVAS = {
    "mirou": (-72, -94, 72, 62),
    "cochon": (-72, -90, 72, 62),
    "lapin": (-72, -124, 72, 62),
    "ecureuil": (-72, -100, 82, 62),
    "renard": (-72, -100, 104, 62),
}

SPECIES = {
    "mirou": dict(symbol="PersoMirou", instance="Mirou", fur="#9FB7D4", shade="#7A95B8",
                  light="#CFDDEE", belly=WHITE, limb="#9FB7D4", paw=WHITE, inner="#F7A8C0"),
    "cochon": dict(symbol="PersoCochon", instance="Cochon", fur="#F7A1C4", shade="#E07AA6",
                   light="#FCCFE2", belly="#FBC2DA", limb="#F7A1C4", paw="#E07AA6", inner="#E888B0"),
    "lapin": dict(symbol="PersoLapin", instance="Lapin", fur="#F5F0E6", shade="#D9CDB8",
                  light="#FFFFFF", belly=WHITE, limb="#F5F0E6", paw="#F5F0E6", inner="#F8C4D0"),
    "ecureuil": dict(symbol="PersoEcureuil", instance="Ecureuil", fur="#B5651D", shade="#8A4A12",
                     light="#D98A45", belly="#F3D5A6", limb="#B5651D", paw="#8A4A12", inner="#F3C3A0"),
    "renard": dict(symbol="PersoRenard", instance="Renard", fur="#F07A2A", shade="#C65A16",
                   light="#F8A866", belly=WHITE, limb="#F07A2A", paw="#5A3424", inner="#FBE3C8"),
}
ORDER = ["mirou", "cochon", "lapin", "ecureuil", "renard"]

# Poses: what the parts do. arms are angles from hanging straight down (degrees, positive
# = outwards and up), legs a stance, eyes and mouth an expression, look shifts the face.
BASE = dict(eyes="open", mouth="smile", look=0, arms=(18, 18), legs="stand", shadow=True,
            ears="up", tilt=0, drops=(), water=False, puddle=False, wave=False)
POSES = {
    "idle": {},
    "blink": dict(eyes="closed"),
    "lookleft": dict(look=-6, tilt=-5, eyes="open"),
    "lookright": dict(look=6, tilt=5, eyes="open"),
    "wave": dict(arms=(18, 128), mouth="open", eyes="happy", wave=True),
    "dragA": dict(arms=(118, 124), legs="dangleA", eyes="wide", mouth="open", shadow=False),
    "dragB": dict(arms=(124, 116), legs="dangleB", eyes="wide", mouth="open", shadow=False),
    "squash": dict(arms=(70, 70), legs="spread", eyes="happy", mouth="open"),
    "stretch": dict(arms=(140, 140), eyes="wide", mouth="o", shadow=False),
    "wetA": dict(arms=(-30, -30), eyes="sad", mouth="wavy", ears="droop", shadow=False, puddle=True,
                 drops=((-22, -58, 3.5), (26, -50, 3), (-30, -20, 3), (18, 4, 3.5))),
    "wetB": dict(arms=(-24, -24), eyes="sad", mouth="wavy", ears="droop", shadow=False, puddle=True,
                 drops=((-26, -52, 3), (22, -60, 3.5), (-24, 0, 3.5), (28, -14, 3))),
    "swimA": dict(arms=(125, 40), legs="none", water="A", shadow=False, mouth="open", eyes="happy"),
    "swimB": dict(arms=(40, 125), legs="none", water="B", shadow=False, mouth="open", eyes="happy"),
    "sleepA": dict(arms=(-10, -10), legs="seated", eyes="sleep", mouth="sleep", tilt=9),
    "sleepB": dict(arms=(-12, -12), legs="seated", eyes="sleep", mouth="snore", tilt=11),
    "seated": dict(arms=(65, 65), legs="seated"),
}


def pose(name):
    p = dict(BASE)
    p.update(POSES[name])
    return p


# ---------------------------------------------------------------- parts

def ear_shapes(sp, side, droop):
    """Ear outline and inner path for one side (-1 = viewer's left)."""
    s = side
    if sp == "mirou":
        outer = [(s * 27, -44), (s * 9, -58), (s * 25, -79)]
        inner = [(s * 23, -49), (s * 13, -57), (s * 23, -71)]
        pivot = (s * 18, -51)
    elif sp == "renard":
        outer = [(s * 29, -42), (s * 7, -57), (s * 28, -86)]
        inner = [(s * 24, -48), (s * 12, -57), (s * 25, -76)]
        pivot = (s * 18, -50)
    elif sp == "cochon":
        # floppy ears, folded outwards
        outer = [(s * 9, -56), (s * 20, -67), (s * 36, -67), (s * 40, -56), (s * 28, -45)]
        inner = [(s * 15, -56), (s * 22, -63), (s * 33, -63), (s * 34, -56), (s * 26, -50)]
        pivot = (s * 19, -52)
    else:
        return None
    ang = s * 38 if droop else 0
    outer = [svg.rotate_pt(p, ang, pivot) for p in outer]
    inner = [svg.rotate_pt(p, ang, pivot) for p in inner]
    return outer, inner


def draw_ears(d, sp, c, P):
    droop = P["ears"] == "droop"
    if sp in ("mirou", "renard", "cochon"):
        for s in (-1, 1):
            outer, inner = ear_shapes(sp, s, droop)
            shape = svg.smooth_closed if sp == "cochon" else svg.poly
            d.path(shape(outer), c["fur"], OUTLINE, 4.5)
            d.path(shape(inner), c["inner"])
            if sp == "renard":
                # dark tips on the fox's ears
                tip = outer[2]
                a, b = outer[0], outer[1]
                p1 = (tip[0] + (a[0] - tip[0]) * 0.35, tip[1] + (a[1] - tip[1]) * 0.35)
                p2 = (tip[0] + (b[0] - tip[0]) * 0.35, tip[1] + (b[1] - tip[1]) * 0.35)
                d.path(svg.poly([p1, tip, p2]), "#5A3424", OUTLINE, 4.5)
    elif sp == "lapin":
        for s in (-1, 1):
            rot = s * (62 if droop else 9)
            cx, cy = s * 12, -82
            pivot = (s * 10, -56)
            ccx, ccy = svg.rotate_pt((cx, cy), rot, pivot)
            d.ellipse(ccx, ccy, 9.5, 26, c["fur"], OUTLINE, 4, rot=rot)
            icx, icy = svg.rotate_pt((cx, cy + 3), rot, pivot)
            d.ellipse(icx, icy, 4.8, 18, c["inner"], rot=rot)
    elif sp == "ecureuil":
        for s in (-1, 1):
            rot = s * (40 if droop else 12)
            cx, cy = s * 19, -58
            d.ellipse(cx, cy, 8.5, 11.5, c["fur"], OUTLINE, 4, rot=rot)
            d.ellipse(cx, cy + 2, 4, 6.5, c["inner"], rot=rot)
            # the little tuft on top
            base_l = svg.rotate_pt((cx - 4, cy - 8), rot, (cx, cy))
            base_r = svg.rotate_pt((cx + 4, cy - 8), rot, (cx, cy))
            tipx = svg.rotate_pt((cx + s * 2, cy - 19), rot, (cx, cy))
            d.path(svg.poly([base_l, tipx, base_r]), c["shade"], OUTLINE, 3)


def draw_tail(d, sp, c, P):
    if sp == "mirou":
        pts_ = [(14, 20), (32, 20), (42, 6), (40, -12), (46, -24)]
        dd = d.limb(pts_, 9, c["fur"])
        d.stroke(dd, c["shade"], 9, cap="butt", dash="5 6")
        d.circle(46, -24, 5, c["fur"])
    elif sp == "cochon":
        d.limb([(16, 12), (30, 10), (34, 1), (28, -4), (23, 1), (27, 6), (33, 5)], 5, c["fur"])
    elif sp == "lapin":
        d.path(svg.smooth_closed([(14, 10), (22, 6), (30, 9), (34, 17), (31, 26), (22, 29), (14, 25)]),
               WHITE, OUTLINE, 4)
    elif sp == "ecureuil":
        outer = [(8, 28), (34, 30), (56, 14), (64, -14), (58, -48), (40, -72), (16, -84), (-4, -80),
                 (-8, -70), (6, -66), (24, -58), (36, -40), (38, -18), (28, 0), (12, 10)]
        dd = svg.smooth_closed(outer)
        d.shaded(dd, c["fur"], c["shade"], off=(-4, -5))
        inner = [(26, 18), (46, 8), (54, -16), (50, -42), (36, -62), (18, -72), (30, -56), (44, -36),
                 (44, -12), (36, 8)]
        d.path(svg.smooth_closed(inner), c["light"], opacity=0.9)
    elif sp == "renard":
        outer = [(12, 18), (30, 28), (56, 26), (78, 10), (86, -10), (76, -16), (60, -4), (40, 4), (22, 6)]
        dd = svg.smooth_closed(outer)
        cp = d.clip(dd)
        d.path(dd, c["fur"])
        with d.group(clip=cp):
            d.path(dd, c["shade"], extra='transform="translate(2,4)"')
            d.path(dd, c["fur"], extra='transform="translate(-1,-3)"')
            d.ellipse(84, -6, 16, 16, WHITE)
        d.path(dd, "none", OUTLINE, 4)


def draw_body(d, sp, c, P):
    bd = svg.ellipse_d(0, BODY_Y, BODY_RX, BODY_RY)
    d.shaded(bd, c["fur"], c["shade"], off=(-3, -4))
    # belly patch
    if sp == "cochon":
        d.ellipse(-1, 10, 12, 14, c["belly"])
    elif sp == "renard":
        d.path("M-13,-8 Q0,-2 13,-8 Q15,14 0,24 Q-15,14 -13,-8Z", c["belly"])
    else:
        d.ellipse(-1, 10, 12.5, 15, c["belly"])


def arm_end(side, ang, shoulder, length=16):
    a = math.radians(ang)
    return (shoulder[0] + side * length * math.sin(a), shoulder[1] + length * math.cos(a))


def draw_arms(d, sp, c, P, raised=False):
    for i, side in enumerate((-1, 1)):
        ang = P["arms"][i]
        if (ang > 95) != raised:
            continue
        sh = (side * 14, -6)
        end = arm_end(side, ang, sh, 25 if raised else 16)
        mid = ((sh[0] + end[0]) / 2 + side * 1.5, (sh[1] + end[1]) / 2)
        d.limb([sh, mid, end], 10, c["limb"])
        d.circle(end[0], end[1], 5, c["paw"])
        if P["wave"] and side == 1:
            # motion marks beside the waving paw
            d.stroke("M%s,%s q6,-4 6,-12" % (f(end[0] + 9), f(end[1] + 4)), OUTLINE, 2.5)


def draw_legs(d, sp, c, P):
    legs = P["legs"]
    foot = c["paw"] if sp in ("renard", "cochon") else c["limb"]
    if legs == "stand":
        for s in (-1, 1):
            d.shaded(svg.ellipse_d(s * 11, 31, 10.5, 6.5), foot, svg.shade_of(foot, 0.2), off=(-1.5, -2.5))
    elif legs == "spread":
        for s in (-1, 1):
            d.shaded(svg.ellipse_d(s * 16, 31, 11, 6), foot, svg.shade_of(foot, 0.2), off=(-1.5, -2.5))
    elif legs in ("dangleA", "dangleB"):
        kick = 1 if legs == "dangleA" else -1
        for s in (-1, 1):
            up = kick * s
            hip = (s * 9, 22)
            end = (s * (13 + 5 * (up > 0)), 44 - 8 * (up > 0))
            d.limb([hip, end], 10, c["limb"])
            d.ellipse(end[0] + s * 2, end[1] + 1, 7, 5.5, foot, OUTLINE, 3.5, rot=s * 20)
    elif legs == "seated":
        for s in (-1, 1):
            hip = (s * 9, 20)
            end = (s * 17, 29)
            d.limb([hip, end], 11, c["limb"])
            d.ellipse(end[0], end[1] + 1, 8, 9, foot, OUTLINE, 3.5)
            d.ellipse(end[0], end[1] + 2.5, 4, 4.5, c["inner"], opacity=0.9)


def draw_eye(d, x, y, kind):
    if kind == "open":
        d.ellipse(x, y, 5.6, 7.6, OUTLINE)
        d.circle(x - 1.8, y - 3, 2.3, WHITE)
        d.circle(x + 1.9, y + 2.6, 1.1, WHITE)
    elif kind == "wide":
        d.ellipse(x, y, 7.4, 8.6, WHITE, OUTLINE, 2.5)
        d.ellipse(x, y + 0.5, 4.6, 5.6, OUTLINE)
        d.circle(x - 1.6, y - 1.8, 1.9, WHITE)
    elif kind == "closed":
        d.stroke("M%s,%s Q%s,%s %s,%s" % (f(x - 6), f(y), f(x), f(y + 4.5), f(x + 6), f(y)), OUTLINE, 3)
    elif kind == "sleep":
        d.stroke("M%s,%s Q%s,%s %s,%s" % (f(x - 6), f(y + 1), f(x), f(y + 5.5), f(x + 6), f(y + 1)), OUTLINE, 3)
    elif kind == "happy":
        d.stroke("M%s,%s Q%s,%s %s,%s" % (f(x - 6), f(y + 2), f(x), f(y - 6), f(x + 6), f(y + 2)), OUTLINE, 3.2)
    elif kind == "sad":
        d.ellipse(x, y + 1.5, 5.2, 6, OUTLINE)
        d.circle(x - 1.6, y - 0.5, 1.9, WHITE)


def draw_mouth(d, sp, x, y, kind):
    if kind == "smile":
        if sp in ("mirou", "lapin", "renard", "ecureuil"):
            d.stroke("M%s,%s q2.5,3.5 5.5,0 q3,3.5 5.5,0" % (f(x - 5.5), f(y)), OUTLINE, DETAIL_W)
        else:
            d.stroke("M%s,%s Q%s,%s %s,%s" % (f(x - 6), f(y), f(x), f(y + 5), f(x + 6), f(y)), OUTLINE, DETAIL_W)
    elif kind == "open":
        dd = "M%s,%s Q%s,%s %s,%s Z" % (f(x - 6.5), f(y - 0.5), f(x), f(y + 11), f(x + 6.5), f(y - 0.5))
        d.path(dd, "#B3344A", OUTLINE, DETAIL_W)
        d.ellipse(x, y + 5, 3.2, 2, "#F47C8E")
    elif kind == "o":
        d.ellipse(x, y + 3, 3.6, 4.5, "#B3344A", OUTLINE, DETAIL_W)
    elif kind == "wavy":
        d.stroke("M%s,%s q1.75,-2.5 3.5,0 q1.75,2.5 3.5,0 q1.75,-2.5 3.5,0" % (f(x - 5.25), f(y + 2)), OUTLINE, DETAIL_W)
    elif kind == "sleep":
        d.stroke("M%s,%s Q%s,%s %s,%s" % (f(x - 3.5), f(y + 1), f(x), f(y + 3.5), f(x + 3.5), f(y + 1)), OUTLINE, DETAIL_W)
    elif kind == "snore":
        d.ellipse(x, y + 2.5, 2.8, 3.2, "#B3344A", OUTLINE, 2)


def draw_face(d, sp, c, P):
    dx = P["look"]
    ey = HEAD_Y - 3
    # muzzle and nose
    if sp == "renard":
        cp = d.clip(svg.ellipse_d(0, HEAD_Y, HEAD_RX - 2, HEAD_RY - 2))
        with d.group(clip=cp):
            d.path("M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" % (
                f(-32 + dx), f(HEAD_Y + 2), f(-14 + dx), f(HEAD_Y - 6), f(dx), f(HEAD_Y + 4),
                f(14 + dx), f(HEAD_Y - 6), f(32 + dx), f(HEAD_Y + 2), f(dx), f(HEAD_Y + 40), f(-32 + dx), f(HEAD_Y + 2)),
                c["belly"])
    if sp in ("mirou", "lapin"):
        for s in (-1, 1):
            d.ellipse(dx + s * 5.5, HEAD_Y + 10, 7, 5.6, WHITE, OUTLINE, 2)
        if sp == "mirou":
            d.path(svg.poly([(dx - 3.5, HEAD_Y + 4), (dx + 3.5, HEAD_Y + 4), (dx, HEAD_Y + 8)]), svg.NOSE_PINK, OUTLINE, 2.5)
        else:
            d.ellipse(dx, HEAD_Y + 5.5, 3.4, 2.6, svg.NOSE_PINK, OUTLINE, 2)
    elif sp == "ecureuil":
        d.ellipse(dx, HEAD_Y + 10, 12, 8.5, c["belly"])
        d.ellipse(dx, HEAD_Y + 5, 3.6, 2.7, "#4A2A18")
    elif sp == "renard":
        d.ellipse(dx, HEAD_Y + 7, 4.2, 3.2, OUTLINE)
        d.circle(dx - 1.2, HEAD_Y + 6, 1, WHITE)
    elif sp == "cochon":
        d.ellipse(dx, HEAD_Y + 6, 10.5, 7.5, "#FBBDD6", OUTLINE, 3)
        d.ellipse(dx - 3.6, HEAD_Y + 6, 1.9, 3, "#B95A84")
        d.ellipse(dx + 3.6, HEAD_Y + 6, 1.9, 3, "#B95A84")
    # eyes
    for s in (-1, 1):
        draw_eye(d, s * 12 + dx, ey, P["eyes"])
        if P["eyes"] == "sad":
            d.stroke("M%s,%s L%s,%s" % (f(s * 16 + dx), f(ey - 8), f(s * 7 + dx), f(ey - 12)), OUTLINE, 2.5)
    # cheeks
    for s in (-1, 1):
        d.ellipse(s * 20 + dx * 0.8, HEAD_Y + 7, 5.2, 3.4, CHEEK, opacity=0.7)
    # mouth
    my = HEAD_Y + (17 if sp == "cochon" else 12.5)
    if sp in ("lapin", "ecureuil") and P["mouth"] in ("smile", "sleep"):
        # two buck teeth under the smile
        d.rect(dx - 3.2, my + 2, 3.1, 4, WHITE, stroke=OUTLINE, sw=1.5)
        d.rect(dx + 0.1, my + 2, 3.1, 4, WHITE, stroke=OUTLINE, sw=1.5)
    draw_mouth(d, sp, dx, my, P["mouth"])


def draw_head(d, sp, c, P):
    tilt = P["tilt"]
    with d.group(transform="rotate(%s 0 -10)" % f(tilt)) if tilt else contextlib.nullcontext():
        if sp in ("lapin",):
            draw_ears(d, sp, c, P)
        hd = svg.ellipse_d(0, HEAD_Y, HEAD_RX + (2 if sp == "cochon" else 0), HEAD_RY)
        if sp == "renard":
            # cheek tufts make the fox's face pointed at the sides
            hd = svg.smooth_closed([(0, HEAD_Y - 27.5), (22, HEAD_Y - 21), (30, HEAD_Y - 4), (36, HEAD_Y + 8),
                                    (22, HEAD_Y + 20), (0, HEAD_Y + 27), (-22, HEAD_Y + 20), (-36, HEAD_Y + 8),
                                    (-30, HEAD_Y - 4), (-22, HEAD_Y - 21)])
        if sp not in ("lapin",):
            draw_ears(d, sp, c, P)
        d.shaded(hd, c["fur"], c["shade"], off=(-3.5, -4.5),
                 light_spot=(-14, HEAD_Y - 15, 9, 5.5))
        if sp == "mirou":
            # tabby stripes on the forehead
            for x0 in (-6, 0, 6):
                d.stroke("M%s,%s l%s,7" % (f(x0 * 1.3), f(HEAD_Y - 26), f(-x0 * 0.15)), c["shade"], 3)
        draw_face(d, sp, c, P)


def draw_water_back(d, P):
    d.ellipse(0, 8, 60, 17, svg.SEA_SHADE)
    d.ellipse(0, 6, 58, 15, svg.SEA)


def draw_water_front(d, P):
    phase = 0 if P["water"] == "A" else 1
    # the front half of the pool hides the body below the water line
    d.path("M-58,6 A58,15 0 0,0 58,6 Q44,%s 29,6 Q14,%s 0,6 Q-14,%s -29,6 Q-44,%s -58,6Z" % (
        f(10 - 6 * phase), f(2 + 6 * phase), f(10 - 6 * phase), f(2 + 6 * phase)), svg.SEA)
    d.stroke("M-52,%s Q-40,%s -26,7 Q-12,%s 0,7 Q12,%s 26,7 Q40,%s 52,%s" % (
        f(8), f(3 + 5 * phase), f(11 - 5 * phase), f(3 + 5 * phase), f(11 - 5 * phase), f(8)), WHITE, 3.5)
    d.ellipse(-34, 14, 9, 2.2, WHITE, opacity=0.6)
    d.ellipse(30, 16, 12, 2.4, WHITE, opacity=0.6)


def draw_character(d, sp, pose_name):
    c = SPECIES[sp]
    P = pose(pose_name)
    if P["shadow"]:
        w = 30 if P["legs"] != "seated" else 32
        d.shadow(0 if sp not in ("ecureuil", "renard") else 8, FEET_Y, w + (10 if sp in ("ecureuil", "renard") else 0), 6.5)
    if P["puddle"]:
        d.ellipse(0, FEET_Y, 40, 7.5, svg.WATER_DROP, opacity=0.75)
        d.ellipse(-14, FEET_Y - 1.5, 10, 2, WHITE, opacity=0.7)
    if P["water"]:
        draw_water_back(d, P)
        # in the water only the squirrel's tail shows, rising behind
        cp = d.clip("M-80,-130H100V6H-80Z")
        with d.group(clip=cp):
            if sp == "ecureuil":
                draw_tail(d, sp, c, P)
            draw_body(d, sp, c, P)
        draw_water_front(d, P)
        draw_head(d, sp, c, P)
        draw_arms(d, sp, c, P)
        draw_arms(d, sp, c, P, raised=True)
        # splashes by the paddling paw
        side = -1 if P["water"] == "A" else 1
        for (x, y, r) in ((side * 36, -12, 3), (side * 44, -4, 2.5), (side * 30, -22, 2.2)):
            svg.water_drop(d, x, y, r)
        return
    draw_tail(d, sp, c, P)
    if P["legs"] in ("dangleA", "dangleB"):
        draw_legs(d, sp, c, P)
        draw_body(d, sp, c, P)
    else:
        draw_body(d, sp, c, P)
        draw_legs(d, sp, c, P)
    draw_arms(d, sp, c, P)
    draw_head(d, sp, c, P)
    draw_arms(d, sp, c, P, raised=True)
    for (x, y, r) in P["drops"]:
        svg.water_drop(d, x, y, r)


def character_picture(lib, sp, pose_name):
    l, t, r, b = CANVAS[sp]
    pid = "%s_%s" % (sp, pose_name.lower())
    d = svg.Doc(r - l, b - t, pid)
    with d.group(transform="translate(%s,%s)" % (f(-l), f(-t))):
        draw_character(d, sp, pose_name)
    return lib.add_picture(pid, d, origin=(-l, -t))


# ---------------------------------------------------------------- effects

def z_letter(d, x, y, s, fill):
    """A chunky Z drawn as one outlined shape."""
    p = [(x - s, y - s), (x + s, y - s), (x + s, y - s * 0.5), (x - s * 0.2, y + s * 0.55), (x + s, y + s * 0.55),
         (x + s, y + s), (x - s, y + s), (x - s, y + s * 0.5), (x + s * 0.2, y - s * 0.55), (x - s, y - s * 0.55)]
    d.path(svg.poly(p), fill, OUTLINE, 3)


def fx_pictures(lib):
    d = svg.Doc(30, 30, "fx_z")
    z_letter(d, 15, 15, 10, "#FFFFFF")
    lib.add_picture("fx_z", d, origin=(15, 15))
    d = svg.Doc(14, 20, "fx_drop")
    svg.water_drop(d, 7, 13, 5)
    lib.add_picture("fx_drop", d, origin=(7, 10))
    d = svg.Doc(120, 34, "fx_ripple")
    d.ellipse(60, 17, 56, 13, "none", WHITE, 3.5, opacity=0.85)
    lib.add_picture("fx_ripple", d, origin=(60, 17))


def build_zzz(lib):
    """Three Zs rising from the sleeper's head, growing and fading one after another."""
    s = lib.add_symbol("FX_Zzz", frames=40)
    for i in range(3):
        start = 1 + i * 9
        end = min(40, start + 28)
        x0 = 4 + i * 4
        s.layer(picture="fx_z", frm=start, to=end, touchable=False, keys=[
            key(start, x=x0, y=0, scaleX=0.4, scaleY=0.4, alpha=0, rotation=-10, tween="easeOut"),
            key(start + 6, x=x0 + 8, y=-16, scaleX=0.9, scaleY=0.9, alpha=1, rotation=0, tween="easeInOut"),
            key(end, x=x0 + 24, y=-58, scaleX=1.5, scaleY=1.5, alpha=0, rotation=12),
        ])
    return s


# ---------------------------------------------------------------- timelines

def feet_fixed(frame, sx=1.0, sy=1.0, tween=None, x=0, y=0, **kw):
    """A key that scales the character about its feet rather than its body centre."""
    return key(frame, tween=tween, x=x, y=y + FEET_Y * (1 - sy), scaleX=sx, scaleY=sy, **kw)


def breath_key(fr, tween=None):
    """The idle breath at frame fr of its 60-frame loop: a little taller at frame 30."""
    t = (fr - 1) / 29 if fr <= 30 else (60 - fr) / 30
    t = t * t * (3 - 2 * t)
    return feet_fixed(fr, 1 - 0.01 * t, 1 + 0.03 * t, tween)


def build_idle(lib, sp):
    """The idle life: a slow breath and a blink, looping while the timeline rests on frame 1."""
    name = "%s_Idle" % SPECIES[sp]["symbol"]
    s = lib.add_symbol(name, frames=60)
    s.layer(picture="%s_idle" % sp, frm=1, to=43,
            keys=[breath_key(1, "easeInOut"), breath_key(30, "easeInOut"), breath_key(43)])
    s.layer(picture="%s_blink" % sp, frm=44, to=46, keys=[breath_key(44, "linear"), breath_key(46)])
    s.layer(picture="%s_idle" % sp, frm=47, to=60, keys=[breath_key(47, "easeInOut"), breath_key(60)])
    return name


def build_character(lib, sp):
    c = SPECIES[sp]
    # the run's frames and labels are those the character's class declares
    end = contract.frames(c["symbol"])
    labels = contract.labels(c["symbol"])
    idle = build_idle(lib, sp)
    s = lib.add_symbol(c["symbol"], frames=end, labels=labels)
    P = lambda name: "%s_%s" % (sp, name.lower())

    # Normal: frames 1-9, the idle clip breathes and blinks on its own
    s.layer(instance="Idle", symbol=idle, frm=1, to=9)
    # NoVisible: frames 10-19 draw nothing

    # Waiting: look left, look right, wave, blink, back to rest
    s.layer(picture=P("lookleft"), frm=20, to=24, keys=[
        key(20, rotation=0, tween="easeOut"), key(22, rotation=-4, tween="easeInOut"), key(24, rotation=-2)])
    s.layer(picture=P("lookright"), frm=25, to=29, keys=[
        key(25, rotation=0, tween="easeOut"), key(27, rotation=4, tween="easeInOut"), key(29, rotation=2)])
    s.layer(picture=P("wave"), frm=30, to=34, keys=[
        feet_fixed(30, 1, 1, "easeOut"), feet_fixed(32, 0.98, 1.04, "easeInOut"), feet_fixed(34, 1, 1)])
    s.layer(picture=P("blink"), frm=35, to=35)
    s.layer(picture=P("idle"), frm=36, to=36)

    # Draging: held up, legs kicking in turn, a gentle sway; loops back to 37
    for i, fr in enumerate(range(37, 55, 3)):
        pic = P("dragA") if i % 2 == 0 else P("dragB")
        s.layer(picture=pic, frm=fr, to=min(54, fr + 2), keys=[
            key(fr, rotation=(-5 if i % 2 == 0 else 5), y=-4, scaleX=1.04, scaleY=1.04, tween="easeInOut"),
            key(min(54, fr + 2), rotation=(5 if i % 2 == 0 else -5) * 0.6, y=-5)])

    # Dropped: stretched as it falls, squashed on landing, a little bounce, then at rest
    s.layer(picture=P("stretch"), frm=55, to=56, keys=[
        feet_fixed(55, 0.9, 1.12, "easeIn", y=-14), feet_fixed(56, 0.94, 1.08, y=-4)])
    s.layer(picture=P("squash"), frm=57, to=60, keys=[
        feet_fixed(57, 1.22, 0.76, "easeOut"), feet_fixed(60, 1.05, 0.95)])
    s.layer(picture=P("idle"), frm=61, to=67, keys=[
        feet_fixed(61, 0.95, 1.07, "easeOut", y=-3), feet_fixed(63, 1.0, 1.0, "easeInOut", y=-5),
        feet_fixed(65, 1.06, 0.94, "easeOut"), feet_fixed(67, 1, 1)])

    # Wet: shivering between two dripping pictures, drops falling; loops
    for i, fr in enumerate(range(68, 96, 2)):
        to = min(95, fr + 1)
        s.layer(picture=P("wetA") if i % 2 == 0 else P("wetB"), frm=fr, to=to,
                keys=[key(fr, x=-1.5 if i % 2 == 0 else 1.5, tween="linear"), key(to, x=1.5 if i % 2 == 0 else -1.5)]
                if to > fr else [key(fr, x=0)])
    for (x0, y0, a, b) in ((-18, -8, 70, 80), (20, -20, 76, 86), (-6, 6, 84, 94), (24, 0, 88, 95)):
        s.layer(picture="fx_drop", frm=a, to=b, touchable=False, keys=[
            key(a, x=x0, y=y0, alpha=1, scaleX=0.7, scaleY=0.7, tween="easeIn"),
            key(b, x=x0 + (2 if x0 > 0 else -2), y=FEET_Y - 2, alpha=0.2, scaleX=1, scaleY=1)])

    # Swimming: paddling with one arm then the other, bobbing, ripples spreading; loops
    starts = list(range(96, 146, 7))
    for i, fr in enumerate(starts):
        to = starts[i + 1] - 1 if i + 1 < len(starts) else 152
        s.layer(picture=P("swimA") if i % 2 == 0 else P("swimB"), frm=fr, to=to, keys=[
            key(fr, y=0 if i % 2 == 0 else -3, rotation=-3 if i % 2 == 0 else 3, tween="easeInOut"),
            key(to, y=-3 if i % 2 == 0 else 0, rotation=3 if i % 2 == 0 else -3)])
    for a in (96, 115, 134):
        b = min(152, a + 18)
        s.layer(picture="fx_ripple", frm=a, to=b, touchable=False, keys=[
            key(a, y=8, scaleX=0.7, scaleY=0.7, alpha=0.9, tween="easeOut"),
            key(b, y=8, scaleX=1.45, scaleY=1.45, alpha=0)])

    # Sleeping: eyes closed, slow breathing between two pictures, Zzz above the head; loops
    span = end - 153 + 1
    half = 153 + span // 2
    s.layer(picture=P("sleepA"), frm=153, to=half - 1, keys=[
        feet_fixed(153, 1, 1, "easeInOut"), feet_fixed(half - 1, 1.02, 1.04)])
    s.layer(picture=P("sleepB"), frm=half, to=end, keys=[
        feet_fixed(half, 1.02, 1.04, "easeInOut"), feet_fixed(end, 1, 1)])
    # the Zs rise from beside the head (beside the ears for the rabbit)
    zx, zy = (36, -84) if sp == "lapin" else (26, -72)
    s.layer(symbol="FX_Zzz", frm=153, to=153 + 39, touchable=False, keys=[key(153, x=zx, y=zy)])
    return s


POSE_NAMES = list(POSES)


def build(lib):
    fx_pictures(lib)
    build_zzz(lib)
    for sp in ORDER:
        for name in POSE_NAMES:
            character_picture(lib, sp, name)
        build_character(lib, sp)
