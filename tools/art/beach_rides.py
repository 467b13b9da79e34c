"""The beach's rides and props: the sea, the lighthouse, the balls in the water, the boat, the
buoys, the palms, the vine, the parasols, the towels, the bench, the bushes, the sand heaps, the
treasure chest and its coins, the letter dials and the plane; their timelines with the frame
layouts the toy's code steps through, and the character copies drawn frame for frame with them.

Everything is drawn at 1x around its origin, the middle of its foot on the ground (or on the
water), as in the park's module, whose helpers these reuse.
"""
import math

import park_rides as pr
import svg
from svg import OUTLINE, WHITE, f
from park_rides import (SPECIES, INSTANCE, char_pic, copy_symbols, keyed_layers, lerp, picture, place_copies,
                        seated, smooth, state)

RED, YELLOW, ORANGE, GREEN, BLUE, VIOLET, PINK = pr.RED, pr.YELLOW, pr.ORANGE, pr.GREEN, pr.BLUE, pr.VIOLET, pr.PINK
WOOD, WOOD_SHADE, WOOD_GRAIN, WOOD_LIGHT = pr.WOOD, pr.WOOD_SHADE, pr.WOOD_GRAIN, pr.WOOD_LIGHT
GOLD, GOLD_SHADE, GOLD_LIGHT = "#FFC93C", "#E09A1A", "#FFF0A8"
W = 1024
HORIZON, SHORE = 292, 446


# ---------------------------------------------------------------- the sea

SEA_FRAMES = 90


def draw_sea(d):
    g = d.linear([(0, svg.SEA_SHADE), (1, svg.SEA)], 0, HORIZON, 0, SHORE, user=True)
    d.path("M0,%s H%s V%s Q%s,%s %s,%s Q%s,%s 0,%sZ" % (
        f(HORIZON), f(W), f(SHORE + 4), f(W * 0.75), f(SHORE - 10), f(W / 2), f(SHORE + 2), f(W * 0.25),
        f(SHORE + 14), f(SHORE + 2)), g)
    d.rect(0, HORIZON, W, 5, "#7CC5E6")


def draw_waves(d):
    for row, y in enumerate((318, 346, 378, 412)):
        for i in range(-1, 13):
            x = i * 96 + (row % 2) * 48
            d.stroke("M%s,%s q12,-7 24,0 q12,7 24,0" % (f(x), f(y)), WHITE, 2.5 + row * 0.7, opacity=0.7)
    # the foam where the waves come in
    for i in range(-1, 24):
        x = i * 46
        d.circle(x, SHORE + 4 + (i % 2) * 4, 11, WHITE, opacity=0.9)


def build_sea(lib):
    picture(lib, "act2_sea", (0, 0, W, SHORE + 20), draw_sea)
    picture(lib, "act2_waves", (-60, 0, W + 60, SHORE + 24), draw_waves)
    s = lib.add_symbol("ACT2_Sea", frames=SEA_FRAMES)
    s.layer(picture="act2_sea")
    # the waves roll to and fro, easing at each end
    keyed_layers(s, [(1, SEA_FRAMES)], lambda fr: ("act2_waves", state(
        10 * math.sin(2 * math.pi * (fr - 1) / SEA_FRAMES), 2 * math.sin(4 * math.pi * (fr - 1) / SEA_FRAMES))), step=3)
    # the splash emitter lies at the stage origin: it splashes where the finger is
    s.layer(instance="Plouf", symbol="FX_Plouf_Moteur", x=0, y=0)


# ---------------------------------------------------------------- the lighthouse

def tower_levels(fr):
    """Painted bands of the tower at each frame: up one per step, then down again."""
    return (0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0)[fr - 1]


TOWER_BASE, TOWER_BAND = 70, 30


def tower_height(fr):
    return TOWER_BASE + TOWER_BAND * tower_levels(fr)


def draw_rock(d):
    d.path("M-120,14 Q-110,-30 -60,-40 Q-20,-58 30,-44 Q90,-40 118,14Z", "#8C9AA5", OUTLINE, 4)
    d.path("M-70,-30 Q-30,-48 20,-36 Q-20,-30 -60,-20Z", "#B8C4CC")
    for x in (-80, 0, 80):
        d.ellipse(x, 12, 26, 5, WHITE, opacity=0.8)


def draw_tower(d, levels):
    h = TOWER_BASE + TOWER_BAND * levels
    top_w, foot_w = 28, 46
    body = "M%s,0 L%s,%s H%s L%s,0Z" % (f(-foot_w), f(-top_w), f(-h), f(top_w), f(foot_w))
    d.path(body, WHITE)
    cp = d.clip(body)
    with d.group(clip=cp):
        for k in range(levels):
            y = -TOWER_BASE - TOWER_BAND * k
            d.rect(-60, y - 15, 120, 15, RED)
        d.rect(14, -h - 2, 40, h + 4, OUTLINE, opacity=0.12)
    d.path(body, "none", OUTLINE, 4)
    d.path(pr.svg.rounded_rect_d(-12, -26, 24, 26, 10), "#5A7A95", OUTLINE, 3.5)
    d.path(pr.svg.rounded_rect_d(-9, -h + 18, 18, 18, 8), "#D6F1FF", OUTLINE, 3)


def draw_lantern(d):
    # origin at the top of the tower
    d.path(pr.svg.rounded_rect_d(-38, -10, 76, 12, 5), RED, OUTLINE, 3.5)
    d.path(pr.svg.rounded_rect_d(-24, -46, 48, 36, 8), "#FFF3B0", OUTLINE, 4)
    d.stroke("M-8,-46 V-10 M8,-46 V-10", OUTLINE, 3)
    d.path("M-32,-44 Q0,-80 32,-44Z", RED, OUTLINE, 4)
    d.circle(0, -70, 6, YELLOW, OUTLINE, 3)


def draw_beam(d):
    # a soft fan of light from the lamp, to the right; the timeline turns it to and fro
    d.path("M0,-4 L200,-40 Q214,0 200,40 L0,4Z", "#FFF3A0", opacity=0.55)
    d.path("M0,-2 L160,-18 Q168,0 160,18 L0,2Z", WHITE, opacity=0.5)
    d.circle(0, 0, 16, "#FFF3A0", opacity=0.8)


def build_lighthouse(lib):
    picture(lib, "act2_rock", (-126, -64, 126, 22), draw_rock)
    tower = lib.add_symbol("LightHouse_Tower", frames=11)
    for lv in range(6):
        picture(lib, "act2_tower_%d" % lv, (-50, -(TOWER_BASE + TOWER_BAND * lv) - 6, 50, 4),
                lambda d, lv=lv: draw_tower(d, lv))
    for fr in range(1, 12):
        tower.layer(picture="act2_tower_%d" % tower_levels(fr), frm=fr, to=fr)
    picture(lib, "act2_lantern", (-42, -82, 42, 6), draw_lantern)
    picture(lib, "act2_beam", (-20, -44, 216, 44), draw_beam)
    beam = lib.add_symbol("ACT2_LightHouse_Beam", frames=60)
    # the beam sweeps out to one side and the other, as if it turned
    keyed_layers(beam, [(1, 60)], lambda fr: ("act2_beam", state(0, 0, 0, math.cos(2 * math.pi * (fr - 1) / 60), 1)),
                 step=2)
    top = lib.add_symbol("ACT2_LightHouse_Top", frames=11, cls="SteppedLook")
    for fr in range(1, 12):
        top.layer(picture="act2_lantern", frm=fr, to=fr, x=0, y=-tower_height(fr))
    top.layer(instance="Light", symbol="ACT2_LightHouse_Beam",
              keys=[pr.key(fr, x=0, y=-tower_height(fr) - 28) for fr in range(1, 12)])
    s = lib.add_symbol("ACT2_LightHouse", frames=1, cls="LightHouse")
    s.layer(picture="act2_rock", touchable=False)
    s.layer(instance="Tower", symbol="LightHouse_Tower", y=-30)
    s.layer(instance="Top", symbol="ACT2_LightHouse_Top", y=-30)


# ---------------------------------------------------------------- the balls in the water

BALL_COLOURS = [(RED, YELLOW), (BLUE, WHITE), (GREEN, YELLOW), (ORANGE, WHITE), (VIOLET, PINK)]
BALL_SPOTS = [(0, 0), (66, -18), (132, 6), (198, -14), (264, 8)]


def draw_water_ball(d, c1, c2):
    r = 32
    cp = d.clip(pr.svg.ellipse_d(0, -r, r, r))
    d.circle(0, -r, r, WHITE)
    with d.group(clip=cp):
        for k in range(3):
            a = math.radians(k * 120 - 90)
            d.path("M0,%s L%s,%s A%s,%s 0 0,1 %s,%sZ" % (
                f(-r), f(r * 1.6 * math.cos(a - 0.5)), f(-r + r * 1.6 * math.sin(a - 0.5)), f(r * 1.6), f(r * 1.6),
                f(r * 1.6 * math.cos(a + 0.5)), f(-r + r * 1.6 * math.sin(a + 0.5))), c1 if k % 2 == 0 else c2)
        d.ellipse(10, -r + 12, 30, 26, OUTLINE, opacity=0.12)
    d.circle(0, -r, r, "none", OUTLINE, 4)
    d.circle(0, -r, 6, c2, OUTLINE, 2.5)
    d.ellipse(-12, -r - 14, 8, 5, WHITE, opacity=0.8, rot=-30)


def draw_ball_ripple(d):
    d.ellipse(0, 0, 40, 9, WHITE, opacity=0.75)
    d.ellipse(0, 0, 30, 6, svg.SEA)


def draw_ball_splash(d):
    for k in range(7):
        a = math.radians(-160 + k * 23)
        svg.water_drop(d, 34 * math.cos(a), -8 + 34 * math.sin(a), 7)
    d.ellipse(0, 0, 46, 10, WHITE, opacity=0.85)


def ball_state(fr):
    """(picture kind, y, scale): under water, rising, bobbing, hit away and splashing."""
    if fr <= 5:
        return None
    if fr <= 19:
        t = (fr - 6) / 13
        return "ball", 30 * (1 - smooth(t)) - 6 * math.sin(t * math.pi), lerp(0.4, 1, smooth(t))
    if fr <= 47:
        t = (fr - 20) / 28
        return "ball", 3 * math.sin(2 * math.pi * t), 1
    t = (fr - 48) / 31
    if t < 0.55:
        u = t / 0.55
        return "ball", -150 * math.sin(u * math.pi) + 30 * u, 1 + 0.2 * math.sin(u * math.pi)
    return "splash", 0, lerp(0.6, 1.3, (t - 0.55) / 0.45)


def build_water_balls(lib):
    picture(lib, "act2_ball_ripple", (-44, -12, 44, 12), draw_ball_ripple)
    picture(lib, "act2_ball_splash", (-56, -56, 56, 14), draw_ball_splash)
    manager = lib.add_symbol("ACT2_WaterBalls", frames=6, labels={"Choice": 1, "Wait": 2}, cls="WaterBall_Manager")
    runs = [(1, 5), (6, 19), (20, 47), (48, 79)]
    for i, (c1, c2) in enumerate(BALL_COLOURS):
        pid = "act2_water_ball_%d" % (i + 1)
        picture(lib, pid, (-38, -70, 38, 6), lambda d, c1=c1, c2=c2: draw_water_ball(d, c1, c2))
        ball = lib.add_symbol("ACT2_WaterBall_%d" % (i + 1), frames=79,
                              labels={"OFF": 1, "toON": 6, "ON": 20, "toOFF": 48}, cls="WaterBall_Anim")

        def look(fr, pid=pid):
            st = ball_state(fr)
            if st is None:
                return None
            kind, y, sc = st
            return (pid if kind == "ball" else "act2_ball_splash"), state(0, y, 0, sc)
        keyed_layers(ball, runs, lambda fr: ("act2_ball_ripple", state()) if 6 <= fr <= 60 else None, step=40,
                     touchable=False)
        keyed_layers(ball, runs, look, step=1)
        x, y = BALL_SPOTS[i]
        manager.layer(instance="Ball%d" % (i + 1), symbol=ball.name, x=x, y=y)


# ---------------------------------------------------------------- the boat

BOAT_FRAMES = 360
BOAT_RX, BOAT_RY = 200, 22


def boat_at(fr):
    a = 2 * math.pi * (fr - 1) / BOAT_FRAMES
    x, y = BOAT_RX * math.cos(a), -BOAT_RY * math.sin(a)
    heading = -1 if math.sin(a) > 0 else 1
    sc = 0.9 - 0.08 * (-y / BOAT_RY)
    bob = 2 * math.sin(a * 9)
    return x, y + bob, sc, heading


def draw_boat_back(d):
    d.path(pr.svg.rounded_rect_d(-50, -42, 84, 16, 6), svg.shade_of(WHITE, 0.3), OUTLINE, 3.5)


def draw_boat_front(d):
    d.ellipse(0, 2, 76, 8, svg.SEA_SHADE, opacity=0.5)
    hull = "M-70,-30 H64 Q78,-30 70,-16 L56,4 Q0,12 -58,4 Q-72,-12 -70,-30Z"
    d.shaded(hull, RED, svg.shade_of(RED), off=(-2, -4), light_spot=(-30, -24, 20, 3, 0))
    d.stroke("M-64,-18 H64", WHITE, 5)
    for x in (-40, -16, 8):
        d.circle(x, -8, 4.5, "#D6F1FF", OUTLINE, 2)
    # the little wheelhouse at the stern, with its flag
    d.path(pr.svg.rounded_rect_d(-66, -66, 30, 38, 6), WHITE, OUTLINE, 3.5)
    d.path(pr.svg.rounded_rect_d(-60, -60, 18, 14, 4), "#BFE3F2", OUTLINE, 2.5)
    d.path(pr.svg.rounded_rect_d(-70, -72, 38, 9, 4), BLUE, OUTLINE, 3)
    d.stroke("M-50,-72 V-96", OUTLINE, 3)
    d.path("M-50,-96 L-30,-90 L-50,-84Z", YELLOW, OUTLINE, 2.5)


def build_boat(lib):
    picture(lib, "act2_boat_back", (-54, -46, 38, -22), draw_boat_back)
    picture(lib, "act2_boat_front", (-80, -102, 82, 14), draw_boat_front)
    runs = [(1, BOAT_FRAMES)]
    s = lib.add_symbol("ACT2_Boat", frames=BOAT_FRAMES, cls="MecaDropable")

    def part(pid):
        def fn(fr):
            x, y, sc, hd = boat_at(fr)
            return pid, state(x, y, 0, sc * hd, sc)
        return fn
    s.layer(instance="Plouf", symbol="Boat_Plouf", x=0, y=0)
    keyed_layers(s, runs, part("act2_boat_back"), step=3)

    def seat(fr):
        x, y, sc, hd = boat_at(fr)
        return state(x + 8 * hd * sc, y, 0, sc)
    pr.ride_along(lib, s, "Copy_Boat", runs,
                  lambda c, sp: keyed_layers(c, runs, lambda fr: (char_pic(sp, "wave" if (fr // 60) % 3 == 1 else "seated"),
                                                                  seated(0, -34, 0, 0.72)), step=6), seat, step=3)
    keyed_layers(s, runs, part("act2_boat_front"), step=3)
    # the spot at the stern that the wake follows
    keyed_layers(s, runs, lambda fr: ("FX_Moteur_invisible", state(boat_at(fr)[0] - boat_at(fr)[3] * 60 * boat_at(fr)[2],
                                                                   boat_at(fr)[1] - 20)),
                 step=3, instance="Collision", kind="symbol")


# ---------------------------------------------------------------- the buoys

BUOY_FRAMES = 100


def draw_buoy_back(d):
    d.ellipse(0, -16, 60, 40, WHITE, opacity=0.09)
    d.ellipse(0, -6, 44, 16, svg.shade_of(svg.SEA, 0.2), OUTLINE, 4)


def draw_buoy_front(d):
    ring = pr.svg.ellipse_d(0, -6, 50, 20) + pr.svg.ellipse_d(0, -10, 32, 10)
    cp = d.clip("M-60,-8 H60 V30 H-60Z")
    with d.group(clip=cp):
        d.path(ring, WHITE, extra='fill-rule="evenodd"')
        for a in (-1, 1):
            d.path("M%s,-30 L%s,20 L%s,20 L%s,-30Z" % (f(a * 8), f(a * 8), f(a * 34), f(a * 34)), RED)
        d.path(ring, "none", OUTLINE, 4, extra='fill-rule="evenodd"')
    d.ellipse(0, 12, 58, 6, WHITE, opacity=0.6)


def build_buoys(lib):
    picture(lib, "act2_buoy_back", (-60, -58, 60, 24), draw_buoy_back)
    picture(lib, "act2_buoy_front", (-62, -12, 62, 22), draw_buoy_front)
    runs = [(1, BUOY_FRAMES)]

    def bob(fr):
        t = 2 * math.pi * (fr - 1) / BUOY_FRAMES
        return 4 * math.sin(t), 5 * math.sin(t + 0.6)
    s = lib.add_symbol("ACT2_Bouee", frames=BUOY_FRAMES, cls="MecaDropable")
    keyed_layers(s, runs, lambda fr: ("act2_buoy_back", state(0, bob(fr)[0], bob(fr)[1])), step=4)
    copies = copy_symbols(lib, "Bouee", BUOY_FRAMES, runs, lambda sp, fr: (
        "swima" if (fr // 25) % 2 else "swimb", state(0, -28 + 4 * math.sin(2 * math.pi * (fr - 1) / BUOY_FRAMES), 0, 0.7)),
        step=5)
    place_copies(s, copies)
    keyed_layers(s, runs, lambda fr: ("act2_buoy_front", state(0, bob(fr)[0], bob(fr)[1])), step=4)


# ---------------------------------------------------------------- the palm trees

def draw_palm(d):
    import scenes
    scenes.palm(d, -40, 0)


def palm_sway(fr):
    return pr.damped_shake(fr, 5, 24, 5)


def build_palms(lib):
    picture(lib, "act2_palm", (-120, -470, 220, 22), draw_palm)
    runs = [(1, 4), (5, 24)]
    anim = lib.add_symbol("ACT2_PalmTree_Anim", frames=24, labels={"Touch": 5}, cls="PalmTree_Anim")
    keyed_layers(anim, runs, lambda fr: ("act2_palm", state(0, 0, palm_sway(fr))), step=1)
    s = lib.add_symbol("ACT2_PalmTree", frames=1, cls="PalmTree")
    s.layer(instance="TheTree", symbol="ACT2_PalmTree_Anim")


# ---------------------------------------------------------------- the vine

VINE_PIVOT = (0, -200)
VINE_LEN = 118


def vine_angle(fr):
    if fr <= 5:
        return 0.0
    if fr <= 42:
        return 22 * math.sin(2 * math.pi * (fr - 6) / 37)
    t = (fr - 43) / 10
    return 14 * math.sin(t * 2 * math.pi) * (1 - t)


def draw_bamboo_frame(d):
    d.shadow(0, 0, 90, 10)
    for x in (-74, 74):
        d.limb([(x, 0), (x * 0.9, -208)], 12, "#C9B458")
        for y in (-50, -110, -170):
            d.stroke("M%s,%s h14" % (f(x * (1 - 0.1 * -y / 208) - 7), f(y)), "#8C7A2B", 3)
    d.limb([(-90, -206), (90, -206)], 12, "#C9B458")
    for (x, y, a) in ((-86, -214, -30), (82, -216, 20), (-20, -218, -10)):
        d.ellipse(x, y, 26, 9, svg.GRASS, OUTLINE, 3, rot=a)


def draw_vine(d):
    d.stroke(svg.smooth_open([(0, 0), (4, 40), (-3, 80), (0, VINE_LEN)]), "#4E9634", 7)
    for (x, y, a) in ((3, 24, 30), (-4, 58, -30), (4, 92, 30)):
        d.ellipse(x + 7 * (1 if a > 0 else -1), y, 9, 5, svg.GRASS, OUTLINE, 2, rot=a)


def build_vine(lib):
    picture(lib, "act2_bamboo", (-104, -232, 104, 14), draw_bamboo_frame)
    picture(lib, "act2_vine", (-20, -4, 20, VINE_LEN + 8), draw_vine)
    frames = 53
    runs = [(1, 5), (6, 42), (43, 53)]
    s = lib.add_symbol("Liane0", frames=frames, labels={"ON": 6, "Touch": 43})
    s.layer(picture="act2_bamboo")
    keyed_layers(s, runs, lambda fr: ("act2_vine", state(VINE_PIVOT[0], VINE_PIVOT[1], vine_angle(fr))), step=1)

    def copy(sp, fr):
        a = vine_angle(fr)
        x, y = pr.rotate_about(VINE_PIVOT[0], VINE_PIVOT[1], 0, VINE_LEN + 26, a)
        return ("stretch" if abs(a) > 8 else "wave"), state(x, y, a, 0.78)
    place_copies(s, copy_symbols(lib, "Liane", frames, runs, copy, step=1))


# ---------------------------------------------------------------- the parasols

PARASOL_COLOURS = [(RED, WHITE), (BLUE, YELLOW), (YELLOW, ORANGE)]
POLE_TOP = -104


def draw_pole(d):
    d.shadow(0, 0, 60, 8, 0.16)
    d.limb([(0, 0), (0, POLE_TOP)], 7, WHITE)


def draw_canopy(d, c1, c2):
    dome = "M-100,0 Q-92,-62 0,-70 Q92,-62 100,0 Q75,-14 50,0 Q25,-14 0,0 Q-25,-14 -50,0 Q-75,-14 -100,0Z"
    cp = d.clip(dome)
    d.path(dome, c1)
    with d.group(clip=cp):
        for k in (-3, -1, 1, 3):
            x = k * 25
            d.path("M0,-70 L%s,0 L%s,0Z" % (f(x - 25), f(x + 25)), c2)
        d.path("M-40,-70 Q60,-66 100,0 H120 V-90 H-40Z", OUTLINE, opacity=0.1)
    d.path(dome, "none", OUTLINE, 4)
    d.circle(0, -72, 6, c1, OUTLINE, 3)


def draw_folded(d, c1, c2):
    body = "M0,-76 Q16,-30 12,0 Q0,8 -12,0 Q-16,-30 0,-76Z"
    d.path(body, c1, OUTLINE, 4)
    d.stroke("M0,-70 Q6,-30 4,-2", c2, 5)
    d.circle(0, -78, 6, c1, OUTLINE, 3)


def canopy_look(fr):
    """(picture kind, x-scale): open on 1, closing 2-9, closed on 10, opening 11-18."""
    if fr == 1:
        return "open", 1.0
    if fr <= 9:
        t = (fr - 1) / 8
    elif fr == 10:
        return "folded", 1.0
    else:
        t = 1 - (fr - 10) / 8
    if t < 0.7:
        return "open", lerp(1.0, 0.2, smooth(t / 0.7))
    return "folded", lerp(1.6, 1.0, (t - 0.7) / 0.3)


def build_parasols(lib):
    picture(lib, "act2_parasol_pole", (-64, POLE_TOP - 8, 64, 10), draw_pole)
    for i, (c1, c2) in enumerate(PARASOL_COLOURS):
        n = i + 1
        picture(lib, "act2_canopy_%d" % n, (-106, -82, 106, 10), lambda d, c1=c1, c2=c2: draw_canopy(d, c1, c2))
        picture(lib, "act2_folded_%d" % n, (-22, -88, 22, 10), lambda d, c1=c1, c2=c2: draw_folded(d, c1, c2))
        anim = lib.add_symbol("ACT2_Parasol_Anim_%d" % n, frames=18,
                              labels={"ON": 1, "toOFF": 2, "OFF": 10, "toON": 11}, cls="SwitchAnim")

        def look(fr, n=n):
            kind, sx = canopy_look(fr)
            if kind == "open":
                return "act2_canopy_%d" % n, state(0, POLE_TOP + 6, 0, sx, 1 + (1 - sx) * 0.1)
            return "act2_folded_%d" % n, state(0, POLE_TOP + 70, 0, sx, 1)
        keyed_layers(anim, [(1, 1), (2, 9), (10, 10), (11, 18)], look, step=1)
        w = lib.add_symbol("ACT2_Parasol_%d" % n, frames=1, cls="Parasol_A")
        w.layer(picture="act2_parasol_pole")
        w.layer(instance="Parasol", symbol=anim.name)


# ---------------------------------------------------------------- the towels

TOWEL_LOOKS = [(RED, WHITE), (BLUE, WHITE), (YELLOW, ORANGE), (GREEN, YELLOW), (PINK, WHITE), (VIOLET, PINK)]


def draw_towel(d, c1, c2):
    d.path(pr.svg.rounded_rect_d(-76, -66, 152, 80, 14), svg.SAND_SHADE, opacity=0.07)
    shape = "M-74,-6 Q-70,-48 -54,-52 H62 Q76,-50 74,-8 Q72,6 56,8 H-60 Q-76,6 -74,-6Z"
    cp = d.clip(shape)
    d.path(shape, c1)
    with d.group(clip=cp):
        for x in (-40, -8, 24, 56):
            d.path("M%s,-54 L%s,-54 L%s,10 L%s,10Z" % (f(x), f(x + 14), f(x + 8), f(x - 6)), c2)
        d.rect(-80, 0, 160, 12, OUTLINE, opacity=0.1)
    d.path(shape, "none", OUTLINE, 4)
    for x in range(-60, 61, 12):
        d.stroke("M%s,8 v6" % f(x), c1, 3)


def build_towels(lib):
    for i, (c1, c2) in enumerate(TOWEL_LOOKS):
        picture(lib, "act2_towel_%d" % (i + 1), (-80, -70, 80, 18), lambda d, c1=c1, c2=c2: draw_towel(d, c1, c2))
    s = lib.add_symbol("Towel0", frames=8, labels={"ON": 2})
    s.layer(picture="act2_towel_1", frm=1, to=1)
    for k in range(6):
        s.layer(picture="act2_towel_%d" % (k + 1), frm=k + 2, to=k + 2)
    s.layer(picture="act2_towel_1", frm=8, to=8)
    copies = copy_symbols(lib, "Towel", 8, [(1, 8)], lambda sp, fr: ("sleepa", seated(0, -14, 0, 0.8)), step=8)
    place_copies(s, copies)


# ---------------------------------------------------------------- the bench

def draw_bench(d):
    d.shadow(0, 0, 92, 9)
    for x in (-66, 66):
        d.path(pr.svg.rounded_rect_d(x - 7, -40, 14, 40, 4), WOOD_SHADE, OUTLINE, 3.5)
    pr.plank(d, -84, -44, 84, -44, 14)
    pr.plank(d, -80, -78, 80, -78, 12)
    pr.plank(d, -80, -100, 80, -100, 12)
    for x in (-60, 60):
        d.path(pr.svg.rounded_rect_d(x - 5, -106, 10, 64, 4), WOOD_SHADE, OUTLINE, 3)


def build_bench(lib):
    picture(lib, "act2_bench", (-98, -114, 98, 12), draw_bench)
    s = lib.add_symbol("ACT2_Bench", frames=60, cls="MecaDropable")
    s.layer(picture="act2_bench")
    copies = copy_symbols(lib, "Bench", 60, [(1, 60)], lambda sp, fr: (
        ("seated", "lookleft", "seated", "lookright")[(fr - 1) // 15], seated(0, -50, 0, 0.9)), step=15)
    place_copies(s, copies)


# ---------------------------------------------------------------- the bushes

def draw_tropical_back(d):
    d.shadow(0, 0, 74, 11)
    for (a, ln, col) in ((-150, 80, svg.GRASS_SHADE), (-110, 90, "#4E9634"), (-70, 92, svg.GRASS_SHADE),
                         (-30, 80, "#4E9634")):
        r = math.radians(a)
        tip = (ln * math.cos(r), -10 + ln * math.sin(r))
        d.path("M0,-8 Q%s,%s %s,%s Q%s,%s 0,-8Z" % (
            f(tip[0] * 0.5 - 18), f(tip[1] * 0.5 - 10), f(tip[0]), f(tip[1]), f(tip[0] * 0.5 + 18), f(tip[1] * 0.5 + 10)),
            col, OUTLINE, 4)


def draw_tropical_front(d):
    for (a, ln, col) in ((-170, 76, svg.GRASS), (-130, 70, svg.GRASS), (-50, 70, svg.GRASS), (-10, 76, svg.GRASS),
                         (-90, 56, svg.GRASS_LIGHT)):
        r = math.radians(a)
        tip = (ln * math.cos(r), -4 + ln * math.sin(r) * 0.7)
        d.path("M0,-2 Q%s,%s %s,%s Q%s,%s 0,-2Z" % (
            f(tip[0] * 0.5 - 14), f(tip[1] * 0.5 - 12), f(tip[0]), f(tip[1]), f(tip[0] * 0.5 + 14), f(tip[1] * 0.5 + 8)),
            col, OUTLINE, 4)
    for (x, y, c) in ((-40, -34, PINK), (30, -40, RED), (4, -50, ORANGE)):
        for k in range(5):
            a = math.radians(k * 72)
            d.circle(x + 7 * math.cos(a), y + 7 * math.sin(a), 6, c, OUTLINE, 2)
        d.circle(x, y, 3.5, YELLOW)


def build_bushes(lib):
    pr.build_bush(lib, symbol="Bush_B0", pid="act2_tropical", back=draw_tropical_back, front=draw_tropical_front,
                  copies="BushB")


# ---------------------------------------------------------------- the sand heaps

def draw_sand_heap(d):
    d.shadow(0, 0, 62, 8, 0.15)
    d.path("M-60,0 Q-40,-50 0,-56 Q40,-50 60,0Z", svg.SAND, OUTLINE, 4)
    d.path("M-40,-10 Q-20,-44 6,-48 Q-14,-30 -20,-8Z", "#FBE6B0")
    d.path("M20,-4 Q40,-20 52,-2Z", svg.SAND_SHADE)
    # a toy spade stuck in the heap
    d.limb([(22, -40), (40, -86)], 6, BLUE)
    d.path("M14,-44 L30,-36 L24,-18 Q14,-16 10,-24Z", BLUE, OUTLINE, 3)


def build_sand_heaps(lib):
    picture(lib, "act2_sand_heap", (-66, -94, 66, 10), draw_sand_heap)
    heap = lib.add_symbol("ACT2_Sand_Heap", frames=1)
    heap.layer(picture="act2_sand_heap")
    s = lib.add_symbol("Sand_A", frames=1)
    s.layer(instance="Sand", symbol="ACT2_Sand_Heap")


# ---------------------------------------------------------------- the sand castle of notes

CASTLE_BASE = 40  # the mound it stands on: even the first step is a finger's target
CASTLE_STEPS = 7  # drawings, from the bare mound to the castle flying its flag


def castle_tower(d, x, bottom, w, h, merlons=3):
    """A tower of wet sand, lit from the left, with its battlement of merlons on top."""
    top = bottom - h
    d.shaded(svg.rounded_rect_d(x - w / 2, top, w, h, 3), svg.SAND, svg.SAND_SHADE, off=(-3, 0), sw=3)
    mw = w / (2 * merlons - 1)
    for i in range(merlons):
        mx = x - w / 2 + i * 2 * mw
        d.path(svg.rounded_rect_d(mx, top - mw * 0.9, mw, mw * 0.9 + 3, 2), svg.SAND, OUTLINE, 3)
    return top - mw * 0.9


def draw_castle(d, step):
    """Step 1 is the bare mound with its bucket's print; each further step adds a piece."""
    d.shadow(0, 0, 82, 9, 0.15)
    d.path("M-80,0 Q-78,-%s -50,-%s L50,-%s Q78,-%s 80,0Z" % ((CASTLE_BASE,) * 4), svg.SAND, OUTLINE, 4)
    d.path("M-66,-8 Q-62,-%s -44,-%s L-10,-%s Q-30,-24 -40,-8Z" % (CASTLE_BASE - 8, CASTLE_BASE - 8, CASTLE_BASE - 8),
           "#FBE6B0")
    d.ellipse(44, -14, 14, 5, svg.SAND_SHADE)  # a shell-shaped hollow where the bucket stood
    floor = -CASTLE_BASE + 2
    if step >= 2:   # the keep
        castle_tower(d, 0, floor, 64, 34, merlons=4)
        d.path("M-10,%s v-14 a10,10 0 0,1 20,0 v14Z" % f(floor), svg.SAND_SHADE, OUTLINE, 3)
    if step >= 3:   # the towers at either side
        for x in (-50, 50):
            castle_tower(d, x, floor, 26, 44, merlons=2)
    if step >= 4:   # the keep's upper storey
        castle_tower(d, 0, floor - 34, 44, 26, merlons=3)
    if step >= 5:   # windows and a stair of shells up the keep
        for x in (-50, 50):
            d.rect(x - 4, floor - 30, 8, 10, svg.SAND_SHADE, r=3)
        for k, (x, y) in enumerate(((-24, floor - 6), (-18, floor - 16), (-12, floor - 26))):
            d.ellipse(x, y, 6, 4, "#F6B6C4" if k % 2 else "#FFFFFF", OUTLINE, 2)
    if step >= 6:   # the central tower
        castle_tower(d, 0, floor - 60, 24, 30, merlons=2)
    if step >= 7:   # the flag: the top of the tune
        pole = floor - 60 - 30 - 8
        d.stroke("M0,%s v-34" % f(pole), OUTLINE, 3)
        d.path("M1,%s l26,8 l-26,8Z" % f(pole - 34), svg.RED, OUTLINE, 3)


def build_castle(lib):
    for step in range(1, CASTLE_STEPS + 1):
        picture(lib, "act2_castle_%d" % step, (-86, -190, 86, 12), lambda d, step=step: draw_castle(d, step))
    a = lib.add_symbol("Castle_A_Anim", frames=13)
    # up a piece per touch to the flag on the 7th frame, then down again to the bare mound
    for fr in range(1, 14):
        step = fr if fr <= CASTLE_STEPS else 2 * CASTLE_STEPS - fr
        a.layer(picture="act2_castle_%d" % step, frm=fr, to=fr)
    w = lib.add_symbol("ACT2_Castle", frames=1, cls="Castle_A")
    w.layer(instance="Pyramide", symbol="Castle_A_Anim")


# ---------------------------------------------------------------- the treasure chest and coins

CHEST_W, BODY_H = 66, 62


def draw_coin(d, r=32):
    d.circle(0, 0, r, GOLD_SHADE, OUTLINE, 4)
    d.circle(-2, -2, r - 5, GOLD)
    d.circle(-2, -2, r - 11, "none", GOLD_SHADE, 3)
    d.path(svg.poly(svg.star_points(-2, -2, r * 0.42, r * 0.18)), GOLD_LIGHT, GOLD_SHADE, 2)
    d.ellipse(-r * 0.45, -r * 0.5, r * 0.22, r * 0.12, WHITE, opacity=0.85, rot=-40)


def draw_chest_body(d, coins):
    # the heap of coins inside shows above the rim
    for k in range(coins):
        x = (-36, 30, -6, 14, -22)[k]
        y = (-BODY_H - 2, -BODY_H - 4, -BODY_H - 12, -BODY_H - 20, -BODY_H - 18)[k]
        d.ellipse(x, y, 17, 10, GOLD_SHADE, OUTLINE, 3)
        d.ellipse(x - 1, y - 2, 13, 6, GOLD)
    d.shadow(0, 0, CHEST_W + 14, 9)
    body = pr.svg.rounded_rect_d(-CHEST_W, -BODY_H, CHEST_W * 2, BODY_H, 10)
    d.shaded(body, "#B5651D", "#8A4A12", off=(-2, -4))
    for x in (-CHEST_W + 16, CHEST_W - 24):
        d.rect(x, -BODY_H + 2, 8, BODY_H - 4, GOLD)
    d.path(body, "none", OUTLINE, 4)
    d.path(pr.svg.rounded_rect_d(-12, -BODY_H + 6, 24, 26, 6), GOLD, OUTLINE, 3)
    d.circle(0, -BODY_H + 16, 4, OUTLINE)


def draw_lid_closed(d):
    # origin at the hinge, the top of the body's back edge
    lid = "M%s,0 Q%s,-62 0,-64 Q%s,-62 %s,0Z" % (f(-CHEST_W - 2), f(-CHEST_W), f(CHEST_W), f(CHEST_W + 2))
    d.shaded(lid, "#C97A2E", "#8A4A12", off=(-2, -4), light_spot=(-20, -44, 22, 5, 0))
    for x in (-CHEST_W + 16, CHEST_W - 24):
        d.path("M%s,0 Q%s,-52 %s,-58 L%s,-58 Q%s,-52 %s,0Z" % (
            f(x), f(x), f(x + 2), f(x + 8), f(x + 8), f(x + 8)), GOLD)
    d.path(lid, "none", OUTLINE, 4)


def draw_lid_open(d):
    # standing up behind the body, its red lining towards us
    lid = pr.svg.rounded_rect_d(-CHEST_W - 2, -70, CHEST_W * 2 + 4, 70, 14)
    d.path(lid, "#8A4A12", OUTLINE, 4)
    d.path(pr.svg.rounded_rect_d(-CHEST_W + 8, -60, CHEST_W * 2 - 16, 52, 10), "#C0392B", OUTLINE, 3)
    d.path(pr.svg.rounded_rect_d(-CHEST_W + 14, -54, CHEST_W * 2 - 28, 12, 6), "#E35D4F")


def draw_glow(d):
    g = d.radial([(0, "#FFF6B0"), (0.55, "#FFE066"), (1, "#FFE066")], fy=0.6)
    d.ellipse(0, -40, 110, 80, g, opacity=0.55)


def draw_sparkles(d):
    # the glow's touchable part lies over the body, so that the open lid stays within reach
    for (x, y, r) in ((-44, -72, 12), (40, -80, 10), (0, -96, 14), (62, -40, 8), (-66, -34, 8), (0, -30, 9)):
        d.path(svg.poly(svg.star_points(x, y, r, r * 0.4)), WHITE, opacity=0.9)


def lid_look(fr):
    """(picture, y lift, y-scale) of the lid at each frame: closed 1, opening 2-9, open 10,
    closing 11-18 (wrapping to 1)."""
    if fr == 1:
        return "closed", 0, 1
    if fr == 10:
        return "open", 0, 1
    t = (fr - 1) / 9 if fr < 10 else 1 - (fr - 10) / 9
    if t < 0.5:
        return "closed", -12 * math.sin(t * math.pi), lerp(1, 0.3, t / 0.5)
    return "open", 0, lerp(0.3, 1, (t - 0.5) / 0.5) * (1 + 0.06 * math.sin((t - 0.5) * 2 * math.pi))


def build_chest(lib):
    picture(lib, "act2_coin", (-38, -38, 38, 38), draw_coin)
    coin = lib.add_symbol("Tresor_Money", frames=1)
    # drawn a little larger than its picture: at rest (scale 1) a coin is still a finger's target
    coin.layer(picture="act2_coin", scaleX=1.1, scaleY=1.1)
    base = lib.add_symbol("ACT2_Tresor_Base", frames=6, cls="SteppedLook")
    for n in range(6):
        pid = "act2_chest_body_%d" % n
        picture(lib, pid, (-CHEST_W - 20, -BODY_H - 34, CHEST_W + 20, 12), lambda d, n=n: draw_chest_body(d, n))
        base.layer(picture=pid, frm=n + 1, to=n + 1)
    picture(lib, "act2_lid_closed", (-CHEST_W - 8, -70, CHEST_W + 8, 6), draw_lid_closed)
    picture(lib, "act2_lid_open", (-CHEST_W - 8, -76, CHEST_W + 8, 6), draw_lid_open)
    top = lib.add_symbol("ACT2_Tresor_Top", frames=18, labels={"Closed": 1, "Opening": 2, "Open": 10, "Closing": 11},
                         cls="Tresor_Top")
    keyed_layers(top, [(1, 1), (2, 9), (10, 10), (11, 18)], lambda fr: (
        "act2_lid_" + lid_look(fr)[0], state(0, lid_look(fr)[1], 0, 1, lid_look(fr)[2])), step=1)
    picture(lib, "act2_chest_glow", (-116, -140, 116, 44), draw_glow)
    picture(lib, "act2_chest_sparkles", (-80, -114, 80, -18), draw_sparkles)
    glow = lib.add_symbol("ACT2_Tresor_Light", frames=40)

    def pulse(fr):
        return math.sin(2 * math.pi * (fr - 1) / 40)
    keyed_layers(glow, [(1, 40)], lambda fr: ("act2_chest_glow", state(0, 0, 0, 1 + 0.06 * pulse(fr), 1 + 0.06 * pulse(fr),
                                                                       alpha=0.8 + 0.2 * pulse(fr))), step=4,
                 touchable=False)
    keyed_layers(glow, [(1, 40)], lambda fr: ("act2_chest_sparkles", state(0, 0, 0, 1 + 0.1 * pulse(fr))), step=4)
    s = lib.add_symbol("Tresor", frames=1)
    # the open lid stands behind the body; shut, it lies on the body's top
    s.layer(instance="CoffreTop", symbol="ACT2_Tresor_Top", y=-BODY_H)
    s.layer(instance="CoffreBase", symbol="ACT2_Tresor_Base")
    s.layer(instance="Light", symbol="ACT2_Tresor_Light")


# ---------------------------------------------------------------- the letter dials

# the colour of each face, by the colour names the dials report
FACE_COLOURS = ["bleu", "rouge", "vert", "jaune", "violet", "bleu", "orange", "vert", "bleu", "rouge", "violet", "vert",
                "orange", "jaune", "bleu", "violet", "vert", "rouge", "jaune", "orange", "bleu", "rouge", "jaune",
                "bleu", "violet", "orange"]
PAINT = {"rouge": "#AC2D37", "bleu": "#35A1C5", "jaune": "#F8D82F", "violet": "#A22467", "orange": "#F78D25",
         "vert": "#769422"}
# each letter as strokes on a 10 x 14 grid (x to the right, y down)
GLYPHS = {
    "A": [[(0, 14), (5, 0), (10, 14)], [(2.2, 8.5), (7.8, 8.5)]],
    "B": [[(1, 0), (1, 14), (6, 14), (9, 11), (6, 7), (1, 7)], [(1, 0), (6, 0), (8.5, 3.5), (6, 7)]],
    "C": [[(9.5, 2.5), (6, 0), (3, 0.5), (0.5, 4), (0.5, 10), (3, 13.5), (6, 14), (9.5, 11.5)]],
    "D": [[(1, 0), (1, 14), (5, 14), (9, 10), (9, 4), (5, 0), (1, 0)]],
    "E": [[(9, 0), (1, 0), (1, 14), (9, 14)], [(1, 7), (7, 7)]],
    "F": [[(9, 0), (1, 0), (1, 14)], [(1, 7), (7, 7)]],
    "G": [[(9.5, 2.5), (6, 0), (3, 0.5), (0.5, 4), (0.5, 10), (3, 13.5), (6, 14), (9.5, 12), (9.5, 8), (6, 8)]],
    "H": [[(1, 0), (1, 14)], [(9, 0), (9, 14)], [(1, 7), (9, 7)]],
    "I": [[(5, 0), (5, 14)], [(2, 0), (8, 0)], [(2, 14), (8, 14)]],
    "J": [[(8, 0), (8, 10), (6, 13.5), (3, 13.5), (1, 10.5)]],
    "K": [[(1, 0), (1, 14)], [(9, 0), (1, 8)], [(4, 5.5), (9.5, 14)]],
    "L": [[(1, 0), (1, 14), (9, 14)]],
    "M": [[(0.5, 14), (1, 0), (5, 9), (9, 0), (9.5, 14)]],
    "N": [[(1, 14), (1, 0), (9, 14), (9, 0)]],
    "O": [[(5, 0), (1.5, 2), (0.5, 7), (1.5, 12), (5, 14), (8.5, 12), (9.5, 7), (8.5, 2), (5, 0)]],
    "P": [[(1, 14), (1, 0), (6, 0), (9, 3.5), (6, 7.5), (1, 7.5)]],
    "Q": [[(5, 0), (1.5, 2), (0.5, 7), (1.5, 12), (5, 14), (8.5, 12), (9.5, 7), (8.5, 2), (5, 0)], [(6, 10), (10, 14.5)]],
    "R": [[(1, 14), (1, 0), (6, 0), (9, 3.5), (6, 7.5), (1, 7.5)], [(5, 7.5), (9.5, 14)]],
    "S": [[(9, 2), (6, 0), (3, 0), (1, 2.5), (2, 5.5), (8, 8), (9, 11.5), (7, 14), (3, 14), (0.5, 12)]],
    "T": [[(0, 0), (10, 0)], [(5, 0), (5, 14)]],
    "U": [[(1, 0), (1, 10), (3, 13.5), (7, 13.5), (9, 10), (9, 0)]],
    "V": [[(0, 0), (5, 14), (10, 0)]],
    "W": [[(0, 0), (2.5, 14), (5, 5), (7.5, 14), (10, 0)]],
    "X": [[(0.5, 0), (9.5, 14)], [(9.5, 0), (0.5, 14)]],
    "Y": [[(0, 0), (5, 7), (10, 0)], [(5, 7), (5, 14)]],
    "Z": [[(1, 0), (9, 0), (1, 14), (9, 14)]],
}
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def draw_letter_block(d, letter, colour):
    d.shadow(0, 0, 38, 7)
    face = pr.svg.rounded_rect_d(-32, -66, 64, 62, 10)
    d.path("M-32,-62 L-22,-74 H40 L32,-62Z", WOOD_LIGHT, OUTLINE, 3.5)
    d.path("M32,-62 L40,-74 V-14 L32,-4Z", WOOD_SHADE, OUTLINE, 3.5)
    d.shaded(face, WOOD, WOOD_SHADE, off=(-2, -3))
    d.path(pr.svg.rounded_rect_d(-25, -59, 50, 48, 8), "#FFF6E0")
    sc = 2.6
    for stroke in GLYPHS[letter]:
        d.limb([(-13 + x * sc, -52 + y * sc * 0.95) for x, y in stroke], 6.5, colour, smooth=False, sw=2)


def build_letters(lib):
    anim = lib.add_symbol("Letters_Anim", frames=27)
    for i, ch in enumerate(LETTERS):
        pid = "act2_letter_%s" % ch.lower()
        picture(lib, pid, (-44, -80, 44, 10), lambda d, ch=ch, i=i: draw_letter_block(d, ch, PAINT[FACE_COLOURS[i]]))
        anim.layer(picture=pid, frm=i + 1, to=i + 1)
    anim.layer(picture="act2_letter_a", frm=27, to=27)
    s = lib.add_symbol("Letters", frames=1)
    s.layer(instance="Letter", symbol="Letters_Anim")


# ---------------------------------------------------------------- the plane

PLANE_FRAMES = 120
NOSE = (86, -30)


def flight(fr):
    """The plane's flight on the spot: a slow figure of eight with a little bank."""
    t = 2 * math.pi * (fr - 1) / PLANE_FRAMES
    return 22 * math.sin(t), 12 * math.sin(2 * t), 5 * math.cos(t)


def draw_plane(d):
    # heading right, origin under the cockpit
    d.path("M-86,-40 L-104,-84 Q-96,-90 -86,-86 L-60,-46Z", RED, OUTLINE, 4)
    body = "M-96,-42 Q-90,-60 -60,-58 L50,-56 Q86,-54 88,-30 Q86,-8 50,-6 L-60,-8 Q-92,-14 -96,-42Z"
    d.shaded(body, YELLOW, svg.shade_of(YELLOW, 0.2), off=(-2, -4), light_spot=(-10, -50, 30, 4, 0))
    d.path("M-20,-26 L-46,18 Q-40,26 -28,22 L24,-20Z", RED, OUTLINE, 4)
    d.path("M-20,-60 Q-10,-80 20,-78 L34,-56Z", "#BFE3F2", OUTLINE, 3.5)
    for x in (40, 58):
        d.circle(x, -32, 5, "#D6F1FF", OUTLINE, 2)
    d.stroke("M-70,-32 H30", svg.shade_of(YELLOW, 0.35), 3)


def draw_plane_wing_front(d):
    # drawn over the passenger: the cockpit's near rim and the lower wing
    d.path("M-40,-56 Q-8,-62 34,-56 L36,-42 Q-6,-48 -42,-42Z", YELLOW, OUTLINE, 3.5)
    d.path("M-10,-30 L-30,-2 Q-24,6 -12,4 L30,-24Z", "#D93A2A", OUTLINE, 4)


def draw_propeller(d, phase):
    # a spinning blur disc, wide enough for a small finger to take, and the blade at its angle
    d.ellipse(0, 0, 36, 42, WHITE, opacity=0.12)
    d.ellipse(0, 0, 12, 38, WHITE, opacity=0.35)
    a = phase * 45
    for k in (0, 180):
        r = math.radians(a + k)
        d.limb([(0, 0), (6 * math.cos(r), 34 * math.sin(r))], 8, "#4A5561", sw=2.5)
    d.circle(0, 0, 10, RED, OUTLINE, 3)
    d.circle(-3, -3, 3, WHITE, opacity=0.8)


def build_plane(lib):
    picture(lib, "act2_plane", (-110, -96, 96, 30), draw_plane)
    picture(lib, "act2_plane_wing", (-48, -68, 42, 10), draw_plane_wing_front)
    for k in range(4):
        picture(lib, "act2_propeller_%d" % k, (-36, -44, 36, 44), lambda d, k=k: draw_propeller(d, k))
    runs = [(1, PLANE_FRAMES)]

    def at(pid, dx=0, dy=0):
        def fn(fr):
            x, y, r = flight(fr)
            px, py = pr.rotate_about(x, y, dx, dy, r)
            return pid, state(px, py, r)
        return fn
    s = lib.add_symbol("ACT2_Plane", frames=PLANE_FRAMES, cls="MecaDropable")
    keyed_layers(s, runs, at("act2_plane"), step=3)

    def seat(fr):
        x, y, r = flight(fr)
        px, py = pr.rotate_about(x, y, 0, 0, r)
        return state(px, py, r)
    pr.ride_along(lib, s, "Copy_Plane", runs,
                  lambda c, sp: keyed_layers(c, runs, lambda fr: (char_pic(sp, "wave" if 40 <= fr < 70 else "seated"),
                                                                  seated(0, -44, 0, 0.62)), step=PLANE_FRAMES),
                  seat, step=3)
    keyed_layers(s, runs, at("act2_plane_wing"), step=3)
    h = lib.add_symbol("ACT2_Plane_Helice", frames=PLANE_FRAMES)
    for fr in range(1, PLANE_FRAMES + 1):
        x, y, r = flight(fr)
        px, py = pr.rotate_about(x, y, NOSE[0], NOSE[1], r)
        h.layer(picture="act2_propeller_%d" % (fr % 4), frm=fr, to=fr, x=px, y=py, rotation=r)


# ---------------------------------------------------------------- build

def build_all(lib):
    build_sea(lib)
    build_lighthouse(lib)
    build_water_balls(lib)
    build_boat(lib)
    build_buoys(lib)
    build_palms(lib)
    build_vine(lib)
    build_parasols(lib)
    build_towels(lib)
    build_bench(lib)
    build_bushes(lib)
    build_sand_heaps(lib)
    build_castle(lib)
    build_chest(lib)
    build_letters(lib)
    build_plane(lib)
