"""The countryside's props and machines: the factory with its screws, gears and chimneys, the
clouds with their bolts, flowers, fruit trees, chairs and table, the regrowing trees, nails,
the arch, the pyramid, the hills, the hump and the windmill; and the truck.

Every prop is drawn at 1x around its origin, the middle of its foot on the ground (the clouds
and gears around their middle). Frame layouts follow what the toy's code steps through.
"""
import math

import park_rides as rides
import svg
from park_rides import picture, keyed_layers, state, smooth, ease_out, ease_in, lerp, seated, char_pic
from svg import OUTLINE, WHITE, f
from lib import key

RED, YELLOW, ORANGE, GREEN, BLUE, VIOLET, PINK = svg.RED, svg.YELLOW, svg.ORANGE, svg.GREEN, svg.BLUE, svg.VIOLET, svg.PINK
WOOD, WOOD_SHADE, WOOD_LIGHT = svg.WOOD, svg.WOOD_SHADE, svg.WOOD_LIGHT
METAL, METAL_SHADE = svg.METAL, svg.METAL_SHADE
GRASS, GRASS_SHADE, GRASS_LIGHT = svg.GRASS, svg.GRASS_SHADE, svg.GRASS_LIGHT
SPECIES, INSTANCE = rides.SPECIES, rides.INSTANCE
BRICK = "#D9674E"


def gear_d(r_out, r_in, teeth, hole):
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        r = r_out if i % 4 in (1, 2) else r_in
        pts.append((r * math.cos(a), r * math.sin(a)))
    return svg.poly(pts) + svg.ellipse_d(0, 0, hole, hole)


# ---------------------------------------------------------------- the factory

GEAR_COLOURS = [RED, YELLOW, BLUE]
GEAR_R = 40
# the screws on the factory's front wall, from the factory's origin; the chimneys' tops (both on the
# left, so that their bubbles rise clear of the home button)
SCREWS = [(-70, -92), (0, -92), (70, -92)]
CHIMNEYS = [(-104, -262), (-34, -282)]


def draw_factory(d, lit):
    d.shadow(0, 0, 150, 14)
    # two chimney stacks, red and white bands
    for (x, top), w in zip(CHIMNEYS, (30, 34)):
        d.path(svg.rounded_rect_d(x - w / 2, top, w, -top - 150, 5), BRICK, OUTLINE, 4)
        for k in range(3):
            d.rect(x - w / 2 + 2, top + 18 + k * 30, w - 4, 9, WHITE, opacity=0.9)
        d.path(svg.rounded_rect_d(x - w / 2 - 5, top - 8, w + 10, 14, 5), "#6B7886", OUTLINE, 3.5)
    # the hall with its saw-tooth roof
    wall = "M-140,0 V-160 H140 V0Z"
    d.shaded(wall, BRICK, svg.shade_of(BRICK, 0.2), off=(-4, -4))
    for y in range(-150, 0, 18):
        for x in range(-132 + (y // 18 % 2) * 14, 136, 28):
            d.rect(x, y, 22, 2.5, svg.shade_of(BRICK, 0.16))
    d.path(wall, "none", OUTLINE, 4)
    roof = "M-150,-156 L-150,-186 L-80,-214 L-80,-186 L-10,-214 L-10,-186 L60,-214 L60,-186 L150,-222 L150,-156Z"
    d.path(roof, "#7F8C96", OUTLINE, 4)
    for x in (-150, -80, -10, 60):
        d.path("M%s,-186 L%s,-200 L%s,-186Z" % (f(x + 4), f(x + 60), f(x + 60)), "#BFE3F2" if not lit else "#FFE99A")
    # windows that glow while it works
    glass = "#FFE27A" if lit else "#BFE3F2"
    for x in (-112, 80):
        d.path(svg.rounded_rect_d(x, -142, 32, 30, 5), glass, OUTLINE, 3.5)
        d.stroke("M%s,-142 v30 M%s,-127 h32" % (f(x + 16), f(x)), OUTLINE, 2.5)
    # a plate across the front for the screws, and the big door
    d.path(svg.rounded_rect_d(-112, -134, 224, 84, 14), "#E8EEF2", OUTLINE, 4)
    d.path(svg.rounded_rect_d(-112, -134, 224, 14, 7), "#F7FAFC")
    d.path("M-26,0 V-34 Q0,-50 26,-34 V0Z", WOOD, OUTLINE, 4)
    d.stroke("M0,-44 V0", WOOD_SHADE, 3)


def pad(d, path, colour):
    """A touch pad that barely shows on what it stands on (touches need 16/255)."""
    d.path(path, colour, opacity=0.065)


def draw_screw(d):
    # the axle a gear fits on: a steel boss with a hexagonal nut, big enough for a finger with the
    # pad round it (the screws stand 70 apart)
    pad(d, svg.rounded_rect_d(-34, -44, 68, 88, 12), "#DCE2E6")
    d.circle(0, 0, 34, METAL, OUTLINE, 4)
    d.circle(-6, -8, 18, svg.light_of(METAL, 0.5), opacity=0.6)
    d.path(svg.poly([(14 * math.cos(a), 14 * math.sin(a)) for a in [math.pi / 3 * k for k in range(6)]]), "#6B7886", OUTLINE, 3)
    d.circle(0, 0, 5, OUTLINE)


def draw_gear(d, colour):
    # the centre hole is drawn dark and solid, so that a finger on the middle still holds the gear
    d.circle(0, 0, 10, "#3F4A55")
    # a finger between two teeth still holds it
    pad(d, "M%s,0 a%s,%s 0 1,0 %s,0 a%s,%s 0 1,0 %s,0Z" % (f(-GEAR_R - 2), f(GEAR_R + 2), f(GEAR_R + 2), f(2 * GEAR_R + 4),
                                                        f(GEAR_R + 2), f(GEAR_R + 2), f(-2 * GEAR_R - 4)), "#DCE2E6")
    g = gear_d(GEAR_R, GEAR_R - 9, 10, 9)
    d.path(g, svg.shade_of(colour, 0.25), OUTLINE, 4, extra='fill-rule="evenodd"')
    d.path(gear_d(GEAR_R - 4, GEAR_R - 13, 10, 12), colour, extra='fill-rule="evenodd"')
    d.circle(-10, -12, 10, svg.light_of(colour, 0.5), opacity=0.6)
    for k in range(4):
        a = math.pi / 2 * k + math.pi / 4
        d.circle(20 * math.cos(a), 20 * math.sin(a), 4.5, svg.shade_of(colour, 0.35))
    d.circle(0, 0, 9, "none", OUTLINE, 3)


def build_factory(lib):
    picture(lib, "act4_factory", (-160, -300, 160, 16), lambda d: draw_factory(d, False))
    picture(lib, "act4_factory_lit", (-160, -300, 160, 16), lambda d: draw_factory(d, True))
    picture(lib, "act4_screw", (-38, -46, 38, 46), draw_screw)
    for i, col in enumerate(GEAR_COLOURS):
        picture(lib, "act4_gear_%d" % (i + 1), (-GEAR_R - 4, -GEAR_R - 4, GEAR_R + 4, GEAR_R + 4),
                lambda d, col=col: draw_gear(d, col))
    picture(lib, "act4_gear_shadow", (-40, -10, 40, 10), lambda d: d.shadow(0, 0, 36, 8, 0.25))
    # the working building: it hums, rocking a little, its windows glowing
    b = lib.add_symbol("ACT4_Factory_Building", frames=24)
    b.layer(picture="act4_factory", frm=1, to=1)
    keyed_layers(b, [(2, 24)], lambda fr: ("act4_factory_lit", state(0, 0, 0, 1 + 0.012 * math.sin(fr / 24 * 4 * math.pi),
                                                                    1 - 0.015 * math.sin(fr / 24 * 4 * math.pi))), step=2)
    s = lib.add_symbol("Factory", frames=1)
    s.layer(instance="Factory", symbol="ACT4_Factory_Building")
    for n, (x, y) in enumerate(CHIMNEYS):
        s.layer(instance="Chimney%d" % (n + 1), symbol="Factory_FX_Chimney", x=x, y=y - 6)
    for n, (x, y) in enumerate(SCREWS):
        # a mounted gear turns a full tooth pitch per loop, neighbours the other way round
        m = lib.add_symbol("ACT4_Gear_Mounted_%d" % (n + 1), frames=36)
        sign = 1 if n % 2 == 0 else -1
        m.layer(picture="act4_gear_%d" % (n + 1), keys=[key(1, rotation=0, tween="linear"), key(36, rotation=sign * 35)])
        v = lib.add_symbol("ACT4_Vis_%d" % (n + 1), frames=1)
        v.layer(picture="act4_screw")
        v.layer(instance="Gear%d" % (n + 1), symbol=m.name)
        s.layer(instance="Vis%d" % (n + 1), symbol=v.name, x=x, y=y)
    # the free gears: lying, they rock gently; "Dropped" lands with a bounce
    for n in range(3):
        g = lib.add_symbol("ACT4_Gear_%d" % (n + 1), frames=40, labels={"Draging": 1, "Dropped": 21}, cls="MecaGear")
        g.layer(picture="act4_gear_shadow", x=0, y=GEAR_R + 4, touchable=False)

        def look(fr):
            if fr <= 20:
                return "act4_gear_%d" % (n + 1), state(0, -3 * math.sin(fr / 20 * 2 * math.pi), 8 * math.sin(fr / 20 * 2 * math.pi), 1.06)
            t = (fr - 21) / 19
            bounce = abs(math.sin(t * math.pi * 2.5)) * (1 - t) * 10
            return "act4_gear_%d" % (n + 1), state(0, -bounce, 0, 1 + 0.06 * (1 - t), 1 - 0.04 * math.sin(t * math.pi * 5) * (1 - t))
        keyed_layers(g, [(1, 20), (21, 40)], look, step=2)


# ---------------------------------------------------------------- clouds and bolts

CLOUD_FRAMES = 600
# the two high clouds float as high as the corner buttons: they sway to and fro between them, their
# squeezed body (half-width 115) never under a button (music to x 114, home from x 910); the low
# one passes under the buttons' height and crosses the whole sky, in from the left and out right
SWAY_MID, SWAY_HALF = 510, 275


def cloud_x(n, t):
    """Where cloud n's body is at the share t of its looping drift."""
    if n == 2:
        return -150 + 1330 * t
    return SWAY_MID + (-1 if n == 0 else 1) * SWAY_HALF * math.cos(t * 2 * math.pi)


def draw_cloud(d, dark):
    body = svg.smooth_closed([(-86, 20), (-96, -6), (-66, -34), (-34, -38), (-10, -64), (30, -60), (52, -36),
                              (86, -30), (100, 0), (82, 24)])
    fill, shade = ("#8E9BB0", "#6D7A90") if dark else (WHITE, "#D7E9F5")
    d.shaded(body, fill, shade, off=(-4, -6), light_spot=(-30, -40, 30, 12, -8) if not dark else None)
    if dark:
        d.path("M-60,26 Q0,40 70,26", "none", "#5A667A", 4)


def draw_bolt(d):
    d.path(svg.poly([(4, 0), (-18, 46), (-2, 46), (-14, 92), (22, 34), (6, 34), (18, 0)]), YELLOW, OUTLINE, 4)
    d.path(svg.poly([(8, 6), (-8, 40), (2, 40)]), "#FFF3A8")


def draw_flash(d):
    # the sky lit round the strike, soft to its edge
    g = d.radial([(0, "#FFFBE0", 0.95), (0.45, "#FFFBE0", 0.55), (1, "#FFFBE0", 0)])
    d.ellipse(0, 0, 300, 220, g)


def build_clouds(lib):
    picture(lib, "act4_cloud", (-104, -72, 108, 34), lambda d: draw_cloud(d, False))
    picture(lib, "act4_cloud_dark", (-104, -72, 108, 34), lambda d: draw_cloud(d, True))
    picture(lib, "act4_bolt", (-24, -4, 26, 96), draw_bolt)
    # the bolt: nothing shown while it waits (frames 1 to 9), a flash from 10 to 31
    bolt = lib.add_symbol("Cloud_Bolt", frames=32, labels={"OFF": 1, "ON": 5})
    # each strike lights the sky for a moment; the flash takes no touches
    picture(lib, "act4_flash", (-300, -220, 300, 220), draw_flash)
    bolt.layer(instance="Flash", picture="act4_flash", frm=10, to=14, touchable=False,
               keys=[key(10, y=40, alpha=1, tween="easeOut"), key(14, y=40, alpha=0)])
    keyed_layers(bolt, [(10, 31)], lambda fr: ("act4_bolt", state(0, 34, 0, 1.35, 1.35, 1 if (fr - 10) % 6 < 4 or fr > 20 else 0.3))
                 if fr <= 26 else None, step=1, touchable=False)
    # the body: "Touch" a squeeze that ends light (it plays once as the scene opens), "Touch_Dark"
    # a shiver that ends dark
    body = lib.add_symbol("ACT4_Cloud_Anim", frames=30, labels={"Touch": 1, "Touch_Dark": 16}, cls="Cloud_Anim")

    def look(fr):
        if fr <= 15:
            t = (fr - 1) / 14
            w = math.sin(t * math.pi * 3) * (1 - t)
            return ("act4_cloud_dark" if 0 < t < 0.3 else "act4_cloud"), state(0, 0, 0, 1 + 0.1 * w, 1 - 0.08 * w)
        t = (fr - 16) / 14
        w = math.sin(t * math.pi * 3) * (1 - t)
        return ("act4_cloud" if t < 0.3 else "act4_cloud_dark"), state(3 * w, 0, 0, 1 - 0.08 * w, 1 + 0.1 * w)
    keyed_layers(body, [(1, 15), (16, 30)], look, step=1)
    body.layer(instance="Bolt", symbol="Cloud_Bolt", x=0, y=10)
    for n in range(3):
        drift = lib.add_symbol("ACT4_Cloud_Drift_%d" % (n + 1), frames=CLOUD_FRAMES)
        bob = (7, 5, 9)[n]
        keys = []
        for fr in range(1, CLOUD_FRAMES + 1, 30):
            t = (fr - 1) / (CLOUD_FRAMES - 1)
            keys.append(key(fr, tween="linear", x=cloud_x(n, t), y=bob * math.sin(t * 2 * math.pi * (3 + n))))
        keys.append(key(CLOUD_FRAMES, x=cloud_x(n, 1), y=0))
        drift.layer(instance="Anim", symbol="ACT4_Cloud_Anim", keys=keys)
        # the rain emitter stays at the origin: it places each drop under the body where it is
        drift.layer(instance="Drop", symbol="Cloud_Drop", x=0, y=0)
        w = lib.add_symbol("ACT4_Cloud_%d" % (n + 1), frames=1, cls="Cloud")
        w.layer(instance="Cloud", symbol=drift.name)


# ---------------------------------------------------------------- flowers

FLOWER_COLOURS = [RED, VIOLET, ORANGE]


def draw_stem(d):
    d.shadow(0, 0, 26, 6)
    # the flower is thin: a pad round its stem and bloom makes it a finger's target
    pad(d, svg.rounded_rect_d(-36, -82, 72, 90, 14), "#8FBF5A")
    d.stroke("M0,0 Q-4,-40 0,-78", GRASS_SHADE, 10)
    d.stroke("M0,0 Q-4,-40 0,-78", GRASS, 5)
    for side in (-1, 1):
        d.path("M0,%s q%s,-20 %s,-6 q%s,10 %s,6Z" % (f(-22 if side < 0 else -34), f(side * 18), f(side * 30),
                                                     f(-side * 8), f(-side * 30)), GRASS, OUTLINE, 3.5)


def draw_bloom(d, colour, openness):
    """openness 0: a closed bud; 1: a wide open flower."""
    petals = 6
    if openness < 0.05:
        d.path("M0,8 Q-16,-6 0,-30 Q16,-6 0,8Z", colour, OUTLINE, 3.5)
        d.path("M0,8 Q-14,0 -10,-10 Q-2,-2 0,8Z M0,8 Q14,0 10,-10 Q2,-2 0,8Z", GRASS, OUTLINE, 2.5)
        return
    r = 8 + 20 * openness
    for k in range(petals):
        a = math.radians(k * 360 / petals - 90)
        cx, cy = r * 0.75 * math.cos(a), r * 0.75 * math.sin(a) - 2
        d.ellipse(cx, cy, 8 + 6 * openness, 12 + 4 * openness, colour, OUTLINE, 3, rot=math.degrees(a) + 90)
    d.circle(0, -2, 6 + 5 * openness, YELLOW, OUTLINE, 3)
    d.circle(-2, -5, 3, WHITE, opacity=0.7)


def build_flowers(lib):
    picture(lib, "act4_flower_stem", (-40, -84, 40, 10), draw_stem)
    stages = [0, 0.3, 0.6, 1.0]
    for i, col in enumerate(FLOWER_COLOURS):
        for k, o in enumerate(stages):
            picture(lib, "act4_flower_%d_%d" % (i + 1, k), (-36, -40, 36, 34),
                    lambda d, col=col, o=o: draw_bloom(d, col, o))
    anim_names = []
    for i in range(3):
        name = "Flower_A_Anim" if i == 0 else "Flower_A_Anim_%d" % (i + 1)
        a = lib.add_symbol(name, frames=60, labels={"OFF": 1, "Grow": 10, "ON": 44, "Shrink": 45},
                           cls="Flower_A_Anim")
        a.layer(picture="act4_flower_stem")

        def bloom(fr, i=i):
            if fr <= 9:
                # the bud sways a little while it waits for rain
                return "act4_flower_%d_0" % (i + 1), state(0, -80, 3 * math.sin(fr / 9 * 2 * math.pi))
            if fr <= 43:
                t = smooth((fr - 10) / 33)
                stage = min(3, int(t * 4))
                return "act4_flower_%d_%d" % (i + 1, stage), state(0, -80, 0, 0.8 + 0.3 * t - 0.1 * t * t)
            if fr == 44:
                return "act4_flower_%d_3" % (i + 1), state(0, -80)
            t = (fr - 45) / 15
            stage = 3 - min(3, int(t * 4))
            return "act4_flower_%d_%d" % (i + 1, stage), state(0, -80, 0, 1 - 0.2 * t)
        keyed_layers(a, [(1, 9), (10, 43), (44, 44), (45, 60)], bloom, step=2)
        w = lib.add_symbol("ACT4_Flower_%d" % (i + 1), frames=1, cls="Flower_A")
        w.layer(instance="Flower", symbol=name)
        anim_names.append(name)
    return anim_names


# ---------------------------------------------------------------- fruit trees

FRUITS = [  # clip class, fruit colour, shade, kind
    ("Fruit_A_Anim", RED, "#B5352A", "apple"),
    ("Fruit_B_Anim", "#C9D84A", "#9DAF2C", "pear"),
    ("Fruit_C_Anim", VIOLET, "#7A1A4D", "plum"),
]
FRUIT_SPOTS = [(-28, -92), (25, -100), (0, -123)]


def draw_fruit_tree(d):
    d.shadow(6, 0, 60, 11)
    d.path("M-10,0 Q-6,-36 -8,-70 H8 Q6,-36 12,0Z", WOOD, OUTLINE, 4)
    d.path("M2,0 Q4,-36 4,-70 H8 Q6,-36 12,0Z", WOOD_SHADE)
    crown = ""
    for (x, y, r) in ((-36, -110, 34), (34, -112, 36), (0, -146, 40), (0, -100, 30)):
        crown += svg.ellipse_d(x, y, r, r)
    d.path(crown, GRASS_SHADE, OUTLINE, 4)
    for (x, y, r) in ((-36, -110, 30), (34, -112, 32), (0, -146, 36), (0, -100, 26)):
        d.circle(x - 3, y - 4, r, GRASS)
    d.circle(-14, -166, 11, GRASS_LIGHT, opacity=0.8)


def draw_fruit(d, colour, shade, kind, bite=0):
    if kind == "pear":
        body = "M0,-14 Q8,-14 8,-4 Q16,4 12,12 Q6,18 0,18 Q-6,18 -12,12 Q-16,4 -8,-4 Q-8,-14 0,-14Z"
    elif kind == "plum":
        body = svg.ellipse_d(0, 2, 12, 15)
    else:
        body = "M0,-10 Q10,-16 14,-4 Q16,10 6,16 Q0,18 -6,16 Q-16,10 -14,-4 Q-10,-16 0,-10Z"
    d.shaded(body, colour, shade, off=(-2, -3), light_spot=(-5, -4, 4, 6, 20), sw=3)
    d.stroke("M0,-10 q1,-6 4,-9", WOOD_SHADE, 3)
    d.path("M3,-16 q8,-6 12,0 q-6,4 -12,0Z", GRASS, OUTLINE, 2)


def build_fruit_trees(lib):
    picture(lib, "act4_fruit_tree", (-80, -196, 80, 14), draw_fruit_tree)
    picture(lib, "act4_blossom", (-8, -8, 8, 8), lambda d: (d.circle(0, 0, 6, PINK, OUTLINE, 2), d.circle(0, 0, 2.5, YELLOW)))
    names = []
    for (cls, col, shade, kind) in FRUITS:
        pid = "act4_fruit_" + kind
        picture(lib, pid, (-18, -22, 18, 22), lambda d, col=col, shade=shade, kind=kind: draw_fruit(d, col, shade, kind))
        a = lib.add_symbol(cls, frames=20, labels={"ON": 1, "Eaten": 7})
        a.layer(picture="act4_fruit_tree", scaleX=0.82, scaleY=0.82)
        # whole on 1, bitten once on 3, twice on 5, eaten on 7; from 8 blossoms turn into fruit
        for i, (x, y) in enumerate(FRUIT_SPOTS):
            gone = (3, 5, 7)[i]
            a.layer(picture=pid, frm=1, to=gone - 1, x=x, y=y)
            a.layer(picture="act4_blossom", frm=8, to=12, x=x, y=y - 6)
            a.layer(picture=pid, frm=13, to=20, keys=[key(13, x=x, y=y, scaleX=0.2, scaleY=0.2, tween="easeOut"),
                                                     key(19, x=x, y=y, scaleX=1.1, scaleY=1.1, tween="easeInOut"),
                                                     key(20, x=x, y=y, scaleX=1, scaleY=1)])
        w = lib.add_symbol("ACT4_Fruit_%d" % (len(names) + 1), frames=1, cls="Fruit_A")
        w.layer(instance="Fruit", symbol=cls)
        names.append(cls)
    return names


# ---------------------------------------------------------------- chairs and table

def draw_chair(d):
    d.shadow(0, 0, 34, 7)
    pad(d, svg.rounded_rect_d(-36, -102, 72, 108, 12), "#8FBF5A")
    for x in (-22, 18):
        d.limb([(x, 0), (x, -30)], 7, WOOD_SHADE)
    d.path(svg.rounded_rect_d(-28, -38, 56, 10, 4), WOOD, OUTLINE, 4)
    d.limb([(-24, -34), (-24, -90)], 8, WOOD)
    d.path(svg.rounded_rect_d(-30, -96, 14, 58, 5), WOOD, OUTLINE, 4)
    d.path(svg.rounded_rect_d(-32, -100, 18, 10, 4), RED, OUTLINE, 3)
    for x in (-18, 22):
        d.limb([(x, 0), (x, -30)], 7, WOOD)


def draw_table(d, laid):
    d.shadow(0, 0, 62, 9)
    for x in (-44, 44):
        d.limb([(x, 0), (x, -52)], 9, WOOD)
    d.path(svg.rounded_rect_d(-62, -62, 124, 14, 5), WOOD, OUTLINE, 4)
    d.path("M-58,-60 H58 V-40 Q52,-34 46,-40 Q40,-34 34,-40 Q28,-34 22,-40 Q16,-34 10,-40 Q4,-34 -2,-40 "
           "Q-8,-34 -14,-40 Q-20,-34 -26,-40 Q-32,-34 -38,-40 Q-44,-34 -50,-40 Q-56,-34 -58,-40Z", WHITE, OUTLINE, 3)
    for x in range(-50, 56, 16):
        d.rect(x, -60, 8, 14, RED, opacity=0.5)
    if not laid:
        d.path("M-6,-62 Q-10,-78 -4,-86 H4 Q10,-78 6,-62Z", BLUE, OUTLINE, 3)
        for (x, c) in ((-6, YELLOW), (0, RED), (6, PINK)):
            d.stroke("M0,-86 L%s,-96" % f(x), GRASS_SHADE, 2.5)
            d.circle(x, -98, 4, c, OUTLINE, 1.5)
        return
    # a cake with a candle and two cups
    d.path(svg.rounded_rect_d(-18, -84, 36, 22, 5), PINK, OUTLINE, 3)
    d.path("M-18,-78 Q-12,-72 -6,-78 Q0,-72 6,-78 Q12,-72 18,-78 V-84 H-18Z", WHITE)
    d.rect(-2, -96, 4, 12, YELLOW, stroke=OUTLINE, sw=2)
    d.path("M0,-104 Q4,-99 0,-96 Q-4,-99 0,-104Z", ORANGE)
    for x, c in ((-44, BLUE), (44, GREEN)):
        d.path(svg.rounded_rect_d(x - 8, -76, 16, 14, 4), c, OUTLINE, 3)
        d.stroke("M%s,-72 q6,0 6,4 q0,4 -6,4" % f(x + 8), OUTLINE, 2.5)


def build_chairs_and_table(lib):
    picture(lib, "act4_chair", (-40, -106, 40, 10), draw_chair)
    picture(lib, "act4_table", (-72, -108, 72, 12), lambda d: draw_table(d, False))
    picture(lib, "act4_table_laid", (-72, -108, 72, 12), lambda d: draw_table(d, True))
    t = lib.add_symbol("ACT4_Table", frames=3, labels={"OFF": 2, "ON": 3}, cls="Table")
    t.layer(picture="act4_table", frm=1, to=2)
    t.layer(picture="act4_table_laid", frm=3, to=3)
    s = lib.add_symbol("ACT4_Chaise", frames=1, cls="MecaDropable")
    s.layer(picture="act4_chair")
    for sp in SPECIES:
        c = lib.add_symbol("Copy_Chaise_%s" % INSTANCE[sp], frames=1)
        c.layer(picture=char_pic(sp, "seated"), **seated(2, -36, 0, 0.8))
        s.layer(instance=INSTANCE[sp], symbol=c.name)


# ---------------------------------------------------------------- regrowing trees

def draw_round_tree_trunk(d):
    d.shadow(6, 0, 58, 11)
    d.path("M-13,0 Q-8,-44 -10,-84 H10 Q8,-44 15,0Z", WOOD, OUTLINE, 4)
    d.path("M2,0 Q4,-44 4,-84 H10 Q8,-44 15,0Z", WOOD_SHADE)
    d.limb([(0, -64), (-26, -92)], 7, WOOD)
    d.limb([(2, -74), (24, -98)], 6, WOOD)


def draw_round_crown(d, colour, light):
    crown = ""
    for (x, y, r) in ((-40, -20, 38), (40, -18, 40), (0, -58, 48), (0, -6, 36)):
        crown += svg.ellipse_d(x, y, r, r)
    d.path(crown, svg.shade_of(colour, 0.25), OUTLINE, 4)
    for (x, y, r) in ((-40, -20, 34), (40, -18, 36), (0, -58, 44), (0, -6, 32)):
        d.circle(x - 3, y - 4, r, colour)
    d.circle(-18, -80, 13, light, opacity=0.8)


def build_regrowing_trees(lib):
    picture(lib, "act4_tree_trunk", (-70, -100, 70, 14), draw_round_tree_trunk)
    crowns = [("act4_tree_crown_green", GRASS, GRASS_LIGHT), ("act4_tree_crown_orange", "#F2A93B", "#FFD27A")]
    for pid, col, light in crowns:
        picture(lib, pid, (-84, -112, 84, 44), lambda d, col=col, light=light: draw_round_crown(d, col, light))
    for n, (pid, _, _) in enumerate(crowns):
        a = lib.add_symbol("Tree_B_Anim" if n == 0 else "Tree_B_Anim_%d" % (n + 1), frames=44,
                           labels={"Touch": 5, "Inflate": 27}, cls="Tree_B_Anim")
        a.layer(picture="act4_tree_trunk")

        def crown(fr, pid=pid):
            if fr <= 4:
                return pid, state(0, -130)
            if fr <= 26:
                # a shake, then the crown shrinks away: the tree is used up
                t = (fr - 5) / 21
                w = math.sin(t * math.pi * 6) * (1 - t)
                s = 1 - 0.9 * ease_in(max(0.0, (t - 0.35) / 0.65))
                return (pid, state(6 * w, -130, 4 * w, s, s)) if s > 0.12 else None
            t = (fr - 27) / 17
            s = 0.1 + 0.95 * ease_out(t) - 0.05 * t
            return pid, state(0, -130, 0, s, s)
        keyed_layers(a, [(1, 4), (5, 26), (27, 44)], crown, step=1)
        # leaves fly off during the shake
        for k, (dx, dy) in enumerate(((-50, -40), (40, -60), (-20, -90), (56, -20))):
            a.layer(picture="fx_leaf", frm=8 + k * 2, to=26, touchable=False, keys=[
                key(8 + k * 2, x=dx * 0.6, y=-150 + dy * 0.3, rotation=0, tween="easeIn"),
                key(26, x=dx * 1.6, y=-10, rotation=200 + 40 * k, alpha=0)])
        w = lib.add_symbol("ACT4_Tree_%d" % (n + 1), frames=1, cls="Tree_B")
        w.layer(instance="TheTree", symbol=a.name)


# ---------------------------------------------------------------- nails

NAIL_OUT = 62


def draw_log(d):
    d.shadow(0, 6, 56, 9)
    d.path(svg.rounded_rect_d(-52, -30, 104, 34, 14), WOOD, OUTLINE, 4)
    d.ellipse(-52, -13, 10, 17, WOOD_LIGHT, OUTLINE, 3)
    d.ellipse(-52, -13, 4, 8, "none", WOOD_SHADE, 2)
    for y in (-20, -8):
        d.stroke("M-30,%s q30,-4 70,0" % f(y), svg.WOOD_GRAIN, 2.5)


def draw_nail(d):
    # a big shiny nail: a thick shaft with a point and a wide domed head
    d.path("M-7,0 V%s H7 V0 L0,12Z" % f(-NAIL_OUT), METAL, OUTLINE, 3.5)
    d.rect(-3, -NAIL_OUT + 4, 4, NAIL_OUT - 6, svg.light_of(METAL, 0.5))
    d.path("M-26,%s Q-26,%s 0,%s Q26,%s 26,%s Z" % (f(-NAIL_OUT), f(-NAIL_OUT - 16), f(-NAIL_OUT - 18),
                                                   f(-NAIL_OUT - 16), f(-NAIL_OUT)), "#9AA6AE", OUTLINE, 4)
    d.ellipse(-8, -NAIL_OUT - 10, 9, 3.5, WHITE, opacity=0.7)


def nail_depth(fr):
    """How far in the nail is driven (0 out, 1 fully in) at frame fr."""
    def hit(f0, a, b):
        t = (fr - f0) / 4
        return b if t >= 1 else lerp(a, b, ease_in(t))

    def spring(f0, f1, a):
        t = (fr - f0) / (f1 - f0)
        if t < 0.6:
            return a
        u = (t - 0.6) / 0.4
        return a * (1 - ease_out(u)) - 0.12 * math.sin(u * math.pi) * (1 - u)
    if fr <= 9:
        return 0
    if fr <= 19:
        return hit(10, 0, 1 / 3)
    if fr <= 39:
        return spring(20, 39, 1 / 3)
    if fr <= 49:
        return hit(40, 1 / 3, 2 / 3)
    if fr <= 69:
        return spring(50, 69, 2 / 3)
    if fr <= 80:
        return hit(70, 2 / 3, 0.95)
    return spring(81, 100, 0.95)


def build_nails(lib):
    picture(lib, "act4_log", (-64, -34, 64, 16), draw_log)
    picture(lib, "act4_nail", (-30, -NAIL_OUT - 22, 30, 16), draw_nail)
    a = lib.add_symbol("Clou_1_Anim", frames=100, labels={"Etat_0": 1, "Etat_1": 10, "1_to_0": 20, "Etat_2": 40,
                                                          "2_to_0": 50, "Etat_3": 70, "3_to_0": 81})
    runs = [(1, 9), (10, 19), (20, 39), (40, 49), (50, 69), (70, 80), (81, 100)]
    # the nail goes into the log's top: the part below the surface is hidden behind the log's front
    keyed_layers(a, runs, lambda fr: ("act4_nail", state(0, -24 + NAIL_OUT * nail_depth(fr))), step=1)
    a.layer(picture="act4_log")
    w = lib.add_symbol("ACT4_Clou", frames=1, cls="Clou_1")
    w.layer(instance="Clou", symbol="Clou_1_Anim")


# ---------------------------------------------------------------- the arch over the track

ARCH_STONES = 9
STONE_COLOURS = [RED, ORANGE, YELLOW, GREEN, BLUE]


def arch_lit(frame):
    """How many stone pairs glow at frame `frame` of the arch: up to five, then back down."""
    return (0, 0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0)[frame]


def draw_arch_half(d, near, lit):
    stone = "#C9C2B8" if near else "#A39C93"
    shade = svg.shade_of(stone, 0.25)
    rx_o, rx_i, top_o, top_i = 86, 62, 132, 104
    body = "M%s,0 V-60 A%s,%s 0 0,1 %s,-60 V0 H%s V-60 A%s,%s 0 0,0 %s,-60 V0Z" % (
        f(-rx_o), f(rx_o), f(top_o - 60), f(rx_o), f(rx_i), f(rx_i), f(top_i - 60), f(-rx_i))
    d.shaded(body, stone, shade, off=(-3, -4))
    # the voussoirs, each pair lighting up with a note
    for k in range(ARCH_STONES):
        a0 = math.pi + math.pi * k / ARCH_STONES
        a1 = math.pi + math.pi * (k + 1) / ARCH_STONES
        pair = min(k, ARCH_STONES - 1 - k)
        col = STONE_COLOURS[4 - pair] if (5 - pair) <= lit else (stone if near else shade)
        pts = [(rx_i * math.cos(a0) * 0.98, -60 + (top_i - 60) * math.sin(a0) * 0.98),
               (rx_o * math.cos(a0) * 0.99, -60 + (top_o - 60) * math.sin(a0) * 0.99),
               (rx_o * math.cos(a1) * 0.99, -60 + (top_o - 60) * math.sin(a1) * 0.99),
               (rx_i * math.cos(a1) * 0.98, -60 + (top_i - 60) * math.sin(a1) * 0.98)]
        d.path(svg.poly(pts), col, OUTLINE, 2.5)
    for y in (-44, -20):
        for side in (-1, 1):
            d.stroke("M%s,%s h18" % (f(side * 74 - 9), f(y)), shade, 3)
    d.path(body, "none", OUTLINE, 4)


def build_arch(lib):
    for near, half in ((True, "near"), (False, "far")):
        for lit in range(6):
            picture(lib, "act4_arch_%s_%d" % (half, lit), (-92, -140, 92, 6),
                    lambda d, near=near, lit=lit: draw_arch_half(d, near, lit))
    for sym, half in (("Arche_Anim", "near"), ("Arche_Bottom_Anim", "far")):
        a = lib.add_symbol(sym, frames=11)
        for fr in range(1, 12):
            a.layer(picture="act4_arch_%s_%d" % (half, arch_lit(fr)), frm=fr, to=fr)
    w = lib.add_symbol("ACT4_Arche", frames=1, cls="Arche")
    w.layer(instance="Arche", symbol="Arche_Anim")
    w = lib.add_symbol("ACT4_Arche_Bottom", frames=1, cls="Arche_Bottom")
    w.layer(instance="Arche", symbol="Arche_Bottom_Anim")


# ---------------------------------------------------------------- the pyramid of notes

PYRAMID_COLOURS = [RED, ORANGE, YELLOW, GREEN, BLUE, VIOLET, PINK]


PYRAMID_BLOCK, PYRAMID_PLINTH = 20, 58


def draw_pyramid(d, rows):
    d.shadow(0, 0, 80, 10)
    # a stone plinth, so that even one row stands big enough for a finger
    d.path(svg.rounded_rect_d(-76, -PYRAMID_PLINTH, 152, PYRAMID_PLINTH, 10), "#C9C2B8", OUTLINE, 4)
    d.rect(-68, -PYRAMID_PLINTH + 6, 136, 8, "#E2DDD5")
    for x in (-38, 0, 38):
        d.stroke("M%s,%s v%s" % (f(x), f(-PYRAMID_PLINTH + 18), f(PYRAMID_PLINTH - 22)), "#A39C93", 3)
    size = PYRAMID_BLOCK
    for r in range(rows):
        n = 7 - r
        y = -PYRAMID_PLINTH - (r + 1) * size
        for c in range(n):
            x = -n * size / 2 + c * size
            col = PYRAMID_COLOURS[r]
            d.path(svg.rounded_rect_d(x + 1, y + 1, size - 2, size - 2, 5), col, OUTLINE, 3)
            d.rect(x + 5, y + 4, size - 12, 5, svg.light_of(col, 0.5), opacity=0.8)
    if rows == 7:
        d.path(svg.poly(svg.star_points(0, -PYRAMID_PLINTH - 7 * size - 18, 16, 7)), YELLOW, OUTLINE, 3)


def build_pyramid(lib):
    for rows in range(1, 8):
        picture(lib, "act4_pyramid_%d" % rows, (-84, -PYRAMID_PLINTH - 7 * PYRAMID_BLOCK - 40, 84, 14),
                lambda d, rows=rows: draw_pyramid(d, rows))
    a = lib.add_symbol("Pyramide_Anim", frames=13)
    for fr in range(1, 14):
        rows = fr if fr <= 7 else 14 - fr
        a.layer(picture="act4_pyramid_%d" % rows, frm=fr, to=fr)
    w = lib.add_symbol("ACT4_Pyramide", frames=1, cls="Castle_A")
    w.layer(instance="Pyramide", symbol="Pyramide_Anim")


# ---------------------------------------------------------------- hills and the hump

# name, colour, width, height: each at least a finger's 64 px tall
HILLS = [("Hill_A", GRASS, 128, 70), ("Hill_B", "#9ED36B", 110, 66), ("Hill_C", "#5AA83B", 150, 80)]


def draw_hill(d, colour, w, h):
    d.path("M%s,0 Q%s,%s 0,%s Q%s,%s %s,0Z" % (f(-w / 2), f(-w / 2), f(-h * 1.1), f(-h), f(w / 2), f(-h * 1.1), f(w / 2)),
           colour, OUTLINE, 4)
    d.path("M%s,%s Q0,%s %s,%s" % (f(-w / 4), f(-h * 0.7), f(-h * 1.05), f(w / 6), f(-h * 0.86)), "none",
           svg.light_of(colour, 0.4), 5)
    for (x, c) in ((-w / 5, WHITE), (w / 8, YELLOW), (w / 3.2, PINK)):
        d.circle(x, -h * 0.45, 4.5, c, OUTLINE, 1.5)


def build_hills(lib):
    for name, col, w, h in HILLS:
        pid = "act4_" + name.lower()
        picture(lib, pid, (-w / 2 - 6, -h - 10, w / 2 + 6, 6), lambda d, col=col, w=w, h=h: draw_hill(d, col, w, h))
        a = lib.add_symbol(name + "_Anim", frames=18, labels={"Touch": 2}, cls="TouchAnim")

        def jelly(fr, pid=pid):
            if fr == 1:
                return pid, state()
            t = (fr - 2) / 16
            w_ = math.sin(t * math.pi * 3) * (1 - t)
            return pid, state(0, 0, 0, 1 + 0.12 * w_, 1 - 0.16 * w_)
        keyed_layers(a, [(1, 1), (2, 18)], jelly, step=1)
        s = lib.add_symbol(name, frames=1)
        s.layer(instance="Hill", symbol=a.name)


def draw_hump(d, flowers):
    d.shadow(0, 2, 70, 9)
    d.path("M-70,0 Q-60,-58 0,-60 Q60,-58 70,0Z", "#D9B26A", OUTLINE, 4)
    d.path("M-50,-20 Q-30,-48 10,-50", "none", "#EED39A", 6)
    for k in range(4):
        d.stroke("M%s,-4 q6,-10 12,-4" % f(-50 + k * 30), "#B78F4A", 3)
    spots = [(-36, -40), (28, -42), (-4, -58), (50, -20), (-56, -16)]
    cols = [RED, YELLOW, PINK, WHITE, ORANGE]
    for (x, y), c in list(zip(spots, cols))[:flowers]:
        d.stroke("M%s,%s v-12" % (f(x), f(y)), GRASS_SHADE, 3)
        for k in range(5):
            a = math.radians(k * 72)
            d.circle(x + 5 * math.cos(a), y - 14 + 5 * math.sin(a), 4, c, OUTLINE, 1.2)
        d.circle(x, y - 14, 2.5, YELLOW)


def build_hump(lib):
    a = lib.add_symbol("ACT4_DosDane_Anim", frames=6)
    for k in range(6):
        picture(lib, "act4_hump_%d" % k, (-76, -84, 76, 12), lambda d, k=k: draw_hump(d, k))
        a.layer(picture="act4_hump_%d" % k, frm=k + 1, to=k + 1)
    s = lib.add_symbol("DosDane", frames=1)
    s.layer(instance="DosDane", symbol=a.name)


# ---------------------------------------------------------------- the windmill

SAIL_HUB = (0, -196)
MILL_LOOP = 12


def draw_mill_tower(d):
    d.shadow(0, 0, 60, 10)
    d.path("M-46,0 L-30,-190 H30 L46,0Z", WHITE, OUTLINE, 4)
    d.path("M14,-190 H30 L46,0 H24Z", "#DDE6EC")
    d.path("M-40,-210 Q0,-250 40,-210 L34,-186 H-34Z", RED, OUTLINE, 4)
    d.path(svg.rounded_rect_d(-14, -40, 28, 40, 12), WOOD, OUTLINE, 3.5)
    d.path(svg.rounded_rect_d(-10, -130, 20, 24, 8), "#BFE3F2", OUTLINE, 3)


def draw_sails(d):
    for k in range(4):
        with d.group(transform="rotate(%d)" % (k * 90 + 45)):
            d.limb([(0, 0), (0, -118)], 6, WOOD_SHADE)
            d.path(svg.rounded_rect_d(4, -116, 30, 86, 5), "#FFF6E0", OUTLINE, 3.5)
            for y in range(-104, -36, 17):
                d.stroke("M6,%s h26" % f(y), WOOD_SHADE, 2)
    d.circle(0, 0, 12, YELLOW, OUTLINE, 3.5)


def sail_angle(fr):
    if fr <= 4:
        return 0
    if fr < MILL_LOOP:
        t = (fr - 5) / (MILL_LOOP - 5)
        return 45 * t * t
    if fr <= 29:
        return 45 + 90 * (fr - MILL_LOOP) / (30 - MILL_LOOP)
    t = (fr - 30) / 14
    return 45 + 90 * (1 - (1 - t) ** 2) * 0.9


def build_windmill(lib):
    picture(lib, "act4_mill_tower", (-64, -258, 64, 14), draw_mill_tower)
    picture(lib, "act4_mill_sails", (-124, -124, 124, 124), draw_sails)
    a = lib.add_symbol("Moulin_Anim", frames=44, labels={"OFF": 1, "Start": 5, "Loop": MILL_LOOP, "Stop": 30})
    keyed_layers(a, [(1, 4), (5, MILL_LOOP - 1), (MILL_LOOP, 29), (30, 44)],
                 lambda fr: ("act4_mill_sails", state(0, 0, sail_angle(fr) % 90)), step=1)
    s = lib.add_symbol("Moulin", frames=1)
    s.layer(picture="act4_mill_tower")
    s.layer(instance="Moulin", symbol="Moulin_Anim", x=SAIL_HUB[0], y=SAIL_HUB[1])
    s.layer(instance="FX", symbol="Moulin_FX", x=SAIL_HUB[0], y=SAIL_HUB[1])


# ---------------------------------------------------------------- the garden fence and its gate

GATE_W = 76


def draw_fence(d):
    d.shadow(0, 2, 126, 7)
    for x in (-120, -92, -64, 64, 92, 120):
        d.path("M%s,0 V-50 L%s,-60 L%s,-50 V0Z" % (f(x - 9), f(x), f(x + 9)), WHITE, OUTLINE, 3.5)
    for y in (-40, -18):
        for side in (-1, 1):
            d.path(svg.rounded_rect_d(min(side * 44, side * 130), y, 86, 8, 3), WHITE, OUTLINE, 3)
    for x in (-GATE_W / 2 - 6, GATE_W / 2 + 6):
        d.path(svg.rounded_rect_d(x - 7, -76, 14, 78, 4), WOOD, OUTLINE, 3.5)
        d.circle(x, -78, 7, RED, OUTLINE, 3)


def draw_gate(d):
    # the gate leaf, hinged at its left edge (the origin)
    d.path(svg.rounded_rect_d(0, -54, GATE_W, 9, 3), WHITE, OUTLINE, 3)
    d.path(svg.rounded_rect_d(0, -24, GATE_W, 9, 3), WHITE, OUTLINE, 3)
    for k in range(4):
        x = 8 + k * (GATE_W - 16) / 3
        d.path(svg.rounded_rect_d(x - 6, -66, 12, 62, 3), WHITE, OUTLINE, 3)
    d.stroke("M6,-18 L%s,-50" % f(GATE_W - 6), WOOD_SHADE, 4)


def build_fence(lib):
    picture(lib, "act4_fence", (-134, -90, 134, 10), draw_fence)
    picture(lib, "act4_fence_gate", (-4, -70, GATE_W + 4, 4), draw_gate)
    # "OFF" the gate shut, "toON" it swings open, "ON" open, "toOFF" it swings shut (back to 1)
    a = lib.add_symbol("ACT4_Fence_Anim", frames=26, labels={"OFF": 1, "toON": 2, "ON": 14, "toOFF": 15}, cls="SwitchAnim")

    def swing(fr):
        if fr == 1:
            open_ = 0.0
        elif fr <= 13:
            t = (fr - 2) / 11
            open_ = min(1.05, ease_out(t) * 1.05) - 0.05 * max(0.0, t - 0.8) / 0.2
        elif fr == 14:
            open_ = 1.0
        else:
            open_ = 1 - ease_in((fr - 15) / 11)
        # seen from the front, a leaf swinging open gets narrower
        return "act4_fence_gate", state(-GATE_W / 2, 0, 0, max(0.12, 1 - 0.88 * open_), 1)
    keyed_layers(a, [(1, 1), (2, 13), (14, 14), (15, 26)], swing, step=1)
    # the whole opening between the posts takes the touch, the gate open or shut
    picture(lib, "act4_fence_opening", (-GATE_W / 2, -76, GATE_W / 2, 2),
            lambda d: d.path(svg.rounded_rect_d(-GATE_W / 2, -74, GATE_W, 74, 4), svg.GRASS_SHADE, opacity=0.065))
    a.layer(picture="act4_fence_opening")
    s = lib.add_symbol("ACT4_Fence", frames=1, cls="Fence")
    s.layer(picture="act4_fence")
    s.layer(instance="Anim", symbol=a.name)


# ---------------------------------------------------------------- the number dials

# the faces' colours, in the dial's order (the smoke colours of the puzzle): a face shows as
# many dots as its number, in its colour
NUMBER_COLOURS = {"bleu": "#35A1C5", "rouge": "#AC2D37", "vert": "#769422", "jaune": "#F8D82F",
                  "violet": "#A22467", "orange": "#F78D25"}
NUMBER_FACES = ["bleu", "rouge", "vert", "jaune", "violet", "orange", "bleu", "rouge", "vert", "jaune"]
DOTS = {1: [(0, 0)], 2: [(-1, -1), (1, 1)], 3: [(-1, -1), (0, 0), (1, 1)],
        4: [(-1, -1), (1, -1), (-1, 1), (1, 1)], 5: [(-1, -1), (1, -1), (0, 0), (-1, 1), (1, 1)],
        6: [(-1, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (1, 1)],
        7: [(-1, -1), (1, -1), (-1, 0), (0, 0), (1, 0), (-1, 1), (1, 1)],
        8: [(-1, -1), (0, -1), (1, -1), (-1, 0.0), (1, 0.0), (-1, 1), (0, 1), (1, 1)],
        9: [(x, y) for y in (-1, 0, 1) for x in (-1, 0, 1)],
        10: [(x, y) for y in (-1, 0, 1) for x in (-1, 0, 1)] + [(0, 1.7)]}


def draw_number_post(d):
    d.shadow(0, 0, 24, 6)
    d.path(svg.rounded_rect_d(-6, -30, 12, 30, 3), WOOD_SHADE, OUTLINE, 3)


def draw_number_face(d, n, colour):
    d.path(svg.rounded_rect_d(-36, -36, 72, 72, 14), "#FFF6E0", OUTLINE, 4)
    d.path(svg.rounded_rect_d(-30, -30, 60, 60, 10), "none", colour, 3)
    step = 16 if n < 10 else 14
    for (x, y) in DOTS[n]:
        d.circle(x * step, y * step - (6 if n == 10 else 0), 6.5 if n < 9 else 5.5, colour, OUTLINE, 2)


def build_numbers(lib):
    picture(lib, "act4_number_post", (-28, -34, 28, 8), draw_number_post)
    face = lib.add_symbol("ACT4_Numbers_Anim", frames=len(NUMBER_FACES) + 1, cls="Numbers_Anim")
    for n, name in enumerate(NUMBER_FACES, start=1):
        pid = "act4_number_%d" % n
        picture(lib, pid, (-40, -40, 40, 40), lambda d, n=n, name=name: draw_number_face(d, n, NUMBER_COLOURS[name]))
        face.layer(picture=pid, frm=n, to=n if n < len(NUMBER_FACES) else n + 1)
    s = lib.add_symbol("ACT4_Numbers", frames=1, cls="Numbers")
    s.layer(picture="act4_number_post")
    s.layer(instance="Numero", symbol=face.name, x=0, y=-64)


# ---------------------------------------------------------------- the truck

def draw_truck_side_back(d):
    # the inside of the farm truck's bed, behind its passenger
    d.path(svg.rounded_rect_d(-60, -54, 62, 22, 6), svg.shade_of(WOOD, 0.35), OUTLINE, 4)


def draw_truck_side_front(d):
    d.ellipse(0, 0, 64, 6, OUTLINE, opacity=0.2)
    # the wooden bed at the back, the green cab at the front (heading right)
    d.path(svg.rounded_rect_d(-66, -40, 76, 26, 5), WOOD, OUTLINE, 4)
    for x in (-44, -20):
        d.stroke("M%s,-38 v22" % f(x), WOOD_SHADE, 3)
    cab = "M8,-14 V-58 Q8,-66 16,-66 H36 Q44,-66 48,-56 L54,-40 Q66,-38 66,-26 V-14Z"
    d.shaded(cab, GREEN, svg.shade_of(GREEN), off=(-2, -4), light_spot=(20, -58, 10, 3, 0))
    d.path("M18,-60 H36 L44,-44 H18Z", "#BFE3F2", OUTLINE, 3)
    d.path(svg.rounded_rect_d(60, -32, 8, 8, 3), YELLOW, OUTLINE, 2.5)
    d.path(svg.rounded_rect_d(-70, -20, 140, 8, 3), "#4A5561", OUTLINE, 3)
    for x in (-40, 42):
        d.circle(x, -10, 13, "#3F4A55", OUTLINE, 3.5)
        d.circle(x, -10, 5, METAL, OUTLINE, 2)


def draw_truck_end_back(d):
    d.path(svg.rounded_rect_d(-40, -62, 80, 26, 8), svg.shade_of(WOOD, 0.35), OUTLINE, 4)


def draw_truck_end(d, rear):
    d.ellipse(0, 0, 50, 6, OUTLINE, opacity=0.2)
    for x in (-34, 34):
        d.path(svg.rounded_rect_d(x - 9, -24, 18, 24, 6), "#3F4A55", OUTLINE, 3.5)
    if rear:
        d.path(svg.rounded_rect_d(-46, -48, 92, 32, 6), WOOD, OUTLINE, 4)
        for x in (-24, 0, 24):
            d.stroke("M%s,-46 v28" % f(x), WOOD_SHADE, 3)
        for x in (-36, 36):
            d.circle(x, -24, 5, RED, OUTLINE, 2)
        return
    body = svg.rounded_rect_d(-44, -48, 88, 34, 12)
    d.shaded(body, GREEN, svg.shade_of(GREEN), off=(-2, -4), light_spot=(-20, -40, 14, 4, 0))
    d.path("M-32,-48 L-26,-74 H26 L32,-48Z", "#BFE3F2", OUTLINE, 3.5)
    d.path("M-34,-74 H34 V-80 H-34Z", GREEN, OUTLINE, 3)
    for x in (-28, 28):
        d.circle(x, -30, 7, YELLOW, OUTLINE, 3)
    d.path(svg.rounded_rect_d(-14, -26, 28, 8, 3), METAL, OUTLINE, 2.5)


TRUCK_VIEWS = {
    "right": ("act4_truck_side_back", "act4_truck_side_front", 1, -30),
    "left": ("act4_truck_side_back", "act4_truck_side_front", -1, 30),
    "down": ("act4_truck_end_back", "act4_truck_front", 1, 0),
    "up": ("act4_truck_end_back", "act4_truck_rear", 1, 0),
}


def truck_pictures(lib):
    picture(lib, "act4_truck_side_back", (-64, -58, 6, -28), draw_truck_side_back)
    picture(lib, "act4_truck_side_front", (-76, -72, 74, 8), lambda d: (
        pad(d, svg.rounded_rect_d(-72, -68, 142, 74, 10), "#8FBF5A"), draw_truck_side_front(d)))
    picture(lib, "act4_truck_end_back", (-44, -66, 44, -32), draw_truck_end_back)
    picture(lib, "act4_truck_front", (-52, -86, 52, 8), lambda d: draw_truck_end(d, False))
    picture(lib, "act4_truck_rear", (-52, -54, 52, 8), lambda d: draw_truck_end(d, True))


def build(lib):
    build_factory(lib)
    build_clouds(lib)
    build_flowers(lib)
    build_fruit_trees(lib)
    build_chairs_and_table(lib)
    build_regrowing_trees(lib)
    build_nails(lib)
    build_arch(lib)
    build_pyramid(lib)
    build_hills(lib)
    build_hump(lib)
    build_windmill(lib)
    build_fence(lib)
    build_numbers(lib)
