"""The night town (ACT3) laid out as one picture: a back street with the houses, the rocket's
launch building, the elevator, the fir tree, the signs and the fireworks; the railway loop in
front with its switch and its short and long circuits at the left end; the two cars' roads
crossing the track three times; the dance floor, bumpers and bricks inside the loop.

Frame facts the toy's code relies on (checked by problems()):
  the train's timelines share one layout: frames 1..400 run from the start of the bottom
  stretch round the right end to the branch point; "Circuit_Maxi" (401..597) is the long way
  round the left end back to the start, "Circuit_Mini" (598..LAST) the short way, which wraps
  to frame 1; both are longer than the 60 frames between the locomotive and the last wagon;
  the locomotive nears the bottom, middle and top crossings at its frames 75, 155 and 285 and
  the last wagon has cleared them at its frames 145, 250 and 350;
  Car_C stands before the middle crossing at its frame 105 and the bottom one at 185, Car_D
  before the middle one at 200 and the top one at 105.
"""
import math

import park
import park_rides as rides
import svg
import track
from svg import OUTLINE, WHITE, f
from lib import key
from park_rides import picture, keyed_layers, state, seated, char_pic, SPECIES, INSTANCE

W, H = 1024, 768
RED, YELLOW, ORANGE, GREEN, BLUE, VIOLET, PINK = svg.RED, svg.YELLOW, svg.ORANGE, svg.GREEN, svg.BLUE, svg.VIOLET, svg.PINK
NIGHT_SKY = svg.SKY_NIGHT
WINDOW_LIT = "#FFE27A"

# ---------------------------------------------------------------- the track

TOP_Y, BOT_Y, CORNER, XR = 450, 710, 60, 805
A = (300, BOT_Y)     # where both circuits rejoin: frame 1
B = (180, TOP_Y)     # the branch point: frame 400
MAXI, MINI, LAST = 401, 598, 727
LOCO_NOSE, WAGON_HALF, WARNING, ROAD_W = 42, 48, 30, 46
TRAIN_SCALE = 0.8


def pad(d, path, colour):
    """A touch pad that barely shows on the ground it stands on (touches need 16/255)."""
    d.path(path, colour, opacity=0.065)


def arc(cx, cy, r, a0, a1, n=16):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


class Line:
    """An open polyline walked at a steady speed."""

    def __init__(self, pts):
        self.pts = pts
        self.cum = [0.0]
        for a, b in zip(pts, pts[1:]):
            self.cum.append(self.cum[-1] + math.dist(a, b))
        self.length = self.cum[-1]

    def at(self, w):
        w = max(0.0, min(self.length, w))
        i = max(0, min(len(self.pts) - 2, next((k for k in range(len(self.cum) - 1) if self.cum[k + 1] >= w), 0)))
        a, b = self.pts[i], self.pts[i + 1]
        seg = self.cum[i + 1] - self.cum[i] or 1
        u = (w - self.cum[i]) / seg
        return a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u, b[0] - a[0], b[1] - a[1]


MAIN = Line([A, (XR, BOT_Y)] + arc(XR, BOT_Y - CORNER, CORNER, 90, 0) + arc(XR, TOP_Y + CORNER, CORNER, 0, -90) + [B])
LONG = Line([B, (90, TOP_Y)] + arc(90, TOP_Y + 50, 50, -90, -180, 8) + [(40, BOT_Y - 40)]
            + arc(90, BOT_Y - 40, 50, 180, 90, 8) + [(200, BOT_Y + 10), A])
SHORT = Line([B] + arc(205, 578, 104, -104, -256, 20) + [(240, BOT_Y - 2), A])
ROUTES = [(1, 400, MAIN), (MAXI, 597, LONG), (MINI, LAST, SHORT)]


def rails_at(fr):
    """(x, y, heading) on the rails at frame fr of the train's shared layout."""
    for first, last, line in ROUTES:
        if first <= fr <= last:
            x, y, dx, dy = line.at(line.length * (fr - first) / (last - first + 1))
            return x, y, (1 if dx >= 0 else -1)
    raise ValueError(fr)


V = MAIN.length / 399


def _cross(frame):
    return MAIN.at((frame - 1) * V + LOCO_NOSE + WARNING + ROAD_W / 2)


CROSS_BOTTOM_X = round(_cross(75)[0])
CROSS_MID_Y = round(_cross(155)[1])
CROSS_TOP_X = round(_cross(285)[0])
SIDE_X = XR + CORNER
GATE_BEFORE = 16

# ---------------------------------------------------------------- the roads

LANE_C, LANE_D = CROSS_MID_Y + 14, CROSS_MID_Y - 14
STREET_Y = 400
CAR_FRAMES = 260
C_CORNERS = [(975, LANE_C), (CROSS_BOTTOM_X, LANE_C), (CROSS_BOTTOM_X, 748), (975, 748)]
D_CORNERS = [(CROSS_TOP_X, STREET_Y), (CROSS_TOP_X, LANE_D), (945, LANE_D), (945, STREET_Y)]
# the cars' roads are drawn flat: no depth scaling along them
ROAD_C = track.Loop(park.rounded_loop(C_CORNERS, 18))
ROAD_D = track.Loop(park.rounded_loop(D_CORNERS, 18))
CAR_HALF = 28

# the stop points: the car's middle this far before the gate's line
C_STOP_MID = ROAD_C.where(lambda x, y: y == LANE_C and x <= SIDE_X + GATE_BEFORE + CAR_HALF)
C_STOP_BOTTOM = ROAD_C.where(lambda x, y: x == CROSS_BOTTOM_X and y >= BOT_Y - GATE_BEFORE - CAR_HALF)
D_STOP_TOP = ROAD_D.where(lambda x, y: x == CROSS_TOP_X and y >= TOP_Y - GATE_BEFORE - CAR_HALF)
D_STOP_MID = ROAD_D.where(lambda x, y: y == LANE_D and x >= SIDE_X - GATE_BEFORE - CAR_HALF)
CARS = {"Car_C": (ROAD_C, [(105, C_STOP_MID), (185, C_STOP_BOTTOM)], ORANGE),
        "Car_D": (ROAD_D, [(105, D_STOP_TOP), (200, D_STOP_MID)], BLUE)}


def car_world(name, fr):
    """World distance along the car's road: it slows into each stop and pulls away from it."""
    loop, stops, _ = CARS[name]
    fr = (fr - 1) % CAR_FRAMES + 1
    (f0, w0), (f1, w1) = stops
    if f0 <= fr <= f1:
        a, b, wa, wb = f0, f1, w0, w1
    else:
        a, b, wa, wb = f1, f0 + CAR_FRAMES, w1, w0 + loop.length
        if fr < f0:
            fr += CAR_FRAMES
    t = (fr - a) / (b - a)
    eased = 0.5 * t + 0.5 * (t - math.sin(2 * math.pi * t) / (2 * math.pi))
    return wa + (wb - wa) * eased


def car_at(name, fr):
    loop = CARS[name][0]
    x, y, dx, dy = loop.at(car_world(name, fr))
    return x, y, 0.72, track.facing(dx, dy)


def problems():
    out = []
    for fr, what in ((75, "bottom"), (155, "middle"), (285, "top")):
        x, y, _ = rails_at(fr)
        if fr == 75 and not 0 < CROSS_BOTTOM_X - ROAD_W / 2 - (x + LOCO_NOSE) < 60:
            out.append("the locomotive at 75 is not just before the bottom crossing")
        if fr == 285 and not 0 < (x - LOCO_NOSE) - (CROSS_TOP_X + ROAD_W / 2) < 60:
            out.append("the locomotive at 285 is not just before the top crossing")
    # the last wagon has cleared each crossing by its opening frame
    x, y, _ = rails_at(145)
    if not (y < BOT_Y or x - WAGON_HALF > CROSS_BOTTOM_X + ROAD_W / 2):
        out.append("the last wagon has not cleared the bottom crossing at 145")
    x, y, _ = rails_at(250)
    if not (y == TOP_Y and x + WAGON_HALF < SIDE_X):
        out.append("the last wagon has not cleared the middle crossing at 250")
    x, y, _ = rails_at(350)
    if not x + WAGON_HALF < CROSS_TOP_X - ROAD_W / 2:
        out.append("the last wagon has not cleared the top crossing at 350")
    for first, last, _ in ROUTES[1:]:
        if last - first + 1 <= 60:
            out.append("a route of %d frames is shorter than the train" % (last - first + 1))
    for name, fr, gate in (("Car_C", 105, "mid"), ("Car_C", 185, "bottom"), ("Car_D", 105, "top"), ("Car_D", 200, "mid")):
        x, y, _, view = car_at(name, fr)
        near = {"mid": abs(x - SIDE_X) < 70, "bottom": abs(y - BOT_Y) < 70, "top": abs(y - TOP_Y) < 70}[gate]
        if not near:
            out.append("%s at its frame %d is not in front of the %s crossing" % (name, fr, gate))
    return out


# ---------------------------------------------------------------- sky, background, moon

def draw_sky(d, night):
    top, low = (NIGHT_SKY[0], NIGHT_SKY[1]) if night else svg.SKY_DAY
    g = d.linear([(0, top), (1, low)], 0, 0, 0, 380, user=True)
    d.rect(0, 0, W, H, g)
    if night:
        for i in range(46):
            x = (i * 197) % W
            y = (i * 83) % 330
            d.circle(x, y, 1.4 + (i % 3) * 0.7, "#FFF8D6", opacity=0.55 + (i % 4) * 0.1)
    else:
        svg.cloud(d, 330, 120, 52, 28)
        svg.cloud(d, 640, 60, 40, 22)
        svg.cloud(d, 900, 200, 34, 18)


def town_house(d, x, w, top, base, wall, roof, night):
    lit = WINDOW_LIT if night else "#D6F1FF"
    d.rect(x, top, w, base - top, wall)
    d.rect(x + w - 10, top, 10, base - top, svg.shade_of(wall, 0.15))
    d.path(svg.poly([(x - 8, top + 3), (x + w / 2, top - 34), (x + w + 8, top + 3)]), roof)
    for r in range(2):
        for c in range(max(1, int(w // 34))):
            d.rect(x + 8 + c * 34, top + 12 + r * 30, 18, 18, lit if (r + c) % 3 or not night else svg.shade_of(wall, 0.3), r=3)


def draw_fond(d, night):
    """The ground: the far skyline, the back street, the square inside the track, the roads
    and the front pavement. No outlines."""
    dark = (lambda c: svg.mix(c, "#1E2A5A", 0.62)) if night else (lambda c: c)
    # far skyline
    for i, x in enumerate(range(-20, 1060, 64)):
        h = 70 + (i * 41) % 60
        town_house(d, x, 56, 372 - h, 372, dark(["#B7CDE0", "#C9B8D8", "#BFD8C4"][i % 3]), dark("#8FA8C2"), night)
    d.rect(0, 360, W, 20, dark("#9AAAB6"))
    # the back street and its kerb
    d.rect(0, 372, W, 60, dark("#DCE2E6"))
    d.rect(0, 428, W, 8, dark("#9AA6AE"))
    # the square inside and around the track
    d.rect(0, 436, W, 300, dark("#CFE3B8"))
    for (x, y, r) in ((360, 580, 120), (700, 660, 80), (110, 600, 60)):
        d.ellipse(x, y, r * 1.4, r * 0.6, dark("#BFD9A4"))
    # the front pavement
    d.rect(0, 736, W, 32, dark("#D3DADF"))
    for x in range(0, W, 80):
        d.stroke("M%s,736 v32" % f(x), dark("#C0C9CF"), 2)
    # the roads: the back street's lane, and both cars' loops
    road = dark("#8A969E")
    for corners in (C_CORNERS, D_CORNERS):
        path = park.rounded_path(corners, 18)
        d.stroke(path, dark("#6F7A82"), ROAD_W + 6)
        d.stroke(path, road, ROAD_W)
        d.stroke(path, dark("#E9EEF2"), 3, dash="12 14", opacity=0.8)
    if night:
        # warm pools of light under the back street's windows
        for x in range(40, W, 150):
            d.ellipse(x, 400, 60, 10, WINDOW_LIT, opacity=0.18)


def draw_track(d):
    """The rails of all three routes, with the switch's blade at the branch point."""
    for line in (MAIN, LONG, SHORT):
        p = svg.poly(line.pts, closed=False)
        d.stroke(p, "#B89A78", 22, opacity=0.95)
        d.stroke(p, svg.WOOD_SHADE, 17, dash="4 6", cap="butt")
        for off in (-5, 5):
            d.stroke(p, svg.METAL_SHADE, 3, transform="translate(0,%s)" % f(off))
    # planks where the roads cross
    for (x, y, horiz) in ((CROSS_BOTTOM_X, BOT_Y, True), (CROSS_TOP_X, TOP_Y, True), (SIDE_X, CROSS_MID_Y, False)):
        if horiz:
            d.rect(x - ROAD_W / 2, y - 11, ROAD_W, 22, "#A7B1B8")
        else:
            d.rect(x - 11, y - ROAD_W * 0.7, 22, ROAD_W * 1.4, "#A7B1B8")


def draw_moon(d, night):
    if night:
        d.circle(0, 0, 34, "#FFF1A8", OUTLINE, 4)
        d.circle(-10, -8, 7, "#F2DF86")
        d.circle(9, 10, 5, "#F2DF86")
        d.circle(12, -12, 4, "#F2DF86")
    else:
        d.circle(0, 0, 34, "#F4F7FB", OUTLINE, 4)
        d.path("M4,-33 A34,34 0 0,1 4,33 A26,30 0 0,0 4,-33Z", "#D9E2EC")
    # a sleepy smile: the moon is a friend
    d.stroke("M-12,8 Q-4,15 4,8", OUTLINE, 3)
    d.stroke("M-16,-4 q4,3 8,0 M2,-4 q4,3 8,0", OUTLINE, 3)
    d.circle(-18, 6, 4, svg.CHEEK, opacity=0.6)


def draw_glow(d):
    g = d.radial([(0, "#FFF6C0", 0.8), (0.5, "#FFF6C0", 0.3), (1, "#FFF6C0", 0)])
    d.circle(0, 0, 80, g)


def fade_symbol(lib, name, frames, labels, cls, a, b, runs):
    """A clip crossfading between pictures a (its rest on frame 1) and b: runs lists
    (first, last, from, to) with from/to the share of b."""
    s = lib.add_symbol(name, frames=frames, labels=labels, cls=cls)
    def share(fr):
        for first, last, s0, s1 in runs:
            if first <= fr <= last:
                t = (fr - first) / max(1, last - first)
                return s0 + (s1 - s0) * rides.smooth(t)
        return 0
    # where b covers it fully, a is not drawn at all
    keyed_layers(s, [(1, frames)], lambda fr: (a, {}) if share(fr) < 1 else None, step=frames, touchable=False)
    keyed_layers(s, [(1, frames)], lambda fr: (b, dict(alpha=round(share(fr), 3))) if share(fr) > 0 else None, step=1,
                 touchable=False)
    return s


def build_sky(lib):
    for night in (False, True):
        n = "night" if night else "day"
        d = svg.Doc(W, H, "act3_sky_" + n)
        draw_sky(d, night)
        lib.add_picture("act3_sky_" + n, d)
        d = svg.Doc(W, H, "act3_fond_" + n)
        draw_fond(d, night)
        lib.add_picture("act3_fond_" + n, d)
        picture(lib, "act3_moon_" + n, (-40, -40, 40, 40), lambda d, night=night: draw_moon(d, night))
    picture(lib, "act3_moon_glow", (-82, -82, 82, 82), draw_glow)
    # frame 1 the day rest; "toON"/"toNight" 2..16 into the night look; "toOFF"/"toDay" 17..31 back
    change = [(2, 16, 0, 1), (17, 31, 1, 0)]
    fade_symbol(lib, "ACT3_Sky", 31, {"Day": 1, "toON": 2, "toOFF": 17}, "Sky_Anim", "act3_sky_day", "act3_sky_night",
                change)
    fade_symbol(lib, "ACT3_Fond", 31, {"Day": 1, "toNight": 2, "toDay": 17}, "Fond_Anim", "act3_fond_day",
                "act3_fond_night", change)
    # the moon: night rest 1-2, to day 3-21, day rest 22-23, to night 24-41, 42 back to "Night"
    moon_runs = [(1, 2, 1, 1), (3, 21, 1, 0), (24, 41, 0, 1), (42, 42, 1, 1)]
    labels = {"Night": 1, "toDay": 3, "Day": 15, "toNight": 24}
    glow = lib.add_symbol("Lune_Glow", frames=42, labels=labels)
    def night_share(fr):
        for first, last, s0, s1 in moon_runs:
            if first <= fr <= last:
                return s0 + (s1 - s0) * rides.smooth((fr - first) / max(1, last - first))
        return 0
    keyed_layers(glow, [(1, 42)], lambda fr: ("act3_moon_glow", dict(alpha=round(night_share(fr), 3),
                                                                   scaleX=0.9 + 0.1 * night_share(fr),
                                                                   scaleY=0.9 + 0.1 * night_share(fr)))
                 if night_share(fr) > 0 else None, step=1, touchable=False)
    moon = lib.add_symbol("Lune_Anim", frames=42, labels=labels)
    moon.layer(instance="Light", symbol="Lune_Glow", touchable=False)
    moon.layer(picture="act3_moon_day")
    keyed_layers(moon, [(1, 42)], lambda fr: ("act3_moon_night", dict(alpha=round(night_share(fr), 3)))
                 if night_share(fr) > 0 else None, step=1)


# ---------------------------------------------------------------- the train

def mirrored(lib, pid, box, draw):
    """Two pictures, heading right (_r) and left (_l)."""
    picture(lib, pid + "_r", box, draw)
    l, t, r, b = box

    def flipped(d):
        with d.group(transform="scale(-1,1)"):
            draw(d)
    picture(lib, pid + "_l", (-r, t, -l, b), flipped)


def draw_loco_light(d):
    g = d.linear([(0, WINDOW_LIT, 0.85), (1, WINDOW_LIT, 0)], 0, 0, 1, 0)
    d.path("M58,-2 L170,-30 L170,34 Z", g)
    d.circle(58, 2, 9, "#FFF6C0")
    d.rect(-54, -26, 24, 18, WINDOW_LIT, r=5)


def draw_wagon_light(d):
    for x in (-22, 22):
        d.circle(x, -27, 9, WINDOW_LIT, opacity=0.9)
    d.ellipse(0, -30, 56, 26, WINDOW_LIT, opacity=0.25)


TRAIN_LABELS = {"Aiguillage": 1, "Circuit_Maxi": MAXI, "Circuit_Mini": MINI}


def heading_layers(s, pid, dy=0.0, instance=None, kind="picture", step=3, touchable=True):
    def fn(fr):
        x, y, hd = rails_at(fr)
        ref = pid if kind == "symbol" else pid + ("_r" if hd > 0 else "_l")
        return ref, state(x, y + dy * TRAIN_SCALE, 0, TRAIN_SCALE)
    runs = [(a, b) for a, b, _ in ROUTES]
    keyed_layers(s, runs, fn, step=step, instance=instance, kind=kind, touchable=touchable)


def build_train(lib):
    mirrored(lib, "act3_loco", (-74, -70, 66, rides.LOCO_UP + 8), rides.draw_loco)
    mirrored(lib, "act3_loco_light", (-60, -40, 172, 40), draw_loco_light)
    mirrored(lib, "act3_wagon_back", (-52, -58, 52, -26), rides.draw_wagon_back)
    # the town's wagons are drawn smaller than the park's: a faint pad over their seats and wheels
    # keeps each a finger's target
    mirrored(lib, "act3_wagon_front", (-64, -54, 64, 8), lambda d: (
        pad(d, svg.rounded_rect_d(-60, -50, 120, 56, 10), "#C9B79C"), rides.draw_wagon_front(d)))
    mirrored(lib, "act3_wagon_light", (-60, -60, 60, 0), draw_wagon_light)
    loco = lib.add_symbol("ACT3_Loco", frames=LAST, labels=TRAIN_LABELS, cls="ACT3_Loco0")
    heading_layers(loco, "act3_loco", -rides.LOCO_UP)
    light = lib.add_symbol("ACT3_Locomotive_Light", frames=LAST, labels=TRAIN_LABELS, cls="ACT3_Loco_Light")
    heading_layers(light, "act3_loco_light", -rides.LOCO_UP, touchable=False)
    wagon = lib.add_symbol("ACT3_Wagon", frames=LAST, labels=TRAIN_LABELS, cls="ACT3_Wagon0")
    heading_layers(wagon, "act3_wagon_back")
    for sp in SPECIES:
        name = "Copy_Town_Wagon_%s" % INSTANCE[sp]
        c = lib.add_symbol(name, frames=LAST)
        c.layer(picture=char_pic(sp, "seated"), keys=[key(1, **seated(0, -36, 0, 0.78))])
        heading_layers(wagon, name, instance=INSTANCE[sp], kind="symbol")
    heading_layers(wagon, "act3_wagon_front")
    wl = lib.add_symbol("ACT3_Wagon_Light", frames=LAST, labels=TRAIN_LABELS)
    heading_layers(wl, "act3_wagon_light", touchable=False)


# ---------------------------------------------------------------- the cars

def draw_headlights(d, view):
    g = d.linear([(0, WINDOW_LIT, 0.8), (1, WINDOW_LIT, 0)], 0, 0, 1, 0)
    if view in ("right", "left"):
        d.path("M56,-26 L150,-52 L150,4 Z", g)
    elif view == "down":
        g = d.linear([(0, WINDOW_LIT, 0.8), (1, WINDOW_LIT, 0)], 0, 0, 0, 1)
        d.path("M-40,-28 L40,-28 L70,80 L-70,80Z", g)
    else:
        d.circle(-28, -28, 10, "#FF6A5A", opacity=0.8)
        d.circle(28, -28, 10, "#FF6A5A", opacity=0.8)


def build_cars(lib):
    for v in ("right", "left", "down", "up"):
        box = (-160, -60, 160, 90) if v == "down" else (-160, -60, 160, 20)
        picture(lib, "act3_car_light_%s" % v, box, lambda d, v=v: draw_headlights(d, "right" if v == "left" else v))
    runs = [(1, CAR_FRAMES)]
    for name in CARS:
        stem = "act3_" + name.lower()
        # both cars are painted in the park car's orange, as the library has them: the colour in
        # CARS is not applied to their pictures
        rides.build_car(lib, lambda fr, name=name: car_at(name, fr), frames=CAR_FRAMES, name="ACT3_" + name,
                        views=rides.car_views(stem), pictures=lambda lib, stem=stem: rides.car_pictures(lib, stem, pad="#B8C0C8"),
                        copies="Copy_Town_" + name, wave_every=130)
        light = lib.add_symbol("ACT3_%s_Light" % name, frames=CAR_FRAMES)

        def beam(fr, name=name):
            x, y, sc, view = car_at(name, fr)
            return "act3_car_light_%s" % view, state(x, y, 0, sc * rides.CAR_VIEWS[view][2], sc)
        keyed_layers(light, runs, beam, step=2, touchable=False)


# ---------------------------------------------------------------- crossings: posts and lights

def draw_poto(d):
    d.shadow(0, 0, 12, 4)
    d.path(svg.rounded_rect_d(-4, -96, 8, 96, 3), "#F4F7FB", OUTLINE, 3)
    # the cross of the level crossing sign, with two lamps under it
    for a in (35, -35):
        with d.group(transform="translate(0,-88) rotate(%s)" % a):
            d.path(svg.rounded_rect_d(-24, -5, 48, 10, 3), WHITE, OUTLINE, 3)
            d.rect(-12, -5, 8, 10, RED)
            d.rect(6, -5, 8, 10, RED)
    d.path(svg.rounded_rect_d(-22, -64, 44, 16, 7), "#3F4A55", OUTLINE, 3)
    for x in (-12, 12):
        d.circle(x, -56, 5.5, "#7A2A2A", OUTLINE, 2)


def draw_poto_lamp(d):
    g = d.radial([(0, "#FF5A4A", 0.9), (1, "#FF5A4A", 0)])
    d.circle(0, 0, 16, g)
    d.circle(0, 0, 5.5, "#FF7A6A")


def build_crossing_posts(lib):
    picture(lib, "act3_poto", (-30, -112, 30, 8), draw_poto)
    picture(lib, "act3_poto_lamp", (-17, -17, 17, 17), draw_poto_lamp)
    s = lib.add_symbol("ACT3_Poto", frames=1)
    # a post answers nothing: touches go through it to the car waiting behind it
    s.layer(picture="act3_poto", touchable=False)
    light = lib.add_symbol("ACT3_Poto_Light", frames=20)
    # the two lamps blink in turn
    light.layer(picture="act3_poto_lamp", frm=1, to=10, x=-12, y=-56, touchable=False)
    light.layer(picture="act3_poto_lamp", frm=11, to=20, x=12, y=-56, touchable=False)


# ---------------------------------------------------------------- the railway switch

def draw_switch_base(d):
    d.shadow(0, 0, 34, 7)
    d.path(svg.rounded_rect_d(-34, -22, 68, 22, 6), svg.METAL, OUTLINE, 4)
    d.rect(-30, -8, 60, 6, svg.METAL_SHADE)
    pad(d, svg.rounded_rect_d(-36, -80, 72, 84, 10), "#CFE3B8")


def draw_switch_lever(d):
    # origin at the pivot; the lever points up
    d.limb([(0, 0), (0, -52)], 7, svg.METAL_SHADE)
    d.circle(0, -58, 10, RED, OUTLINE, 3.5)
    d.circle(-3, -61, 3, WHITE, opacity=0.8)
    rides.bolt(d, 0, 0, 6)


def draw_switch_disc(d, colour):
    d.path(svg.rounded_rect_d(-3, -40, 6, 40, 2), "#4A5561", OUTLINE, 2.5)
    d.circle(0, -46, 11, colour, OUTLINE, 3)


def build_switch(lib):
    picture(lib, "act3_switch_base", (-38, -84, 38, 8), draw_switch_base)
    picture(lib, "act3_switch_lever", (-14, -72, 14, 10), draw_switch_lever)
    for n, col in (("long", GREEN), ("short", YELLOW)):
        picture(lib, "act3_switch_disc_" + n, (-15, -60, 15, 4), lambda d, col=col: draw_switch_disc(d, col))
    s = lib.add_symbol("ACT3_Aiguillage", frames=45, labels={"to_ON": 2, "to_Normal": 27}, cls="Aiguillage")
    s.layer(picture="act3_switch_base")

    def angle(fr):
        if fr <= 1 or fr >= 38:
            return -35
        if fr <= 16:
            return -35 + 70 * rides.smooth((fr - 2) / 14)
        if fr <= 26:
            return 35
        return 35 - 70 * rides.smooth((fr - 27) / 10)
    runs = [(1, 1), (2, 26), (27, 45)]
    keyed_layers(s, runs, lambda fr: ("act3_switch_disc_short" if 16 <= fr <= 37 else "act3_switch_disc_long",
                                      state(30, -18)), step=50)
    keyed_layers(s, runs, lambda fr: ("act3_switch_lever", state(0, -14, angle(fr))), step=1)


# ---------------------------------------------------------------- the rocket and its building

ROCKET_FRAMES = 40


def rocket_bob(fr):
    return 4 * math.sin(2 * math.pi * (fr - 1) / ROCKET_FRAMES)


def draw_rocket_base(d):
    # the fins and the nozzle, by which the rocket is carried; origin at the rocket's middle
    for side in (-1, 1):
        d.path("M%s,10 Q%s,30 %s,62 L%s,54 L%s,26Z" % (f(side * 22), f(side * 46), f(side * 48), f(side * 22),
                                                        f(side * 18)), RED, OUTLINE, 4)
    d.path("M-14,56 L14,56 L20,72 L-20,72Z", svg.METAL_SHADE, OUTLINE, 4)


def draw_rocket_top(d):
    # the whole body is the ride, so that a character dropped anywhere on it climbs aboard
    body = "M-26,0 Q-28,40 -16,58 H16 Q28,40 26,0Z"
    d.shaded(body, "#F4F7FB", "#C9D3DB", off=(-2, -3))
    d.rect(-24, 20, 48, 8, RED)
    d.path(body, "none", OUTLINE, 4)
    nose = "M-26,6 Q-30,-40 0,-84 Q30,-40 26,6Z"
    d.shaded(nose, "#F4F7FB", "#C9D3DB", off=(-2, -4), light_spot=(-10, -40, 6, 16, 10))
    d.path("M-14,-58 Q0,-88 14,-58 Q0,-64 -14,-58Z", RED, OUTLINE, 3)
    d.circle(0, -28, 20, svg.shade_of(BLUE, 0.35), OUTLINE, 4)


def draw_rocket_window(d):
    d.circle(0, -28, 20, "none", "#B8C4CC", 7)
    d.circle(0, -28, 23.5, "none", OUTLINE, 3)
    d.circle(0, -28, 16.5, "none", OUTLINE, 2)
    d.path("M-10,-38 Q-4,-44 4,-42", WHITE, opacity=0.7)


def draw_rocket_light(d):
    d.circle(0, -28, 30, WINDOW_LIT, opacity=0.35)
    d.circle(0, -86, 8, "#FF6A5A")
    d.circle(0, -86, 16, "#FF6A5A", opacity=0.35)


def draw_building(d):
    d.shadow(0, 0, 70, 10)
    d.path(svg.rounded_rect_d(-58, -118, 116, 118, 8), "#B8C4CC", OUTLINE, 4)
    d.rect(-54, -110, 10, 106, "#D6DEE4")
    for x in (-36, -8, 20):
        d.rect(x, -96, 18, 22, "#7F8C96", r=3)
    # the door at the side, clear of the flames of the rocket resting on the roof
    d.path(svg.rounded_rect_d(-50, -48, 26, 48, 6), BLUE, OUTLINE, 3.5)
    # the round pad on the roof, striped like a landing target
    d.ellipse(0, -120, 66, 12, "#FFD23F", OUTLINE, 4)
    d.ellipse(0, -120, 40, 7, "#F78D25")
    d.ellipse(0, -120, 16, 3, "#E94F37")


def draw_building_lights(d):
    for x in (-36, -8, 20):
        d.rect(x, -96, 18, 22, WINDOW_LIT, r=3)
    for i in range(8):
        a = math.radians(i * 45)
        d.circle(62 * math.cos(a), -120 + 11 * math.sin(a), 5, "#FFF6C0")
    d.ellipse(0, -124, 80, 20, WINDOW_LIT, opacity=0.35)


def build_rocket(lib):
    picture(lib, "act3_rocket_base", (-54, -4, 54, 76), draw_rocket_base)
    picture(lib, "act3_rocket_top", (-34, -92, 34, 64), draw_rocket_top)
    picture(lib, "act3_rocket_window", (-28, -56, 28, 0), draw_rocket_window)
    picture(lib, "act3_rocket_light", (-32, -104, 32, 6), draw_rocket_light)
    picture(lib, "act3_building", (-74, -136, 74, 12), draw_building)
    picture(lib, "act3_building_lights", (-82, -146, 82, -70), draw_building_lights)
    runs = [(1, ROCKET_FRAMES)]
    bob = lambda pid: (lambda fr: (pid, state(0, rocket_bob(fr))))
    base = lib.add_symbol("ACT3_Rocket_Base", frames=ROCKET_FRAMES)
    keyed_layers(base, runs, bob("act3_rocket_base"), step=2)
    rocket = lib.add_symbol("ACT3_Rocket", frames=ROCKET_FRAMES, cls="MecaDropable")
    keyed_layers(rocket, runs, bob("act3_rocket_top"), step=2)
    rides.ride_along(lib, rocket, "Copy_Town_Rocket", runs,
                     lambda c, sp: c.layer(picture=char_pic(sp, "seated"), keys=[key(1, **state(0, -26, 0, 0.36))]),
                     lambda fr: state(0, rocket_bob(fr)), step=2)
    keyed_layers(rocket, runs, bob("act3_rocket_window"), step=2, touchable=False)
    light = lib.add_symbol("ACT3_Rocket_Light", frames=ROCKET_FRAMES)
    # a light over the rocket: touches and drops go through it to the rocket under it
    keyed_layers(light, runs, bob("act3_rocket_light"), step=2, touchable=False)
    bld = lib.add_symbol("ACT3_Rocket_Bld", frames=1)
    bld.layer(picture="act3_building")
    # "OFF" 1..10 the lights go out and rest; "ON" 11..20 they come on and rest
    on_off(lib, "ACT3_Rocket_Bld_Light", "act3_building_lights")


def on_off(lib, name, pid, frames=10, touchable=False, cls="Light_Anim"):
    """A light with "OFF" (out at once, shown still by the set-up) and "ON" (comes on and rests)."""
    s = lib.add_symbol(name, frames=2 * frames, labels={"OFF": 1, "ON": frames + 1}, cls=cls)
    keyed_layers(s, [(frames + 1, 2 * frames)],
                 lambda fr: (pid, dict(alpha=round(rides.smooth((fr - frames) / frames), 3))), step=1,
                 touchable=touchable)
    return s


# ---------------------------------------------------------------- houses and the elevator

HOUSE_LOOKS = [RED, YELLOW, GREEN, BLUE, VIOLET, ORANGE]


def draw_house(d, wall, roof, curtain, lit):
    d.shadow(0, 0, 72, 10)
    d.shaded(svg.rounded_rect_d(-60, -120, 120, 120, 6), wall, svg.shade_of(wall, 0.15), off=(-3, -3))
    d.path(svg.poly([(-74, -116), (0, -176), (74, -116)]), roof, OUTLINE, 4)
    d.rect(24, -170, 18, 36, svg.shade_of(wall, 0.3))
    # the big window upstairs where a passenger looks out, and two small ones
    d.path(svg.rounded_rect_d(-28, -110, 56, 44, 8), "#FFF6C8" if lit else "#BFE3F2", OUTLINE, 4)
    d.path("M-28,-66 Q-14,-98 -2,-110 L-28,-110Z", curtain, OUTLINE, 2.5)
    d.path("M28,-66 Q14,-98 2,-110 L28,-110Z", curtain, OUTLINE, 2.5)
    for x in (-44, 30):
        d.path(svg.rounded_rect_d(x, -52, 16, 18, 4), "#FFF6C8" if lit else "#BFE3F2", OUTLINE, 3)
    d.path(svg.rounded_rect_d(-12, -44, 24, 44, 8), svg.shade_of(roof, 0.1), OUTLINE, 3.5)
    d.circle(6, -22, 2.5, YELLOW)
    # a flower box under the window
    d.path(svg.rounded_rect_d(-32, -66, 64, 10, 3), svg.WOOD, OUTLINE, 3)
    for x in (-22, -8, 8, 22):
        d.circle(x, -70, 5, curtain, OUTLINE, 2)


def build_houses(lib):
    for n, (wall, roof) in ((1, ("#F4D58D", RED)), (2, ("#BFE3F2", VIOLET))):
        s = lib.add_symbol("ACT3_House_%d" % n, frames=len(HOUSE_LOOKS), cls="House_A0")
        for i, c in enumerate(HOUSE_LOOKS):
            pid = "act3_house_%d_%d" % (n, i + 1)
            picture(lib, pid, (-80, -182, 80, 12), lambda d, c=c, i=i, wall=wall, roof=roof: draw_house(d, wall, roof, c, i % 2))
            s.layer(picture=pid, frm=i + 1, to=i + 1)
        for sp in SPECIES:
            cname = "Copy_Town_House_%d_%s" % (n, INSTANCE[sp])
            c = lib.add_symbol(cname, frames=len(HOUSE_LOOKS))
            c.layer(picture=char_pic(sp, "wave"), keys=[key(1, **state(0, -84, 0, 0.42))])
            s.layer(instance=INSTANCE[sp], symbol=cname, x=0, y=0)


ELEVATOR_FRAMES = 100
LIFT_TOP, LIFT_BOTTOM = -196, -30


def lift_y(fr):
    # frames 1..50 down from the top to the street, 51..100 back up
    t = (fr - 1) / 49 if fr <= 50 else 1 - (fr - 51) / 49
    return LIFT_TOP + (LIFT_BOTTOM - LIFT_TOP) * rides.smooth(t)


def draw_tower(d):
    d.shadow(0, 0, 52, 8)
    for x in (-38, 38):
        d.path(svg.rounded_rect_d(x - 6, -250, 12, 250, 4), svg.METAL, OUTLINE, 4)
    for y in range(-230, 0, 40):
        d.stroke("M-34,%s L34,%s M-34,%s L34,%s" % (f(y), f(y + 36), f(y + 36), f(y)), svg.METAL_SHADE, 4)
    d.path(svg.rounded_rect_d(-50, -262, 100, 18, 6), RED, OUTLINE, 4)
    d.circle(0, -253, 6, YELLOW, OUTLINE, 2.5)


def draw_cabin(d, front):
    if not front:
        d.path(svg.rounded_rect_d(-32, -50, 64, 54, 8), svg.shade_of(YELLOW, 0.35), OUTLINE, 4)
        return
    d.path("M-32,-2 H32 V8 H-32Z", YELLOW, OUTLINE, 4)
    d.path(svg.rounded_rect_d(-36, -56, 72, 10, 4), ORANGE, OUTLINE, 4)
    for x in (-32, 28):
        d.path(svg.rounded_rect_d(x, -50, 4, 50, 2), YELLOW, OUTLINE, 2.5)


def build_elevator(lib):
    picture(lib, "act3_tower", (-56, -268, 56, 10), draw_tower)
    picture(lib, "act3_cabin_back", (-36, -54, 36, 8), lambda d: draw_cabin(d, False))
    picture(lib, "act3_cabin_front", (-40, -60, 40, 12), lambda d: draw_cabin(d, True))
    s = lib.add_symbol("ACT3_Elevator", frames=ELEVATOR_FRAMES, cls="MecaDropable")
    s.layer(picture="act3_tower")
    runs = [(1, ELEVATOR_FRAMES)]
    keyed_layers(s, runs, lambda fr: ("act3_cabin_back", state(0, lift_y(fr))), step=2)
    rides.ride_along(lib, s, "Copy_Town_Elevator", runs,
                     lambda c, sp: c.layer(picture=char_pic(sp, "wave"), keys=[key(1, **state(0, -26, 0, 0.5))]),
                     lambda fr: state(0, lift_y(fr)), step=2)
    keyed_layers(s, runs, lambda fr: ("act3_cabin_front", state(0, lift_y(fr))), step=2)


# ---------------------------------------------------------------- lamps and the mini halo

LAMP_COLOURS = ["#AC2D37", "#33CCFF", "#00FF00", "#F8D82F", "#FF9900", "#CC3399"]


def draw_lamp(d, colour):
    d.shadow(0, 0, 18, 5)
    d.path(svg.rounded_rect_d(-5, -130, 10, 130, 4), "#4A5561", OUTLINE, 4)
    d.path(svg.rounded_rect_d(-12, -14, 24, 14, 4), "#4A5561", OUTLINE, 3.5)
    d.path("M-18,-132 L18,-132 L12,-162 L-12,-162Z", colour, OUTLINE, 4)
    d.path("M-22,-162 Q0,-180 22,-162Z", "#4A5561", OUTLINE, 4)
    d.path("M-8,-136 L-6,-156", WHITE, OUTLINE, 0, opacity=None)
    d.stroke("M-8,-138 L-5,-156", WHITE, 3, opacity=0.7)
    # narrow: the lamp stands in front of the back street and its blocks
    pad(d, svg.rounded_rect_d(-20, -180, 40, 180, 10), "#DCE2E6")


def draw_halo(d, colour):
    g = d.radial([(0, colour, 0.85), (0.45, colour, 0.35), (1, colour, 0)])
    d.circle(0, -148, 60, g)
    d.ellipse(0, -2, 50, 12, colour, opacity=0.3)


def draw_mini_halo(d):
    # white: the lamps' match tints it solid in their colour, keeping this soft edge
    g = d.radial([(0, WHITE, 0.75), (0.6, WHITE, 0.3), (1, WHITE, 0)])
    d.ellipse(0, 0, 120, 70, g)


def build_lamps(lib):
    lamp = lib.add_symbol("ACT3_Lamp_Lamp", frames=6)
    halo = lib.add_symbol("ACT3_Lamp_Halo", frames=6)
    for i, c in enumerate(LAMP_COLOURS):
        picture(lib, "act3_lamp_%d" % (i + 1), (-34, -184, 34, 8), lambda d, c=c: draw_lamp(d, c))
        picture(lib, "act3_halo_%d" % (i + 1), (-62, -210, 62, 12), lambda d, c=c: draw_halo(d, c))
        lamp.layer(picture="act3_lamp_%d" % (i + 1), frm=i + 1, to=i + 1)
        # the halo spreads over its neighbours: touches go through it to what lies beneath
        halo.layer(picture="act3_halo_%d" % (i + 1), frm=i + 1, to=i + 1, touchable=False)
    w = lib.add_symbol("ACT3_Lamp", frames=1, cls="Lamp")
    w.layer(instance="Lamp", symbol="ACT3_Lamp_Lamp")
    w.layer(instance="Halo", symbol="ACT3_Lamp_Halo")
    picture(lib, "act3_mini_halo", (-122, -72, 122, 72), draw_mini_halo)
    on_off(lib, "ACT3_Light_Mini_Halo", "act3_mini_halo")


# ---------------------------------------------------------------- fireworks

FIRE_FRAMES = 40


def draw_firework_rocket(d, resting=False):
    if resting:
        # a mid tone, that shows neither on the day's grass nor in the night
        pad(d, svg.rounded_rect_d(-34, -66, 68, 100, 10), "#8C9A84")
    d.stroke("M0,0 V30", svg.WOOD, 4)
    d.path("M-9,-4 L-9,-40 Q0,-58 9,-40 L9,-4Z", RED, OUTLINE, 3.5)
    d.rect(-8, -28, 16, 6, YELLOW)
    d.path("M-9,-4 L-15,6 L-9,2Z M9,-4 L15,6 L9,2Z", BLUE, OUTLINE, 2.5)


def draw_firework_stand(d):
    d.shadow(0, 0, 26, 6)
    d.path("M-22,0 L-14,-30 H14 L22,0Z", svg.WOOD, OUTLINE, 4)
    d.rect(-12, -26, 24, 6, svg.WOOD_SHADE)
    # the resting rocket's own pad takes the touches over the stand


def draw_trail(d):
    g = d.linear([(0, "#FFE9A0", 0), (1, "#FFE9A0", 0.9)], 0, 1, 0, 0)
    d.rect(-3, 0, 6, 60, g, r=3)


def build_fireworks(lib):
    picture(lib, "act3_firework_rocket", (-18, -62, 18, 34), draw_firework_rocket)
    picture(lib, "act3_firework_rocket_resting", (-36, -68, 36, 36), lambda d: draw_firework_rocket(d, True))
    picture(lib, "act3_firework_stand", (-36, -104, 36, 8), draw_firework_stand)
    picture(lib, "act3_firework_trail", (-5, -2, 5, 62), draw_trail)
    s = lib.add_symbol("FireWorks_Anim", frames=FIRE_FRAMES, labels={"OFF": 1, "ON": 5, "Reborn": 22})

    def rocket(fr):
        if fr <= 4:
            return "act3_firework_rocket_resting", state(0, -30)
        if fr <= 19:
            t = rides.ease_in((fr - 5) / 14)
            return "act3_firework_rocket", state(math.sin(fr) * 2, -30 - 420 * t, 0, 1 - 0.4 * t)
        if fr <= 21:
            return None
        t = (fr - 22) / (FIRE_FRAMES - 22)
        return "act3_firework_rocket_resting", state(0, -30 + 20 * (1 - rides.ease_out(t)), 0, max(0.05, rides.ease_out(t)))
    runs = [(1, 4), (5, 21), (22, FIRE_FRAMES)]
    keyed_layers(s, runs, lambda fr: ("act3_firework_trail", state(0, -30 - 420 * rides.ease_in((fr - 5) / 14)))
                 if 7 <= fr <= 19 else None, step=1, touchable=False)
    keyed_layers(s, runs, rocket, step=1)
    w = lib.add_symbol("FireWorks", frames=1)
    w.layer(picture="act3_firework_stand")
    w.layer(instance="Fire", symbol="FireWorks_Anim")
    w.layer(instance="FX_FireWorks", symbol="FX_FireWorks", x=0, y=0)


# ---------------------------------------------------------------- rainbow and fir tree

BANDS = [svg.RED, svg.ORANGE, svg.YELLOW, "#7BC950", svg.BLUE]
RAINBOW_BANDS = [1, 2, 3, 4, 5, 4, 3, 2, 1]   # bands shown on frames 1..9


def draw_rainbow(d, n):
    for i in range(n):
        r = 96 - i * 13
        d.stroke("M%s,0 A%s,%s 0 0,1 %s,0" % (f(-r), f(r), f(r), f(r)), OUTLINE, 15)
    for i in range(n):
        r = 96 - i * 13
        d.stroke("M%s,0 A%s,%s 0 0,1 %s,0" % (f(-r), f(r), f(r), f(r)), BANDS[i], 11)
    for x in (-78, 78):
        svg.cloud(d, x, -6, 30, 16)
    pad(d, "M-110,8 A110,110 0 0,1 110,8Z", WHITE)


def draw_rainbow_light(d, n):
    for i in range(n):
        r = 96 - i * 13
        d.stroke("M%s,0 A%s,%s 0 0,1 %s,0" % (f(-r), f(r), f(r), f(r)), BANDS[i], 24, opacity=0.35)


SAPIN_LIT = [0, 1, 2, 3, 4, 5, 6, 8, 6, 5, 4, 3, 2, 1, 0]   # baubles lit on frames 1..15 (8: all and the star)
BAUBLES = [(-30, -30), (26, -40), (-14, -64), (18, -86), (-22, -100), (8, -124), (-6, -148)]


def draw_sapin(d, lit):
    d.shadow(0, 0, 50, 8)
    d.rect(-10, -24, 20, 26, svg.WOOD_SHADE)
    for (w, y0, y1) in ((60, -20, -90), (48, -70, -130), (34, -112, -170)):
        d.path(svg.poly([(-w, y0), (0, y1), (w, y0)]), svg.GRASS_SHADE, OUTLINE, 4)
        d.path(svg.poly([(-w + 10, y0 - 4), (0, y1 + 10), (-6, y0 - 4)]), svg.GRASS, opacity=0.8)
    for i, (x, y) in enumerate(BAUBLES):
        on = i < lit
        d.circle(x, y, 7, [RED, YELLOW, BLUE, PINK, ORANGE, WHITE, VIOLET][i] if on else svg.shade_of(svg.GRASS_SHADE, 0.3),
                 OUTLINE, 2.5)
    star = svg.poly(svg.star_points(0, -176, 16, 7))
    d.path(star, YELLOW if lit >= 8 else "#C9B46A", OUTLINE, 3)


def draw_sapin_light(d, lit):
    for i, (x, y) in enumerate(BAUBLES[:min(lit, 7)]):
        d.circle(x, y, 11, "#FFE27A", opacity=0.45)
        d.circle(x, y, 4, "#FFF8D6")
    if lit >= 8:
        d.circle(0, -176, 30, "#FFF1A8", opacity=0.5)


def stepped_pair(lib, wrapper, seq, seq_symbol, light_symbol, counts, draw, draw_light, box):
    a = lib.add_symbol(seq_symbol, frames=len(counts))
    b = lib.add_symbol(light_symbol, frames=len(counts), cls="Stepped_Anim")
    for i, n in enumerate(counts):
        pa, pb = "%s_%d" % (seq_symbol.lower(), i + 1), "%s_%d" % (light_symbol.lower(), i + 1)
        picture(lib, pa, box, lambda d, n=n: draw(d, n))
        picture(lib, pb, box, lambda d, n=n: draw_light(d, n))
        a.layer(picture=pa, frm=i + 1, to=i + 1)
        b.layer(picture=pb, frm=i + 1, to=i + 1, touchable=False)
    w = lib.add_symbol(wrapper, frames=1)
    w.layer(instance=seq, symbol=seq_symbol)
    w.layer(instance="Light", symbol=light_symbol)


def build_sequences(lib):
    stepped_pair(lib, "Rainbow", "Rainbow", "Rainbow_Anim", "Rainbow_Light", RAINBOW_BANDS, draw_rainbow,
                 draw_rainbow_light, (-116, -112, 116, 26))
    stepped_pair(lib, "Sapin", "Arbre", "Sapin_Anim", "Sapin_Light", SAPIN_LIT, draw_sapin, draw_sapin_light,
                 (-70, -206, 70, 12))


# ---------------------------------------------------------------- signs and the star

def draw_town_sign(d):
    d.shadow(0, 0, 26, 6)
    d.path(svg.rounded_rect_d(-5, -120, 10, 120, 4), "#4A5561", OUTLINE, 4)
    d.path(svg.rounded_rect_d(-40, -150, 80, 56, 12), BLUE, OUTLINE, 4)
    d.path(svg.rounded_rect_d(-32, -142, 64, 40, 8), "#D6F1FF", OUTLINE, 2.5)
    # a little house and a heart: the town's own sign
    d.path(svg.poly([(-22, -110), (-22, -124), (-12, -134), (-2, -124), (-2, -110)]), RED, OUTLINE, 2.5)
    d.path(svg.poly(svg.star_points(16, -122, 11, 5)), YELLOW, OUTLINE, 2.5)


def draw_sign_light(d):
    g = d.radial([(0, WINDOW_LIT, 0.7), (1, WINDOW_LIT, 0)])
    d.ellipse(0, -122, 62, 46, g)
    d.circle(0, -156, 6, "#FFF6C0", OUTLINE, 2)


def wobble_clip(lib, name, pid, touchable=True):
    s = lib.add_symbol(name, frames=16, labels={"Touch": 2}, cls="TouchAnim")

    def wobble(fr):
        if fr == 1:
            return pid, state()
        t = (fr - 2) / 14
        w = math.sin(t * math.pi * 3.5) * (1 - t)
        return pid, state(0, 0, 8 * w, 1 - 0.04 * w, 1 + 0.05 * w)
    keyed_layers(s, [(1, 1), (2, 16)], wobble, step=1, touchable=touchable)


def draw_star(d):
    pad(d, "M-38,0 a38,38 0 1,0 76,0 a38,38 0 1,0 -76,0Z", "#FFF6C0")
    d.path(svg.poly(svg.star_points(0, 0, 34, 16)), YELLOW, OUTLINE, 4)
    d.path(svg.poly(svg.star_points(-4, -4, 16, 8)), "#FFF1A8")
    d.circle(-8, 4, 3, OUTLINE)
    d.circle(8, 4, 3, OUTLINE)
    d.stroke("M-5,12 Q0,16 5,12", OUTLINE, 2.5)


def draw_star_light(d):
    g = d.radial([(0, "#FFF6C0", 0.8), (1, "#FFF6C0", 0)])
    d.circle(0, 0, 60, g)


def build_signs_and_star(lib):
    picture(lib, "act3_sign", (-46, -156, 46, 8), draw_town_sign)
    picture(lib, "act3_sign_light", (-64, -170, 64, -74), draw_sign_light)
    wobble_clip(lib, "ACT3_Panneau", "act3_sign")
    wobble_clip(lib, "ACT3_Panneau_Light", "act3_sign_light", touchable=False)
    w = lib.add_symbol("Panneau_B", frames=1)
    w.layer(instance="Panneau", symbol="ACT3_Panneau")
    w.layer(instance="Light", symbol="ACT3_Panneau_Light")
    picture(lib, "act3_star", (-38, -38, 38, 38), draw_star)
    picture(lib, "act3_star_light", (-62, -62, 62, 62), draw_star_light)
    frames = 30
    star = lib.add_symbol("Etoile45_Anim", frames=frames, labels={"ON": 2})

    def spin(fr):
        if fr == 1:
            return "act3_star", state()
        t = (fr - 2) / (frames - 2)
        return "act3_star", state(0, -18 * math.sin(math.pi * t), 360 * rides.smooth(t), 1 + 0.3 * math.sin(math.pi * t))
    keyed_layers(star, [(1, 1), (2, frames)], spin, step=1)
    col = lib.add_symbol("ACT3_Star_Colision", frames=1)
    star.layer(instance="colision", symbol=col.name, x=0, y=0)
    star.layer(instance="FX_Sparkles", symbol="Etoile_45_FX_Sparkles", x=0, y=0)
    light = lib.add_symbol("Etoile45_Light", frames=frames, labels={"ON": 2}, cls="Etoile45_Anim")
    keyed_layers(light, [(2, frames)], lambda fr: ("act3_star_light", dict(alpha=round(math.sin(math.pi * (fr - 2) / (frames - 2)), 3))),
                 step=1, touchable=False)
    w = lib.add_symbol("Etoile45", frames=1)
    w.layer(instance="Light", symbol="Etoile45_Light")
    w.layer(instance="Etoile", symbol="Etoile45_Anim")


# ---------------------------------------------------------------- dance floor, bumpers, bricks

TILE = 66
DANCE = {"Blanc": "#F4F7FB", "Bleu": svg.BLUE, "Jaune": svg.YELLOW, "Rouge": svg.RED}
# which tile has which colour, row by row
DANCE_LAYOUT = ["Rouge", "Jaune", "Bleu", "Blanc", "Rouge", "Jaune", "Bleu", "Blanc", "Rouge"]


def draw_tile(d, colour, on):
    fill = svg.light_of(colour, 0.15) if on else svg.mix(colour, "#DCE2E6", 0.55)
    d.path(svg.rounded_rect_d(-TILE / 2 + 1, -TILE / 2 + 1, TILE - 2, TILE - 2, 6), fill, OUTLINE, 4)
    if on:
        d.path(svg.poly(svg.star_points(0, 0, 16, 7)), WHITE, opacity=0.8)
    else:
        d.circle(-14, -14, 5, svg.light_of(colour, 0.2), opacity=0.7)


def draw_tile_glow(d, colour):
    g = d.radial([(0, colour, 0.9), (1, colour, 0)])
    d.circle(0, 0, TILE * 0.75, g)


def build_dance_floor(lib):
    for name, colour in DANCE.items():
        for look in ("on", "off"):
            picture(lib, "act3_tile_%s_%s" % (name.lower(), look), (-TILE / 2, -TILE / 2, TILE / 2, TILE / 2),
                    lambda d, c=colour, on=look == "on": draw_tile(d, c, on))
        picture(lib, "act3_tile_%s_glow" % name.lower(), (-TILE * 0.8, -TILE * 0.8, TILE * 0.8, TILE * 0.8),
                lambda d, c=colour: draw_tile_glow(d, c))
        dalle = lib.add_symbol("Dancefloor_%s_Dalle" % name, frames=10, labels={"OFF": 1, "ON": 6}, cls="Dancefloor_Anim")
        dalle.layer(picture="act3_tile_%s_off" % name.lower(), frm=1, to=5)
        dalle.layer(picture="act3_tile_%s_on" % name.lower(), frm=6, to=10,
                    keys=[key(6, scaleX=0.9, scaleY=0.9, tween="easeOut"), key(10, scaleX=1, scaleY=1)])
        on_off(lib, "Dancefloor_%s_Light" % name, "act3_tile_%s_glow" % name.lower(), frames=5, cls="Dancefloor_Anim")
        w = lib.add_symbol("Dancefloor_" + name, frames=1)
        w.layer(instance="Dalle", symbol="Dancefloor_%s_Dalle" % name)
        w.layer(instance="Light", symbol="Dancefloor_%s_Light" % name)


BUMPERS = {"Red": svg.RED, "Blue": svg.BLUE, "Green": "#7BC950"}


def draw_bumper(d, colour, up):
    d.shadow(0, 0, 30, 7)
    h = 44 if up else 10
    d.path(svg.rounded_rect_d(-26, -h - 6, 52, h + 6, 10), svg.METAL_SHADE, OUTLINE, 4)
    d.ellipse(0, -h - 6, 30, 12, colour, OUTLINE, 4)
    d.ellipse(-8, -h - 9, 10, 4, WHITE, opacity=0.6)
    pad(d, svg.rounded_rect_d(-32, -70, 64, 74, 10), "#DCE2E6")


def build_bumpers(lib):
    w = lib.add_symbol("Bumbers", frames=1)
    for i, (name, colour) in enumerate(BUMPERS.items()):
        for look, up in (("up", True), ("down", False)):
            picture(lib, "act3_bumper_%s_%s" % (name.lower(), look), (-36, -74, 36, 10),
                    lambda d, c=colour, up=up: draw_bumper(d, c, up))
        # each run starts in its new look and settles with a little bounce; its first frame, where
        # the bumper rests, is at full size
        s = lib.add_symbol("ACT3_Bumber_" + name, frames=10, labels={"ON": 1, "OFF": 6}, cls="Bumber_Anim")
        s.layer(picture="act3_bumper_%s_up" % name.lower(), frm=1, to=5,
                keys=[key(1, scaleY=1), key(2, scaleY=1.15, tween="easeOut"), key(3, scaleY=0.95, tween="easeOut"),
                      key(5, scaleY=1)])
        s.layer(picture="act3_bumper_%s_down" % name.lower(), frm=6, to=10,
                keys=[key(6, scaleY=1), key(7, scaleY=0.7, tween="easeOut"), key(8, scaleY=1.1, tween="easeOut"),
                      key(10, scaleY=1)])
        w.layer(instance=name, symbol=s.name, x=(i - 1) * 64, y=0)


BRICKS = [("Big", 84, 52, svg.RED), ("Small", 66, 44, svg.ORANGE), ("Tiny", 64, 36, svg.YELLOW)]


def draw_brick(d, w, h, colour, broken):
    d.shadow(0, 0, w / 2 + 4, 6)
    if broken:
        for k, (dx, rot) in enumerate(((-w / 4, -12), (w / 4, 10))):
            with d.group(transform="translate(%s,0) rotate(%s)" % (f(dx), f(rot))):
                d.path(svg.rounded_rect_d(-w / 4, -h / 2, w / 2 - 2, h / 2, 5), colour, OUTLINE, 4)
        return
    pad(d, svg.rounded_rect_d(-34, -66, 68, 68, 10), "#CFE3B8")
    d.shaded(svg.rounded_rect_d(-w / 2, -h, w, h, 7), colour, svg.shade_of(colour), off=(-2, -3))
    for x in (-w / 4, w / 4):
        d.circle(x, -h - 2, 7, svg.light_of(colour, 0.2), OUTLINE, 3)


def build_bricks(lib):
    for name, w, h, colour in BRICKS:
        for look, broken in (("whole", False), ("broken", True)):
            picture(lib, "act3_brick_%s_%s" % (name.lower(), look), (-w / 2 - 14, min(-h - 14, -70), w / 2 + 14, 10),
                    lambda d, w=w, h=h, c=colour, b=broken: draw_brick(d, w, h, c, b))
        body = lib.add_symbol("ACT3_Brick_%s_Block" % name, frames=1)
        body.layer(picture="act3_brick_%s_whole" % name.lower())
        s = lib.add_symbol("Brick_%s_Anim" % name, frames=9, labels={"OFF": 5})
        # 1..4 the brick drops in and stands; "OFF" it squashes, breaks and stays broken
        s.layer(instance="Block", symbol=body.name,
                keys=[key(1, y=-40, alpha=0, tween="easeIn"), key(4, y=0, alpha=1), key(5, scaleX=1.12, scaleY=0.8),
                      key(6, scaleX=1, scaleY=1), key(7, visible=False)])
        s.layer(picture="act3_brick_%s_broken" % name.lower(), frm=7, to=9, touchable=False)


# ---------------------------------------------------------------- the side gates of the middle crossing

def build_side_gate(lib):
    # the road runs across the picture: the barrier comes down across it from its raised rest
    rides.gate_symbol(lib, "ACT3_Crossing_Side", lambda fr: 90 - rides.gate_angle(fr) / rides.GATE_UP * 170)


# ---------------------------------------------------------------- the town laid out

BACK = 372     # feet of the things along the back street
KERB = 444     # feet of the street lamps, between the street and the rails
LAYOUT_BACK = [  # instance, symbol, x, scale
    ("House_1", "ACT3_House_1", 80, 0.85), ("House_2", "ACT3_House_2", 225, 0.8),
    ("Panneau_1", "Panneau_B", 456, 0.85), ("Elevator", "ACT3_Elevator", 598, 0.85),
    ("Sapin", "Sapin", 690, 0.85), ("Panneau_2", "Panneau_B", 772, 0.85), ("Bumbers", "Bumbers", 905, 1.0),
]
# the fireworks stand inside the loop, so that their bursts, 450 above them, light the sky
FIREWORKS = [("FireWork_1", 578), ("FireWork_2", 662), ("FireWork_3", 746)]
FIREWORK_Y = 552
# the second lamp stands clear of the corner where Car_D waits at the start, and of the first sign
LAMPS = [("Lamp1", 300), ("Lamp2", 394), ("Lamp3", 630)]
ROCKET_BLD = (370, BACK)
ROCKET_AT = (370, BACK - 120 * 0.9 - 72)
# the switch stands on the pavement beside the branch point, between the two houses
SWITCH = (152, KERB - 2)
DANCE_CENTRE = (361, 569)
# the bricks stand on the pavement in front of the houses, clear of their doors' steps
BRICKS_AT = [("Brick_Big", 68), ("Brick_Small", 236), ("Brick_Tiny", 348)]
BLOCKS = [  # block, x, y, scale
    ("Block_House_1", 80, BACK + 4, 0.8), ("Block_House_2", 225, BACK + 4, 0.8),
    ("Block_Panneau_1", 456, BACK + 4, 0.6), ("Block_Elevator", 600, BACK + 4, 0.7),
    ("Block_Sapin", 690, BACK + 4, 0.8), ("Block_Panneau_2", 772, BACK + 4, 0.6),
    ("Block_FireWork_1", 578, FIREWORK_Y + 4, 0.6), ("Block_FireWork_2", 662, FIREWORK_Y + 4, 0.6),
    ("Block_FireWork_3", 746, FIREWORK_Y + 4, 0.6), ("Block_Rainbow", 215, 200, 0.7),
]
# the characters stand inside the loop, at the town's smaller scale, clear of the rails, the roads
# and the locomotive: three by the short circuit where the switch stood, one under the lower road
# beside the locomotive, one inside the lower road's loop; each as large as its room allows, and
# large enough to be a finger's target (the thin cat and the pig need the most)
CHARACTER_SPOTS = [(900, 690, 0.75), (162, 588, 0.78), (216, 636, 0.78), (216, 530, 0.78), (576, 666, 0.74)]
GATES = [  # gate, symbol, x, y, scale
    ("CrossingTop", "ACT1_Crossing", CROSS_TOP_X - ROAD_W / 2 - 6, TOP_Y - GATE_BEFORE, 0.75),
    ("CrossingBottom", "ACT1_Crossing", CROSS_BOTTOM_X - ROAD_W / 2 - 6, BOT_Y - GATE_BEFORE, 0.75),
    ("CrossingMid1", "ACT3_Crossing_Side", SIDE_X - GATE_BEFORE, LANE_D - 26, 0.8),
    ("CrossingMid2", "ACT3_Crossing_Side", SIDE_X + GATE_BEFORE, LANE_D - 26, 1.05),
]
POSTS = [("Top", CROSS_TOP_X + ROAD_W / 2 + 16, TOP_Y - 10), ("Bottom", CROSS_BOTTOM_X + ROAD_W / 2 + 16, BOT_Y - 10),
         ("Mid1", SIDE_X - 46, LANE_D - 30), ("Mid2", SIDE_X + 52, LANE_D - 30)]


def at(x, y, sc=1.0):
    return dict(x=x, y=y, scaleX=sc, scaleY=sc)


def build(lib):
    found = problems()
    if found:
        raise ValueError("the town breaks its frame facts:\n  " + "\n  ".join(found))
    build_sky(lib)
    build_train(lib)
    build_cars(lib)
    build_crossing_posts(lib)
    build_side_gate(lib)
    build_switch(lib)
    build_rocket(lib)
    build_houses(lib)
    build_elevator(lib)
    build_lamps(lib)
    build_fireworks(lib)
    build_sequences(lib)
    build_signs_and_star(lib)
    build_dance_floor(lib)
    build_bumpers(lib)
    build_bricks(lib)
    # only the rails' own box, not a whole transparent stage to blend every frame
    picture(lib, "act3_track", (10, TOP_Y - 40, SIDE_X + 40, BOT_Y + 40), draw_track)
    circuit = lib.add_symbol("ACT3_Circuit", frames=1)
    circuit.layer(picture="act3_track", touchable=False)

    s = lib.symbols["ACT3"]
    s.character_spots = CHARACTER_SPOTS
    s.layer(instance="Sky", symbol="ACT3_Sky", touchable=False)
    s.layer(instance="Fond", symbol="ACT3_Fond", touchable=False)
    s.layer(instance="Lune", symbol="Lune_Anim", x=770, y=92)
    s.layer(instance="Etoile45", symbol="Etoile45", x=572, y=84, scaleX=1.05, scaleY=1.05)
    s.layer(instance="Rainbow", symbol="Rainbow", **at(215, 196, 0.9))
    # the back street, behind the rails
    s.layer(instance="Rocket_Bld", symbol="ACT3_Rocket_Bld", **at(*ROCKET_BLD, 0.9))
    s.layer(instance="Rocket_Bld_Light", symbol="ACT3_Rocket_Bld_Light", **at(*ROCKET_BLD, 0.9))
    for inst, sym, x, sc in LAYOUT_BACK:
        s.layer(instance=inst, symbol=sym, **at(x, BACK, sc))
    s.layer(instance="Car_D", symbol="ACT3_Car_D")
    s.layer(instance="Car_C", symbol="ACT3_Car_C")
    s.layer(instance="Circuit", symbol="ACT3_Circuit")
    for inst, sym, x, y, sc in GATES:
        s.layer(instance=inst, symbol=sym, **at(x, y, sc))
    for name, x, y in POSTS:
        s.layer(instance="Crossing_Poto_" + name, symbol="ACT3_Poto", **at(x, y, 0.7))
        s.layer(instance="Crossing_Poto_%s_Light" % name, symbol="ACT3_Poto_Light", **at(x, y, 0.7))
    # inside the loop: the switch, the dance floor with its light, the bumpers and the bricks
    s.layer(instance="Aiguillage", symbol="ACT3_Aiguillage", **at(*SWITCH))
    for i, colour in enumerate(DANCE_LAYOUT):
        x = DANCE_CENTRE[0] + (i % 3 - 1) * TILE
        y = DANCE_CENTRE[1] + (i // 3 - 1) * TILE
        s.layer(instance="Dancefloor%d" % (i + 1), symbol="Dancefloor_" + colour, x=x, y=y)
    s.layer(instance="Light_Mini_Halo", symbol="ACT3_Light_Mini_Halo", x=DANCE_CENTRE[0], y=DANCE_CENTRE[1])
    for inst, x in FIREWORKS:
        s.layer(instance=inst, symbol="FireWorks", x=x, y=FIREWORK_Y)
    for inst, x in BRICKS_AT:
        s.layer(instance=inst, symbol=inst + "_Anim", x=x, y=KERB - 6)
    # the train and the lights that travel with the vehicles
    s.layer(instance="Wagon2", symbol="ACT3_Wagon")
    s.layer(instance="Wagon1", symbol="ACT3_Wagon")
    s.layer(instance="Locomotive", symbol="ACT3_Loco")
    for inst, sym in (("Wagon2_Light", "ACT3_Wagon_Light"), ("Wagon1_Light", "ACT3_Wagon_Light"),
                      ("Locomotive_Light", "ACT3_Locomotive_Light"), ("Car_C_Light", "ACT3_Car_C_Light"),
                      ("Car_D_Light", "ACT3_Car_D_Light")):
        s.layer(instance=inst, symbol=sym, touchable=False)
    # the rocket on its building: its base, the rocket, its light
    s.layer(instance="Rocket_Base", symbol="ACT3_Rocket_Base", x=ROCKET_AT[0], y=ROCKET_AT[1])
    s.layer(instance="Rocket", symbol="ACT3_Rocket", x=ROCKET_AT[0], y=ROCKET_AT[1])
    s.layer(instance="Rocket_Light", symbol="ACT3_Rocket_Light", x=ROCKET_AT[0], y=ROCKET_AT[1])
    for name, x, y, sc in BLOCKS:
        s.layer(instance=name, symbol=name, **at(x, y, sc))
    # the street lamps stand on the kerb, in front of the back street's blocks
    for inst, x in LAMPS:
        s.layer(instance=inst, symbol="ACT3_Lamp", **at(x, KERB, 0.8))

