"""The shell's artwork: the main timeline, the logo run, the opening run, the transition iris,
the round wooden buttons, the four scene signs, the title word and the title screen."""
import math

import svg
from svg import OUTLINE, WHITE, f
from lib import key
import scenes

W, H = 1024, 768


# ---------------------------------------------------------------- logo

def logo_pictures(lib):
    d = svg.Doc(W, H, "logo_bg")
    g = d.radial([(0, "#FFFBF0"), (0.7, "#FFEFD6"), (1, "#FFE2C2")], 0.5, 0.45, 0.75)
    d.rect(0, 0, W, H, g)
    # a soft floor the ball lands on
    d.ellipse(512, 690, 720, 190, "#FFE6C8")
    lib.add_picture("logo_bg", d)

    d = svg.Doc(96, 96, "logo_ball")
    c = 48
    cp = d.clip(svg.ellipse_d(c, c, 40, 40))
    d.circle(c, c, 40, WHITE)
    with d.group(clip=cp):
        # beach-ball segments
        for i, col in enumerate((svg.RED, svg.YELLOW, svg.BLUE)):
            a0 = math.radians(-90 + i * 120)
            a1 = math.radians(-90 + i * 120 + 60)
            d.path("M%s,%s L%s,%s A44,44 0 0,1 %s,%sZ" % (
                f(c), f(c), f(c + 44 * math.cos(a0)), f(c + 44 * math.sin(a0)),
                f(c + 44 * math.cos(a1)), f(c + 44 * math.sin(a1))), col)
        d.circle(c + 5, c + 6, 40, "none", svg.shade_of(WHITE, 0.12), 8, opacity=0.5)
    d.circle(c, c, 8, WHITE, OUTLINE, 3)
    d.ellipse(c - 16, c - 20, 9, 5, WHITE, opacity=0.8, rot=-35)
    d.circle(c, c, 40, "none", OUTLINE, 4)
    lib.add_picture("logo_ball", d, origin=(48, 48))

    d = svg.Doc(80, 20, "logo_shadow")
    d.ellipse(40, 10, 38, 8, OUTLINE, opacity=0.2)
    lib.add_picture("logo_shadow", d, origin=(40, 10))

    for wink in (False, True):
        pid = "logo_sun_wink" if wink else "logo_sun"
        d = svg.Doc(260, 260, pid)
        svg.sun(d, 130, 130, 78, rays=12, wink=wink, ray_len=44)
        lib.add_picture(pid, d, origin=(130, 130))

    d = svg.Doc(40, 40, "fx_star")
    d.path(svg.poly(svg.star_points(20, 20, 17, 8)), svg.YELLOW, OUTLINE, 3)
    lib.add_picture("fx_star", d, origin=(20, 20))


def build_logo(lib):
    s = lib.add_symbol("LogoClip", frames=109)
    s.layer(picture="logo_bg", frm=1, to=109)
    ground = 520  # where the ball's bottom touches the floor
    big = 1.5     # the ball is drawn 40 px round and shown larger
    r = 40 * big

    def ball(fr, y, sx=1.0, sy=1.0, tween=None, rot=0):
        # y is the height of the ball's bottom above the floor; squash keeps the bottom down
        return key(fr, tween=tween, x=512, y=ground - y - r * sy, scaleX=sx * big, scaleY=sy * big, rotation=rot)

    bounce = [ball(1, 620, tween="easeIn", rot=-40), ball(13, 0, 1, 1, rot=0),
              ball(14, 0, 1.28, 0.7, "easeOut"), ball(16, 12, 0.9, 1.12, "easeOut", rot=20),
              ball(26, 220, 1, 1, "easeIn", rot=60), ball(36, 0, 1, 1, rot=90),
              ball(37, 0, 1.2, 0.8, "easeOut"), ball(39, 8, 0.94, 1.08, "easeOut", rot=110),
              ball(46, 100, 1, 1, "easeIn", rot=140), ball(53, 0, 1, 1, rot=160),
              ball(54, 0, 1.1, 0.9, "easeOut"), ball(56, 0, 1, 1, "easeInOut", rot=170),
              ball(62, 150, 1.2, 1.2, "easeIn", rot=240), ball(65, 170, 0.3, 0.3, rot=300)]
    bounce[-1]["alpha"] = 0
    s.layer(picture="logo_ball", frm=1, to=65, keys=bounce)

    def shadow(fr, h, tween=None):
        sc = max(0.25, 1 - h / 400)
        return key(fr, tween=tween, x=512, y=ground + 2, scaleX=sc * big, scaleY=sc * big, alpha=0.4 + 0.6 * sc)

    s.layer(picture="logo_shadow", frm=1, to=62, keys=[
        shadow(1, 560, "easeIn"), shadow(13, 0), shadow(16, 12, "easeOut"), shadow(26, 220, "easeIn"),
        shadow(36, 0), shadow(39, 8, "easeOut"), shadow(46, 100, "easeIn"), shadow(53, 0), shadow(56, 0, "easeIn"),
        shadow(62, 300)])

    # the ball pops into a smiling sun that sways, winks (with the sign's sound) and beams
    sy = ground - 190 - r * 1.2
    sun = 1.3

    def sun_rot(fr):
        return 6 * math.sin((fr - 68) / 41 * 2 * math.pi)

    sun_keys = [key(63, x=512, y=sy, scaleX=0.2, scaleY=0.2, rotation=-90, tween="easeOut"),
                key(69, scaleX=1.15 * sun, scaleY=1.15 * sun, rotation=0, tween="easeInOut"),
                key(73, scaleX=sun, scaleY=sun, rotation=sun_rot(73), tween="easeInOut"),
                key(79, rotation=sun_rot(79))]
    s.layer(picture="logo_sun", frm=63, to=79, keys=sun_keys)
    s.layer(picture="logo_sun_wink", frm=80, to=88, keys=[
        key(80, x=512, y=sy, rotation=sun_rot(80), scaleX=1.04 * sun, scaleY=1.04 * sun, tween="easeInOut"),
        key(84, rotation=sun_rot(84), scaleX=1.08 * sun, scaleY=1.08 * sun, tween="easeInOut"),
        key(88, rotation=sun_rot(88), scaleX=sun, scaleY=sun)])
    s.layer(picture="logo_sun", frm=89, to=109, keys=[
        key(89, x=512, y=sy, rotation=sun_rot(89), scaleX=sun, scaleY=sun, tween="easeInOut"),
        key(99, rotation=sun_rot(99), tween="easeInOut"), key(109, rotation=sun_rot(109))])
    for i in range(6):
        a = math.radians(i * 60 + 30)
        x, y = 512 + 190 * math.cos(a), sy + 190 * math.sin(a)
        st = 66 + (i % 3) * 3
        s.layer(picture="fx_star", frm=st, to=st + 14, touchable=False, keys=[
            key(st, x=512 + 60 * math.cos(a), y=sy + 60 * math.sin(a), scaleX=0.2, scaleY=0.2, tween="easeOut"),
            key(st + 6, x=x, y=y, scaleX=1.8, scaleY=1.8, rotation=40, tween="easeIn"),
            key(st + 14, x=x + 20 * math.cos(a), y=y + 20 * math.sin(a), scaleX=0, scaleY=0, rotation=90, alpha=0)])
    return s


# ---------------------------------------------------------------- transition

IRIS_R = 240       # drawn radius at scale 1
IRIS_FULL = 6.0    # scale at the covering frames: the solid disc of 226 px becomes 1356 px
# The picture is half the drawn size, its keys' scales twice theirs: a flat shape that is mostly
# seen zoomed far past its size keeps a quarter of the texture on every screen.
IRIS_PICTURE = 0.5


def transition_pictures(lib):
    n = 2 * IRIS_R
    k = IRIS_PICTURE
    d = svg.Doc(n * k, n * k, "transition_iris")
    d.add('<g transform="scale(%s)">' % svg.f(k))
    c = IRIS_R
    # a flower of petals round a disc of soft rings
    petals = 24
    for i in range(petals):
        a = math.radians(i * 360 / petals)
        col = svg.YELLOW if i % 2 == 0 else svg.ORANGE
        d.circle(c + 218 * math.cos(a), c + 218 * math.sin(a), 21, col)
    rings = [svg.ORANGE, svg.YELLOW, "#FFE680", svg.PINK, "#FCC6DC", svg.BLUE, "#8FD3F4", "#7BC950",
             "#A5DE7A", svg.YELLOW, "#FFF3B0"]
    r0 = 226
    for i, col in enumerate(rings):
        rr = r0 * (1 - i / len(rings))
        d.circle(c, c, rr, col)
        # a lighter band inside each ring gives the soft ring pattern
        d.circle(c, c, rr - 5, svg.light_of(col, 0.18))
        d.circle(c, c, rr - 12, col)
    d.path(svg.poly(svg.star_points(c, c, 16, 7)), WHITE)
    d.add("</g>")
    lib.add_picture("transition_iris", d, origin=(c * k, c * k))


def build_transition(lib):
    s = lib.add_symbol("Transition", frames=30)
    # the iris takes the touches that land on it, so that what it hides cannot be touched
    z = 1 / IRIS_PICTURE
    s.layer(instance="Iris", picture="transition_iris", frm=1, to=30, keys=[
        key(1, scaleX=0, scaleY=0, visible=False),
        key(2, scaleX=0.05 * z, scaleY=0.05 * z, visible=True, tween="easeIn"),
        key(14, scaleX=IRIS_FULL * z, scaleY=IRIS_FULL * z),
        key(16, tween="easeIn"),
        key(29, scaleX=0.02 * z, scaleY=0.02 * z),
        key(30, scaleX=0, scaleY=0, visible=False)])
    return s


# ---------------------------------------------------------------- buttons

def wood_disc(d, cx, cy, r):
    """A round wooden button: a rim and a lighter face lit from the top left."""
    d.shadow(cx + 3, cy + r * 0.92, r * 0.8, r * 0.16, 0.18)
    d.shaded(svg.ellipse_d(cx, cy, r, r), svg.WOOD, svg.WOOD_SHADE, off=(-4, -5))
    d.circle(cx - 1, cy - 1, r - 9, svg.WOOD_LIGHT, OUTLINE, 2.5)
    d.circle(cx - 1, cy - 1, r - 14, "none", svg.WOOD_GRAIN, 2, opacity=0.45)
    d.ellipse(cx - r * 0.42, cy - r * 0.48, r * 0.22, r * 0.1, WHITE, opacity=0.45, rot=-35)


def button_pictures(lib):
    d = svg.Doc(100, 104, "bt_home")
    wood_disc(d, 50, 50, 44)
    # a little house: red roof, yellow wall, a door and a window
    d.outlined(svg.rounded_rect_d(33, 45, 34, 24, 3), svg.YELLOW, 3)
    d.outlined(svg.poly([(26, 48), (50, 27), (74, 48)]), svg.RED, 3.5)
    d.rect(60, 29, 6, 12, svg.RED, stroke=OUTLINE, sw=2.5)
    d.outlined(svg.rounded_rect_d(45, 53, 10, 16, 4), svg.BLUE, 2.5)
    lib.add_picture("bt_home", d, origin=(50, 50))

    d = svg.Doc(100, 104, "bt_round")
    wood_disc(d, 50, 50, 44)
    lib.add_picture("bt_round", d, origin=(50, 50))

    for grey in (False, True):
        pid = "note_off" if grey else "note_on"
        d = svg.Doc(60, 64, pid)
        col = "#B9B4AE" if grey else svg.RED
        with d.group(opacity=0.75 if grey else None):
            # two eighth notes joined by a beam
            d.path("M20,14 L48,8 L48,16 L20,22Z", OUTLINE, OUTLINE, 4)
            d.limb([(20, 16), (20, 44)], 3, OUTLINE)
            d.limb([(48, 10), (48, 38)], 3, OUTLINE)
            d.ellipse(14, 45, 9.5, 7.5, col, OUTLINE, 3.5, rot=-20)
            d.ellipse(42, 39, 9.5, 7.5, col, OUTLINE, 3.5, rot=-20)
            if not grey:
                d.ellipse(11, 42, 3.2, 2, WHITE, opacity=0.8, rot=-20)
                d.ellipse(39, 36, 3.2, 2, WHITE, opacity=0.8, rot=-20)
        if grey:
            d.limb([(36, 46), (52, 60)], 4, svg.RED)
            d.limb([(52, 46), (36, 60)], 4, svg.RED)
        lib.add_picture(pid, d, origin=(30, 32))


def build_buttons(lib):
    s = lib.add_symbol("BT_Home", frames=1)
    s.layer(picture="bt_home")

    bob = lib.add_symbol("Note_Bob", frames=40)
    bob.layer(picture="note_on", frm=1, to=40, keys=[
        key(1, y=2, rotation=-8, scaleX=0.9, scaleY=0.9, tween="easeInOut"),
        key(20, y=-3, rotation=8, tween="easeInOut"), key(40, y=2, rotation=-8)])

    n = lib.add_symbol("Note", frames=19, labels={"ON": 1, "OFF": 10})
    # ON pops in and then bobs on its own while the note rests on its last ON frame
    n.layer(instance="Bob", symbol="Note_Bob", frm=1, to=9, keys=[
        key(1, scaleX=0.7, scaleY=0.7, tween="easeOut"), key(4, scaleX=1.15, scaleY=1.15, tween="easeInOut"),
        key(7, scaleX=1, scaleY=1)])
    n.layer(picture="note_off", frm=10, to=19, keys=[
        key(10, scaleX=1.15, scaleY=1.15, tween="easeOut"), key(14, scaleX=1, scaleY=1)])

    s = lib.add_symbol("BT_Musique", frames=1)
    s.layer(picture="bt_round")
    s.layer(instance="Note", symbol="Note", x=0, y=-1)


# ---------------------------------------------------------------- signs

SIGN_W, SIGN_H = 150, 112   # the board
POST_H = 74                  # from the board's bottom edge to the ground
SIGN_PIC = (176, 210)


def sign_picture(lib, n, paint):
    """A wooden board on a post showing a little painting of its scene; origin at the post's foot."""
    pid = "sign_act%d" % n
    w, h = SIGN_PIC
    d = svg.Doc(w, h, pid)
    ox, oy = w / 2, h - 10
    bx, by = ox - SIGN_W / 2, oy - POST_H - SIGN_H
    d.shadow(ox + 6, oy, 42, 8)
    d.shaded(svg.rounded_rect_d(ox - 9, by + SIGN_H - 10, 18, POST_H + 12, 5), svg.WOOD, svg.WOOD_SHADE, off=(-3, 0))
    board = svg.rounded_rect_d(bx, by, SIGN_W, SIGN_H, 14)
    d.shaded(board, svg.WOOD, svg.WOOD_SHADE, off=(-4, -5))
    # planks and grain
    for i in (1, 2):
        yy = by + SIGN_H * i / 3
        d.stroke("M%s,%s H%s" % (f(bx + 5), f(yy), f(bx + SIGN_W - 5)), svg.WOOD_GRAIN, 2.5, opacity=0.7)
    # the painting, framed
    px, py, pw, ph = bx + 14, by + 13, SIGN_W - 28, SIGN_H - 26
    frame = svg.rounded_rect_d(px, py, pw, ph, 9)
    cp = d.clip(frame)
    with d.group(clip=cp):
        with d.group(transform="translate(%s,%s)" % (f(px), f(py))):
            paint(d, pw, ph)
    d.path(frame, "none", OUTLINE, 3.5)
    # nails
    for (x, y) in ((bx + 7, by + 7), (bx + SIGN_W - 7, by + 7), (bx + 7, by + SIGN_H - 7), (bx + SIGN_W - 7, by + SIGN_H - 7)):
        d.circle(x, y, 2.6, svg.METAL_SHADE)
    lib.add_picture(pid, d, origin=(ox, oy))


def paint_park(d, w, h):
    d.rect(0, 0, w, h, d.linear([(0, "#8FD3F4"), (1, "#D6F1FF")]))
    svg.cloud(d, 28, 16, 18, 12)
    d.path("M0,%s Q%s,%s %s,%s V%sH0Z" % (f(h * 0.62), f(w * 0.5), f(h * 0.5), f(w), f(h * 0.6), f(h)), svg.GRASS)
    # tree
    d.rect(w * 0.73, h * 0.34, 8, h * 0.34, svg.WOOD_SHADE, stroke=OUTLINE, sw=2.5)
    d.circle(w * 0.76, h * 0.3, 19, svg.GREEN, OUTLINE, 3)
    d.circle(w * 0.72, h * 0.24, 7, "#8DB33A")
    # swing: an A frame, two ropes and a red seat
    x0, x1, top = w * 0.14, w * 0.52, h * 0.2
    d.stroke("M%s,%s L%s,%s M%s,%s L%s,%s" % (f(x0), f(h * 0.8), f(x0 + 8), f(top), f(x1), f(h * 0.8), f(x1 - 8), f(top)),
             OUTLINE, 7)
    d.stroke("M%s,%s L%s,%s M%s,%s L%s,%s" % (f(x0), f(h * 0.8), f(x0 + 8), f(top), f(x1), f(h * 0.8), f(x1 - 8), f(top)),
             svg.BLUE, 3.5)
    d.stroke("M%s,%s H%s" % (f(x0 + 4), f(top), f(x1 - 4)), OUTLINE, 7)
    d.stroke("M%s,%s H%s" % (f(x0 + 4), f(top), f(x1 - 4)), svg.RED, 3.5)
    d.stroke("M%s,%s V%s M%s,%s V%s" % (f(w * 0.26), f(top), f(h * 0.62), f(w * 0.4), f(top), f(h * 0.62)), OUTLINE, 2)
    d.rect(w * 0.23, h * 0.6, w * 0.2, 6, svg.YELLOW, r=2, stroke=OUTLINE, sw=2)


def paint_beach(d, w, h):
    d.rect(0, 0, w, h, d.linear([(0, "#8FD3F4"), (1, "#D6F1FF")]))
    svg.sun(d, w * 0.8, h * 0.22, 10, rays=8, face=False, ray_len=6, outline=False)
    d.rect(0, h * 0.42, w, h * 0.3, svg.SEA)
    for i in range(4):
        d.stroke("M%s,%s q6,-4 12,0 q6,4 12,0" % (f(6 + i * 30), f(h * 0.52 + (i % 2) * 7)), WHITE, 2.5)
    d.path("M0,%s Q%s,%s %s,%s V%sH0Z" % (f(h * 0.74), f(w * 0.5), f(h * 0.64), f(w), f(h * 0.72), f(h)), svg.SAND)
    # parasol: striped canopy on a pole
    cx, cy = w * 0.36, h * 0.42
    d.stroke("M%s,%s L%s,%s" % (f(cx), f(cy), f(cx + 3), f(h * 0.92)), OUTLINE, 3)
    canopy = "M%s,%s Q%s,%s %s,%s Z" % (f(cx - 30), f(cy + 4), f(cx), f(cy - 34), f(cx + 30), f(cy + 4))
    d.path(canopy, WHITE)
    cp = d.clip(canopy)
    with d.group(clip=cp):
        for i in range(-3, 3, 2):
            d.path(svg.poly([(cx, cy - 30), (cx + i * 10, cy + 6), (cx + (i + 1) * 10, cy + 6)]), svg.RED)
    d.path(canopy, "none", OUTLINE, 2.5)
    d.ellipse(w * 0.7, h * 0.84, 10, 5, svg.RED, OUTLINE, 2)


def paint_town(d, w, h):
    d.rect(0, 0, w, h, d.linear([(0, svg.SKY_NIGHT[0]), (1, svg.SKY_NIGHT[1])]))
    # moon and stars
    d.circle(w * 0.8, h * 0.22, 11, "#FFF3B0")
    d.circle(w * 0.8 + 5, h * 0.22 - 3, 9.5, svg.SKY_NIGHT[0])
    for (x, y) in ((0.15, 0.15), (0.35, 0.1), (0.55, 0.22), (0.65, 0.08)):
        d.path(svg.poly(svg.star_points(w * x, h * y, 4, 1.8)), "#FFF3B0")
    houses = [(4, 0.44, 34, svg.RED, svg.YELLOW), (40, 0.32, 36, svg.BLUE, "#F4D58D"), (78, 0.48, 40, svg.VIOLET, "#FFB870")]
    for (x, top, hw, roof, wall) in houses:
        d.rect(x, h * top + 10, hw, h, wall, stroke=OUTLINE, sw=2.5)
        d.path(svg.poly([(x - 4, h * top + 12), (x + hw / 2, h * top - 8), (x + hw + 4, h * top + 12)]), roof, OUTLINE, 2.5)
        for wx in (x + 6, x + hw - 16):
            d.rect(wx, h * top + 20, 10, 10, "#FFE066", stroke=OUTLINE, sw=1.8)
    d.rect(0, h * 0.86, w, h * 0.14, "#7F8C96")


def paint_country(d, w, h):
    d.rect(0, 0, w, h, d.linear([(0, "#8FD3F4"), (1, "#D6F1FF")]))
    # distant factory with a chimney and a puff
    d.rect(w * 0.62, h * 0.28, 30, 24, "#8E9AA4", stroke=OUTLINE, sw=2)
    d.rect(w * 0.62 + 20, h * 0.1, 8, 28, "#8E9AA4", stroke=OUTLINE, sw=2)
    d.circle(w * 0.62 + 28, h * 0.05, 6, WHITE)
    d.circle(w * 0.62 + 36, h * 0.02, 4, WHITE)
    # fields in stripes
    d.path("M0,%s Q%s,%s %s,%s V%sH0Z" % (f(h * 0.5), f(w * 0.5), f(h * 0.38), f(w), f(h * 0.48), f(h)), svg.GRASS)
    d.path("M0,%s Q%s,%s %s,%s V%sH0Z" % (f(h * 0.66), f(w * 0.6), f(h * 0.56), f(w), f(h * 0.7), f(h)), svg.YELLOW)
    d.path("M0,%s Q%s,%s %s,%s V%sH0Z" % (f(h * 0.84), f(w * 0.5), f(h * 0.76), f(w), f(h * 0.86), f(h)), "#9CCB3B")
    # windmill: a tower and four blades
    tx, ty = w * 0.26, h * 0.3
    d.path(svg.poly([(tx - 10, h * 0.74), (tx - 5, ty), (tx + 5, ty), (tx + 10, h * 0.74)]), WHITE, OUTLINE, 2.5)
    d.path(svg.poly([(tx - 8, ty + 2), (tx, ty - 7), (tx + 8, ty + 2)]), svg.RED, OUTLINE, 2)
    for a in (20, 110, 200, 290):
        p1 = svg.rotate_pt((tx + 4, ty - 2), a, (tx, ty))
        p2 = svg.rotate_pt((tx + 26, ty - 5), a, (tx, ty))
        p3 = svg.rotate_pt((tx + 26, ty + 3), a, (tx, ty))
        p4 = svg.rotate_pt((tx + 4, ty + 2), a, (tx, ty))
        d.path(svg.poly([p1, p2, p3, p4]), svg.WOOD_LIGHT, OUTLINE, 2)
    d.circle(tx, ty, 3, OUTLINE)


PAINTINGS = {1: paint_park, 2: paint_beach, 3: paint_town, 4: paint_country}


def build_signs(lib):
    for n, paint in PAINTINGS.items():
        sign_picture(lib, n, paint)
        board = lib.add_symbol("Panneau_ACT%d_Board" % n, frames=16, labels={"Touch": 2})
        # a springy wobble about the foot of the post, dying away
        board.layer(picture="sign_act%d" % n, frm=1, to=16, keys=[
            key(1, rotation=0), key(2, rotation=0, scaleY=1, tween="easeOut"),
            key(4, rotation=-9, scaleY=0.96, tween="easeInOut"), key(7, rotation=7, scaleY=1.02, tween="easeInOut"),
            key(10, rotation=-4, scaleY=1, tween="easeInOut"), key(13, rotation=2, tween="easeInOut"),
            key(16, rotation=0)])
        s = lib.add_symbol("Panneau_ACT%d" % n, frames=1)
        s.layer(instance="Panneau", symbol="Panneau_ACT%d_Board" % n)


# ---------------------------------------------------------------- title word

LETTERS = {
    # skeleton strokes of bubbly letters in a 100 px tall box, with their width and paint
    "R": (78, svg.RED, ["M18,14 V86", "M18,14 H42 C66,14 66,52 42,52 H18", "M38,54 L62,86"]),
    "O": (92, svg.YELLOW, ["M46,14 C84,14 84,86 46,86 C8,86 8,14 46,14Z"]),
    "M": (96, svg.BLUE, ["M16,86 V16 L48,56 L80,16 V86"]),
    "P": (74, "#7BC950", ["M18,14 V86", "M18,14 H40 C66,14 66,56 40,56 H18"]),
}
STROKE = 26


def letter_picture(lib, ch):
    w, col, strokes = LETTERS[ch]
    pid = "title_%s" % ch.lower()
    pad = 24
    d = svg.Doc(w + pad * 2, 100 + pad * 2, pid)
    shade = svg.shade_of(col, 0.25)
    light = svg.light_of(col, 0.55)
    with d.group(transform="translate(%s,%s)" % (pad, pad)):
        for s in strokes:   # soft drop shadow of the letter
            d.stroke(s, OUTLINE, STROKE + 8, opacity=0.22, transform="translate(4,6)")
        for s in strokes:
            d.stroke(s, OUTLINE, STROKE + 9)
        for s in strokes:
            d.stroke(s, shade, STROKE)
        for s in strokes:
            d.stroke(s, col, STROKE - 6, transform="translate(-2,-2.5)")
        for s in strokes:
            d.stroke(s, light, 5, opacity=0.8, dash="6 40", transform="translate(-5,-6)")
        if ch == "O":
            # the O smiles
            d.ellipse(38, 44, 3.2, 4.5, OUTLINE)
            d.ellipse(54, 44, 3.2, 4.5, OUTLINE)
            d.stroke("M38,56 Q46,63 54,56", OUTLINE, 3)
    lib.add_picture(pid, d, origin=(pad + w / 2, pad + 50))
    return pid, w


def build_title(lib):
    word = lib.add_symbol("Titre_Word", frames=60)
    total = sum(LETTERS[c][0] for c in "ROMP") + 3 * 6
    x = -total / 2
    for i, ch in enumerate("ROMP"):
        pid, w = letter_picture(lib, ch)
        cx = x + w / 2
        x += w + 6
        # each letter bobs a little after the one before it
        ph = 1 + i * 8
        keys = []
        for fr, up in ((1, 0), (ph, 0), (ph + 12, 1), (ph + 24, 0), (60, 0)):
            if keys and fr <= keys[-1]["frame"]:
                continue
            keys.append(key(fr, x=cx, y=-10 * up, rotation=(-4 if i % 2 else 4) * up,
                            tween="easeInOut" if fr < 60 else None))
        word.layer(picture=pid, frm=1, to=60, keys=keys)
    t = lib.add_symbol("Titre", frames=1)
    t.layer(instance="Titre", symbol="Titre_Word")


# ---------------------------------------------------------------- title screen and opening

SUN_AT = (868, 118)


def title_pictures(lib):
    d = svg.Doc(W, H, "title_sky")
    scenes.day_sky(d)
    svg.cloud(d, 250, 120, 70, 38)
    svg.cloud(d, 700, 262, 52, 30)
    lib.add_picture("title_sky", d)

    d = svg.Doc(W, H, "title_hills")
    title_hills(d)
    lib.add_picture("title_hills", d)

    d = svg.Doc(200, 200, "sun_big")
    svg.sun(d, 100, 100, 52, rays=12, ray_len=30)
    lib.add_picture("sun_big", d, origin=(100, 100))
    d = svg.Doc(200, 200, "sun_big_wink")
    svg.sun(d, 100, 100, 52, rays=12, ray_len=30, wink=True)
    lib.add_picture("sun_big_wink", d, origin=(100, 100))

    d = svg.Doc(W, H, "title_bg")
    scenes.day_sky(d)
    svg.cloud(d, 250, 120, 70, 38)
    svg.cloud(d, 700, 262, 52, 30)
    title_hills(d)
    title_ground(d)
    lib.add_picture("title_bg", d)


def title_hills(d):
    d.path(svg.smooth_open([(0, 352), (170, 300), (360, 338), (560, 292), (780, 330), (1024, 296)]) +
           " V768 H0Z", svg.GRASS_LIGHT)
    d.path(svg.smooth_open([(0, 392), (230, 356), (520, 384), (760, 350), (1024, 380)]) + " V768 H0Z", svg.GRASS)
    d.path(svg.smooth_open([(0, 560), (300, 530), (700, 548), (1024, 526)]) + " V768 H0Z", "#72C049")


# the road loop in the middle distance, and the railway along the front
ROAD = (512, 452, 400, 62)   # centre x, y and radii of the loop's middle line
RAIL = [(-20, 716), (260, 700), (560, 712), (820, 698), (1044, 708)]


def title_ground(d):
    cx, cy, rx, ry = ROAD
    loop = svg.ellipse_d(cx, cy, rx, ry)
    d.path(loop, "none", "#8C969E", 34)
    d.path(loop, "none", "#A7B1B8", 26)
    d.stroke(loop, WHITE, 3, dash="18 16")
    # sleepers under two rails
    rail = svg.smooth_open(RAIL)
    d.stroke(rail, svg.WOOD_SHADE, 30, dash="8 14", cap="butt")
    d.stroke(rail, svg.METAL_SHADE, 4, transform="translate(0,-9)")
    d.stroke(rail, svg.METAL_SHADE, 4, transform="translate(0,9)")
    # flowers and tufts
    scenes.flowers(d, [(60, 600), (300, 760), (470, 590), (760, 600), (980, 640), (640, 760), (110, 760), (930, 760)])
    scenes.tufts(d, [(200, 520), (840, 510), (420, 650), (600, 640), (30, 480), (1000, 470)])


# ---------------------------------------------------------------- title screen toys

TOY_FRAMES = 300   # the train's and the car's loops


def rail_points(step=8):
    """Points along the drawn rail (the same curve as svg.smooth_open), carried on flat beyond
    both ends so the train can wait off the stage."""
    out = [(-700, RAIL[0][1])]
    n = len(RAIL)
    for i in range(n - 1):
        p0 = RAIL[i - 1] if i > 0 else RAIL[0]
        p1, p2 = RAIL[i], RAIL[i + 1]
        p3 = RAIL[i + 2] if i + 2 < n else RAIL[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        segs = max(2, int((p2[0] - p1[0]) / step))
        for k in range(segs):
            t = k / segs
            u = 1 - t
            out.append((u ** 3 * p1[0] + 3 * u * u * t * c1[0] + 3 * u * t * t * c2[0] + t ** 3 * p2[0],
                        u ** 3 * p1[1] + 3 * u * u * t * c1[1] + 3 * u * t * t * c2[1] + t ** 3 * p2[1]))
    out.append(RAIL[-1])
    out.append((1800, RAIL[-1][1]))
    return out


def _arc(points):
    acc = [0.0]
    for a, b in zip(points, points[1:]):
        acc.append(acc[-1] + math.hypot(b[0] - a[0], b[1] - a[1]))
    return acc


def _arc_at_x(points, acc, x):
    for i in range(len(points) - 1):
        (x0, _), (x1, _) = points[i], points[i + 1]
        if x0 <= x <= x1:
            return acc[i] + (acc[i + 1] - acc[i]) * (x - x0) / (x1 - x0)
    raise ValueError("x %s is off the rail" % x)


# The locomotive drawing: its origin lies under the chimney, 52 px below the chimney's top, so
# the smoke puffs (made 50 above it) leave the chimney; wheels stand on the rail 51 px below.
LOCO_RAIL = 51
WHEEL_BIG, WHEEL_SMALL = 13, 10
TRAIN_PARTS = [
    # (picture, x offset from the locomotive's origin); wagons trail to the left
    ("title_wagon_b", -292),
    ("title_wagon_a", -170),
    ("title_loco", 0),
]
TRAIN_WHEELS = [(-292 - 28, WHEEL_SMALL), (-292 + 28, WHEEL_SMALL), (-170 - 28, WHEEL_SMALL),
                (-170 + 28, WHEEL_SMALL), (-58, WHEEL_BIG), (-24, WHEEL_BIG), (12, WHEEL_BIG), (44, WHEEL_SMALL)]
TRAIN_RUN = (-110, 1410)   # the locomotive's x at the loop's first and last frames: off the stage


def wheel_picture(lib, pid, r, rim):
    n = int(2 * r + 8)
    d = svg.Doc(n, n, pid)
    c = n / 2
    d.circle(c, c, r, rim, OUTLINE, 3)
    d.circle(c, c, r * 0.62, svg.light_of(rim, 0.35))
    for k in range(4):
        a = math.radians(k * 45)
        d.stroke("M%s,%s L%s,%s" % (f(c - r * 0.62 * math.cos(a)), f(c - r * 0.62 * math.sin(a)),
                                    f(c + r * 0.62 * math.cos(a)), f(c + r * 0.62 * math.sin(a))), OUTLINE, 2.2)
    d.circle(c, c, r * 0.25, OUTLINE)
    lib.add_picture(pid, d, origin=(c, c))


def loco_picture(lib):
    # canvas from x -92..78 and y -62..60 around the origin
    L, T, R, B = -92, -62, 78, 60
    d = svg.Doc(R - L, B - T, "title_loco")
    with d.group(transform="translate(%s,%s)" % (f(-L), f(-T))):
        d.shadow(-8, LOCO_RAIL, 84, 7)
        # chassis and buffer
        d.shaded(svg.rounded_rect_d(-86, 22, 148, 16, 6), svg.OUTLINE, "#241810", off=(0, -3))
        d.shaded(svg.poly([(60, 22), (74, 38), (74, 48), (60, 48)]), svg.YELLOW, "#E0B020", off=(-2, -2))
        # boiler, low and long, so the chimney stands tall
        d.shaded(svg.rounded_rect_d(-30, -8, 90, 36, 17), svg.RED, svg.shade_of(svg.RED, 0.3), off=(-3, -5),
                 light_spot=(8, 0, 22, 5, 0))
        for bx in (22, 44):
            d.stroke("M%s,-6 V26" % f(bx), svg.YELLOW, 5)
            d.stroke("M%s,-6 V26" % f(bx), OUTLINE, 1.5, opacity=0.4)
        # dome and the tall chimney
        d.shaded(svg.rounded_rect_d(28, -20, 20, 16, 8), svg.YELLOW, "#E0B020", off=(-2, -2))
        d.shaded(svg.poly([(-9, -6), (-7, -42), (7, -42), (9, -6)]), "#5B5F66", "#3E4247", off=(-2, 0))
        d.shaded(svg.rounded_rect_d(-13, -52, 26, 11, 5), "#5B5F66", "#3E4247", off=(-2, -2))
        # cab with its window and roof
        d.shaded(svg.rounded_rect_d(-84, -32, 56, 60, 8), svg.BLUE, svg.shade_of(svg.BLUE, 0.3), off=(-3, -4))
        d.shaded(svg.rounded_rect_d(-74, -22, 36, 24, 8), "#D6F1FF", "#A8D8F0", off=(-2, -3),
                 light_spot=(-64, -15, 8, 4), sw=3)
        d.shaded(svg.rounded_rect_d(-90, -44, 68, 13, 6), svg.VIOLET, svg.shade_of(svg.VIOLET, 0.3), off=(-2, -3))
        # lamp
        d.circle(62, -4, 7, svg.YELLOW, OUTLINE, 3)
        d.circle(60, -6, 2.5, WHITE)
    lib.add_picture("title_loco", d, origin=(-L, -T))


def wagon_picture(lib, pid, body, cargo):
    L, T, R, B = -60, -62, 60, 60
    d = svg.Doc(R - L, B - T, pid)
    with d.group(transform="translate(%s,%s)" % (f(-L), f(-T))):
        d.shadow(0, LOCO_RAIL, 56, 7)
        # couplings to the next car in front (right) and behind (left)
        d.stroke("M48,30 H66", OUTLINE, 5)
        d.stroke("M-66,30 H-48", OUTLINE, 5)
        d.shaded(svg.rounded_rect_d(-52, 22, 104, 14, 6), svg.OUTLINE, "#241810", off=(0, -3))
        cargo(d)
        d.shaded(svg.rounded_rect_d(-50, -14, 100, 40, 9), body, svg.shade_of(body, 0.3), off=(-3, -4),
                 light_spot=(-26, -6, 16, 4, 0))
        d.stroke("M-50,-8 H50", svg.light_of(body, 0.45), 3, opacity=0.8)
        for bx in (-24, 0, 24):
            d.stroke("M%s,-2 V18" % f(bx), svg.shade_of(body, 0.25), 3)
    lib.add_picture(pid, d, origin=(-L, -T))


def cargo_balls(d):
    for (x, y, r, col) in ((-26, -18, 15, svg.BLUE), (2, -24, 17, svg.YELLOW), (28, -17, 14, svg.GREEN)):
        d.shaded(svg.ellipse_d(x, y, r, r), col, svg.shade_of(col, 0.3), off=(-r * 0.15, -r * 0.2),
                 light_spot=(x - r * 0.4, y - r * 0.4, r * 0.3, r * 0.18), sw=3)


def cargo_logs(d):
    for (x, y) in ((-22, -18), (14, -18), (-4, -36)):
        d.shaded(svg.rounded_rect_d(x - 22, y - 9, 44, 18, 9), svg.WOOD, svg.WOOD_SHADE, off=(-2, -3), sw=3)
        d.circle(x + 13, y, 6, svg.WOOD_LIGHT, OUTLINE, 2)
        d.circle(x + 13, y, 2.5, svg.WOOD_GRAIN)


def car_picture(lib):
    # a round little car seen from the side, facing right; origin between its wheels on the road
    L, T, R, B = -66, -78, 66, 16
    d = svg.Doc(R - L, B - T, "title_car")
    with d.group(transform="translate(%s,%s)" % (f(-L), f(-T))):
        # a barely visible patch round the car: a small, quick target still takes a finger
        d.ellipse(0, -31, 65, 46, "#7A8288", opacity=0.068)
        d.shadow(0, 2, 50, 6)
        body = ("M-50,-12 C-50,-26 -42,-30 -30,-32 C-22,-52 -10,-58 8,-58 C26,-58 36,-48 42,-32 "
                "C50,-30 52,-24 52,-14 C52,-8 48,-6 42,-6 H-44 C-48,-6 -50,-8 -50,-12Z")
        d.shaded(body, svg.YELLOW, "#E0A81E", off=(-3, -5), light_spot=(-12, -46, 16, 5, -10))
        for w in ("M-22,-34 C-16,-48 -8,-51 2,-51 V-34Z", "M8,-51 C20,-51 28,-45 33,-34 H8Z"):
            d.shaded(w, "#D6F1FF", "#A8D8F0", off=(-2, -3), sw=3)
        d.stroke("M-4,-32 V-10", svg.shade_of(svg.YELLOW, 0.35), 2.5)
        d.ellipse(47, -20, 4, 5, WHITE, OUTLINE, 2.5)
        d.ellipse(-47, -18, 3, 4, svg.RED, OUTLINE, 2.5)
        for x in (-28, 30):
            d.circle(x, -6, 12, "#4A4F55", OUTLINE, 3)
            d.circle(x, -6, 5, svg.METAL)
    lib.add_picture("title_car", d, origin=(-L, -T))


def balloon_picture(lib):
    L, T, R, B = -64, -76, 64, 106
    d = svg.Doc(R - L, B - T, "title_balloon")
    with d.group(transform="translate(%s,%s)" % (f(-L), f(-T))):
        # ropes to the basket
        for x0, x1 in ((-34, -16), (34, 16), (-12, -6), (12, 6)):
            d.stroke("M%s,38 L%s,72" % (f(x0), f(x1)), OUTLINE, 2.5)
        env = "M0,-72 C40,-72 60,-44 60,-10 C60,18 36,38 20,52 H-20 C-36,38 -60,18 -60,-10 C-60,-44 -40,-72 0,-72Z"
        cp = d.clip(env)
        d.path(env, svg.RED)
        with d.group(clip=cp):
            # gores of colour, narrow at the middle to look round
            for x0, col in ((-44, svg.YELLOW), (-14, svg.BLUE), (16, svg.YELLOW)):
                d.path("M%s,-80 C%s,-30 %s,20 %s,60 H%s C%s,20 %s,-30 %s,-80Z" % (
                    f(x0 * 0.6), f(x0), f(x0 * 0.9), f(x0 * 0.5), f((x0 + 28) * 0.5), f((x0 + 28) * 0.9),
                    f(x0 + 28), f((x0 + 28) * 0.6)), col)
            d.path(env, svg.shade_of(svg.RED, 0.3), opacity=0.35, extra='transform="translate(10,8)"')
            d.ellipse(-26, -40, 14, 22, WHITE, opacity=0.35, rot=20)
        d.path(env, "none", OUTLINE, 4)
        d.shaded(svg.rounded_rect_d(-22, 46, 44, 8, 4), svg.WOOD_SHADE, svg.OUTLINE, off=(0, -2), sw=3)
        # the basket, woven
        d.shaded("M-20,72 H20 L16,100 H-16Z", svg.WOOD, svg.WOOD_SHADE, off=(-2, -3))
        for y in (80, 90):
            d.stroke("M%s,%s H%s" % (f(-18), f(y), f(18)), svg.WOOD_GRAIN, 2.5)
        d.shaded(svg.rounded_rect_d(-24, 68, 48, 9, 4), svg.WOOD_LIGHT, svg.WOOD_SHADE, off=(-1, -2), sw=3)
    lib.add_picture("title_balloon", d, origin=(-L, -T))


def bush_picture(lib):
    L, T, R, B = -76, -96, 76, 14
    d = svg.Doc(R - L, B - T, "title_bush")
    with d.group(transform="translate(%s,%s)" % (f(-L), f(-T))):
        d.shadow(4, 2, 60, 9)
        # a clump of leafy puffs: outlines first, so the puffs merge into one outlined shape
        puffs = [(-40, -22, 24), (-16, -46, 28), (18, -50, 27), (44, -24, 23), (2, -20, 30), (-54, -10, 14),
                 (56, -8, 13)]
        cp = d.clip("M-80,-110H80V2H-80Z")
        with d.group(clip=cp):
            for (x, y, r) in puffs:
                d.circle(x, y, r + 4, OUTLINE)
            d.rect(-60, -6, 122, 12, OUTLINE, r=4)
            for (x, y, r) in puffs:
                d.circle(x, y, r, svg.GRASS_SHADE)
            d.rect(-56, -8, 114, 6, svg.GRASS_SHADE)
            for (x, y, r) in puffs:
                d.circle(x - 3, y - 4, r - 3, svg.GRASS)
            for (x, y, r) in puffs[:4]:
                d.ellipse(x - r * 0.35, y - r * 0.45, r * 0.35, r * 0.2, svg.GRASS_LIGHT, opacity=0.8, rot=-25)
            # where the puffs meet, a leafy fold
            for (x, y, r) in ((-30, -14, 14), (12, -30, 16), (34, -12, 12)):
                d.path("M%s,%s A%s,%s 0 0,1 %s,%s" % (f(x - r), f(y), f(r), f(r), f(x + r), f(y)), "none",
                       svg.GRASS_SHADE, 3.5)
        for (x, y) in ((-38, -50), (-12, -66), (22, -70), (44, -44), (-46, -20), (20, -32), (-18, -40), (46, -14)):
            d.circle(x, y, 5.5, svg.RED, OUTLINE, 2.5)
            d.circle(x - 1.5, y - 1.5, 1.6, WHITE)
    lib.add_picture("title_bush", d, origin=(-L, -T))


def build_train(lib):
    wheel_picture(lib, "title_wheel_big", WHEEL_BIG, svg.YELLOW)
    wheel_picture(lib, "title_wheel_small", WHEEL_SMALL, svg.YELLOW)
    loco_picture(lib)
    wagon_picture(lib, "title_wagon_a", svg.GREEN, cargo_balls)
    wagon_picture(lib, "title_wagon_b", svg.ORANGE, cargo_logs)

    a = lib.add_symbol("ACT0_Train_Anim", frames=1)
    a.layer(picture="title_loco")

    rail = rail_points()
    acc = _arc(rail)
    length = acc[-1]
    offsets = {"body": LOCO_RAIL, "big": WHEEL_BIG, "small": WHEEL_SMALL}
    for name, dy in offsets.items():
        lib.add_path("title_rail_" + name, [(x, y - dy) for x, y in rail])

    def run(dx, path):
        # along the rail from the first frame to the last at an even speed
        a0 = _arc_at_x(rail, acc, TRAIN_RUN[0] + dx) / length
        a1 = _arc_at_x(rail, acc, TRAIN_RUN[1] + dx) / length
        return [key(1, path=path, along=a0, tween="linear"), key(TOY_FRAMES, path=path, along=a1)]

    loco = lib.add_symbol("ACT0_Train_Loco", frames=TOY_FRAMES)
    turns = (TRAIN_RUN[1] - TRAIN_RUN[0])
    for pid, dx in TRAIN_PARTS:
        if pid == "title_loco":
            loco.layer(instance="Anim", symbol="ACT0_Train_Anim", keys=run(dx, "title_rail_body"))
        else:
            loco.layer(picture=pid, keys=run(dx, "title_rail_body"))
    for dx, r in TRAIN_WHEELS:
        size = "big" if r == WHEEL_BIG else "small"
        keys = run(dx, "title_rail_" + size)
        # the wheels roll: one turn for each length of their rim
        keys[0]["rotation"] = 0
        keys[1]["rotation"] = round(360 * turns / (2 * math.pi * r), 1)
        loco.layer(picture="title_wheel_" + size, keys=keys)

    t = lib.add_symbol("ACT0_Train", frames=1)
    t.layer(instance="Locomotive", symbol="ACT0_Train_Loco")


def build_car(lib):
    car_picture(lib)
    cx, cy, rx, ry = ROAD
    ride = lib.add_symbol("ACT0_Car_Ride", frames=TOY_FRAMES)
    steps = 60

    def at(i):
        # once round, anticlockwise on the stage: to the right along the front
        a = 2 * math.pi * i / steps
        return cx - rx * math.cos(a), cy + ry * math.sin(a)

    keys = []
    for i in range(steps + 1):
        x, y = at(i)
        nx, _ = at(i + 0.5)
        px, _ = at(i - 0.5)
        vx = (nx - px) / (2 * math.pi * rx / steps)
        # further away at the back of the loop, and turning round at its ends
        depth = 0.72 + 0.28 * (y - (cy - ry)) / (2 * ry)
        facing = max(-1.0, min(1.0, vx / 0.25))
        fr = 1 + round((TOY_FRAMES - 1) * i / steps)
        keys.append(key(fr, tween="linear" if i < steps else None, x=x, y=y + 2,
                        scaleX=depth * facing if abs(facing) > 0.02 else 0.02 * depth, scaleY=depth))
    ride.layer(picture="title_car", keys=keys)
    c = lib.add_symbol("ACT0_Car", frames=1)
    c.layer(instance="Car_0", symbol="ACT0_Car_Ride")


def build_balloon(lib):
    balloon_picture(lib)
    bob = lib.add_symbol("ACT0_Montgolfiere_Bob", frames=90)
    bob.layer(picture="title_balloon", keys=[
        key(1, y=0, rotation=-2, tween="easeInOut"), key(45, y=-14, rotation=2, tween="easeInOut"),
        key(90, y=0, rotation=-2)])
    m = lib.add_symbol("ACT0_Montgolfiere", frames=1)
    m.layer(instance="Balloon", symbol="ACT0_Montgolfiere_Bob")


def build_bush(lib):
    bush_picture(lib)
    # rests on 1-5; the shake starts on 6 (its drum) and settles by the last frame
    anim = lib.add_symbol("ACT0_Bush_A_Anim", frames=26, labels={"Touch": 6})
    anim.layer(picture="title_bush", keys=[
        key(1), key(6, scaleX=1.12, scaleY=0.86, tween="easeOut"), key(9, scaleX=0.92, scaleY=1.1, rotation=-6,
                                                                          tween="easeInOut"),
        key(13, scaleX=1.06, scaleY=0.95, rotation=5, tween="easeInOut"),
        key(17, scaleX=0.97, scaleY=1.04, rotation=-3, tween="easeInOut"),
        key(21, scaleX=1.02, scaleY=0.99, rotation=1, tween="easeInOut"), key(26, scaleX=1, scaleY=1, rotation=0)])
    b = lib.add_symbol("ACT0_Bush_A", frames=1)
    b.layer(instance="Bush", symbol="ACT0_Bush_A_Anim")


def build_sun(lib):
    """The title's sun: at rest on frame 1; a touch plays "Touch", a wink with a little bounce."""
    s = lib.add_symbol("ACT0_Sun", frames=SUN_WINK_END, labels={"Touch": 2})
    s.layer(picture="sun_big", frm=1, to=1)
    s.layer(picture="sun_big_wink", frm=2, to=SUN_WINK_END, keys=[
        key(2, scaleX=1, scaleY=1, tween="easeOut"), key(6, scaleX=1.08, scaleY=1.08, rotation=6, tween="easeInOut"),
        key(SUN_WINK_END, scaleX=1, scaleY=1, rotation=0)])


def build_title_toys(lib):
    build_sun(lib)
    build_train(lib)
    build_car(lib)
    build_balloon(lib)
    build_bush(lib)


# where each title block stands (the middle of its foot), on the hills above the road
TITLE_BLOCKS = [(152, 374), (226, 364), (300, 371), (696, 362), (770, 358), (844, 370)]
BALLOON_AT = (128, 214)
BUSH_AT = (938, 436)
MIROU_AT = (512, 326)
SUN_WINK_END = 16
# The more-apps button's middle: in the middle of the gate's banner box at the top of the title
# (app/ParentalGate.cpp), far from the scenes' home button in the top-right corner.
MORE_APPS_AT = (226, 51)


def build_title_screen(lib):
    title_pictures(lib)
    build_title_toys(lib)
    s = lib.add_symbol("ACT0_Title", frames=1)
    s.layer(instance="Background", picture="title_bg", touchable=True)
    s.layer(instance="Sun", symbol="ACT0_Sun", x=SUN_AT[0], y=SUN_AT[1])
    s.layer(instance="ACT0_Montgolfiere", symbol="ACT0_Montgolfiere", x=BALLOON_AT[0], y=BALLOON_AT[1])
    s.layer(instance="Titre", symbol="Titre", x=512, y=128)
    for n, (x, y) in enumerate(TITLE_BLOCKS, start=1):
        s.layer(instance="Block_ACT0_%d" % n, symbol="Block_ACT0_%d" % n, x=x, y=y)
    s.layer(instance="ACT0_Car", symbol="ACT0_Car")
    s.layer(instance="ACT0_Bush_A", symbol="ACT0_Bush_A", x=BUSH_AT[0], y=BUSH_AT[1])
    for n, (x, y) in enumerate([(150, 640), (372, 652), (652, 652), (874, 640)], start=1):
        s.layer(instance="BT_ACT%d" % n, symbol="Panneau_ACT%d" % n, x=x, y=y)
    # on the grass above the road, where neither the train nor the car passes in front of it
    s.layer(instance="Mirou", symbol="PersoMirou", x=MIROU_AT[0], y=MIROU_AT[1])
    s.layer(instance="ACT0_Train", symbol="ACT0_Train")
    return s


def build_opening(lib):
    """The sky, then the hills sliding up and the sun rising into the title screen's places."""
    s = lib.add_symbol("OpeningRun", frames=10)
    s.layer(picture="title_sky", frm=1, to=10)
    s.layer(picture="sun_big", frm=1, to=10, keys=[
        key(1, x=SUN_AT[0], y=SUN_AT[1] + 300, rotation=-40, tween="easeOut"),
        key(9, x=SUN_AT[0], y=SUN_AT[1], rotation=0)])
    s.layer(picture="title_hills", frm=1, to=10, keys=[
        key(1, y=420, tween="easeOut"), key(8, y=-8, tween="easeInOut"), key(10, y=0)])
    return s


def build_main(lib):
    m = lib.add_symbol("MainTimeline", frames=60, labels={
        "Opening": 11, "Title": 20, "ACT1": 30, "ACT2": 40, "ACT3": 50, "ACT4": 60})
    m.layer(instance="logoClip", symbol="LogoClip", frm=1, to=10)
    m.layer(instance="Opening", symbol="OpeningRun", frm=11, to=19)
    m.layer(instance="ACT0", symbol="ACT0_Title", frm=20, to=29)
    m.layer(instance="ACT1", symbol="ACT1", frm=30, to=39)
    m.layer(instance="ACT2", symbol="ACT2", frm=40, to=49)
    m.layer(instance="ACT3", symbol="ACT3", frm=50, to=59)
    m.layer(instance="ACT4", symbol="ACT4", frm=60, to=60)
    m.layer(instance="Musique", symbol="BT_Musique", frm=20, to=60, x=64, y=64)
    # the way to the maker's other apps, for parents
    m.layer(instance="moreApps", symbol="MoreApps", frm=20, to=29, x=MORE_APPS_AT[0], y=MORE_APPS_AT[1])
    m.layer(instance="Transition", symbol="Transition", frm=20, to=60, x=512, y=384)
    return m


def build(lib):
    logo_pictures(lib)
    build_logo(lib)
    transition_pictures(lib)
    build_transition(lib)
    button_pictures(lib)
    build_buttons(lib)
    build_signs(lib)
    build_title(lib)
    build_title_screen(lib)
    build_opening(lib)
    build_main(lib)
