"""The park's rides, vehicles and props: their pictures, their timelines with the frame layouts
the toy's code steps through, and the five character copies of every ride, drawn frame for
frame with it.

Conventions: every ride is drawn at 1x around its origin, the middle of its foot on the
ground. A copy is placed in its ride at (0, 0) and draws its character where the ride carries
it at each frame, so a copy held on its ride's frame always sits in the right place (the
seesaw's second half even needs it: the code pins those copies to the half's origin). The
copies of vehicles are placed by the vehicle's own keys instead, since they travel with it.
"""
import math

import characters
import contract
import svg
from svg import OUTLINE, WHITE, f
from lib import key

SPECIES = characters.ORDER
INSTANCE = {sp: characters.SPECIES[sp]["instance"] for sp in SPECIES}
# how far the body centre sits above a seat it rests on, at scale 1
SEAT_UP = 27
WOOD, WOOD_SHADE, WOOD_GRAIN, WOOD_LIGHT = svg.WOOD, svg.WOOD_SHADE, svg.WOOD_GRAIN, svg.WOOD_LIGHT
METAL, METAL_SHADE = svg.METAL, svg.METAL_SHADE
RED, YELLOW, ORANGE, GREEN, BLUE, VIOLET, PINK = svg.RED, svg.YELLOW, svg.ORANGE, svg.GREEN, svg.BLUE, svg.VIOLET, svg.PINK
# the colours of the bridge puzzle: they are also the smoke colours the code uses
BRIDGE_COLOURS = ["#AC2D37", "#35A1C5", "#F8D82F", "#A22467", "#F78D25", "#769422"]


# ---------------------------------------------------------------- helpers

def picture(lib, pid, box, draw):
    """A picture drawn in coordinates around its origin; box is (left, top, right, bottom)."""
    l, t, r, b = box
    d = svg.Doc(r - l, b - t, pid)
    with d.group(transform="translate(%s,%s)" % (f(-l), f(-t))):
        draw(d)
    return lib.add_picture(pid, d, origin=(-l, -t))


def smooth(t):
    t = min(1.0, max(0.0, t))
    return t * t * (3 - 2 * t)


def ease_out(t):
    t = min(1.0, max(0.0, t))
    return 1 - (1 - t) * (1 - t)


def ease_in(t):
    t = min(1.0, max(0.0, t))
    return t * t


def lerp(a, b, t):
    return a + (b - a) * t


def state(x=0, y=0, rot=0, sx=1, sy=None, alpha=None):
    st = dict(x=x, y=y, rotation=rot, scaleX=sx, scaleY=sx if sy is None else sy)
    if alpha is not None:
        st["alpha"] = alpha
    return st


def keyed_layers(s, runs, fn, step=2, instance=None, touchable=True, kind="picture"):
    """Layers of s drawn by fn(frame) -> (picture or symbol, state) or None (nothing shown).

    runs are (first, last) frame ranges: motion is tweened linearly inside a run and jumps at
    its ends, where a timeline jumps too. Frames that show the same thing one after another
    make one layer, keyed every `step` frames."""
    items = []
    for a, b in runs:
        for fr in range(a, b + 1):
            r = fn(fr)
            items.append((fr, a, b, r))
    groups = []
    for fr, a, b, r in items:
        if r is None:
            continue
        ref, st = r
        g = groups[-1] if groups else None
        if g and g["ref"] == ref and g["items"][-1][0] == fr - 1:
            g["items"].append((fr, a, b, st))
        else:
            groups.append({"ref": ref, "items": [(fr, a, b, st)]})
    out = []
    for g in groups:
        its = g["items"]
        keys = []
        for i, (fr, a, b, st) in enumerate(its):
            last = i == len(its) - 1
            run_end = fr == b
            if i == 0 or last or run_end or fr == a or (fr - a) % step == 0:
                keys.append(key(fr, tween=None if (last or run_end) else "linear", **st))
        # a key right after a run's end starts the next run from where it is drawn
        args = dict(instance=instance, frm=its[0][0], to=its[-1][0], keys=keys, touchable=touchable)
        args[kind] = g["ref"]
        out.append(s.layer(**args))
    return out


def char_pic(sp, pose):
    return "%s_%s" % (sp, pose)


def copy_symbols(lib, ride, frames, runs, fn, step=2):
    """The five copies of a ride: Copy_<ride>_<Character>, each drawn by fn(sp, frame) ->
    (pose, state). Returns {instance: symbol}."""
    out = {}
    for sp in SPECIES:
        name = "Copy_%s_%s" % (ride, INSTANCE[sp])
        s = lib.add_symbol(name, frames=frames)

        def draw(fr, sp=sp):
            r = fn(sp, fr)
            if r is None:
                return None
            pose, st = r
            return char_pic(sp, pose), st
        keyed_layers(s, runs, draw, step=step, touchable=True)
        out[INSTANCE[sp]] = name
    return out


def place_copies(s, copies, keys_fn=None):
    """The copies as children named after their character, all at the ride's origin (or moved
    by keys_fn() -> keys, for vehicles)."""
    for sp in SPECIES:
        inst = INSTANCE[sp]
        if keys_fn:
            s.layer(instance=inst, symbol=copies[inst], keys=keys_fn())
        else:
            s.layer(instance=inst, symbol=copies[inst], x=0, y=0)


def ride_along(lib, ride, prefix, runs, fill, place, step):
    """The five passengers of a moving ride: for each character a symbol <prefix>_<Character> as
    long as the ride, drawn by fill(symbol, sp), and laid on the ride as a child named after the
    character, moved with it by place(fr) -> state keyed every step frames."""
    for sp in SPECIES:
        name = "%s_%s" % (prefix, INSTANCE[sp])
        fill(lib.add_symbol(name, frames=ride.frames), sp)
        keyed_layers(ride, runs, lambda fr, name=name: (name, place(fr)), step=step, instance=INSTANCE[sp],
                     kind="symbol")


def seated(x, y, rot=0.0, scale=1.0, up=SEAT_UP):
    """State of a seated character whose seat is at (x, y), tilted by rot degrees."""
    a = math.radians(rot)
    return state(x + math.sin(a) * up * scale, y - math.cos(a) * up * scale, rot, scale)


def rotate_about(px, py, ox, oy, deg):
    a = math.radians(deg)
    return (px + ox * math.cos(a) - oy * math.sin(a), py + ox * math.sin(a) + oy * math.cos(a))


def plank(d, x0, y0, x1, y1, w, fill=WOOD, shade=WOOD_SHADE):
    """A thick wooden beam from one point to another, outlined, lit from the top."""
    d.limb([(x0, y0), (x1, y1)], w, fill, smooth=False)
    ang = math.atan2(y1 - y0, x1 - x0)
    nx, ny = math.sin(ang) * w * 0.28, -math.cos(ang) * w * 0.28
    d.stroke("M%s,%sL%s,%s" % (f(x0 + nx), f(y0 + ny), f(x1 + nx), f(y1 + ny)), svg.light_of(fill, 0.3), w * 0.25)


def hit_pad(d, path):
    """A barely visible patch that still takes touches and drops, where a ride is all thin
    rails and ropes (touches need a little opacity: 16/255 or more)."""
    d.path(path, svg.GRASS_SHADE, opacity=0.068)


def bolt(d, x, y, r=5, fill=METAL):
    d.circle(x, y, r, fill, OUTLINE, 2.5)
    d.circle(x - r * 0.3, y - r * 0.3, r * 0.35, WHITE, opacity=0.7)


# ---------------------------------------------------------------- the swing

SWING_PIVOT = (0, -172)
SWING_ROPE = 118


def swing_angle(fr):
    """Degrees from hanging straight down: resting, one full swing while occupied, and a
    swing that dies away after a touch; sine swings ease in and out at their ends."""
    if fr <= 5:
        return 3 * math.cos((fr - 1) / 4 * math.pi) * (1 - (fr - 1) / 4)
    if fr <= 47:
        return 30 * math.sin(2 * math.pi * (fr - 6) / 42)
    t = (fr - 48) / 47
    return 28 * (1 - t) ** 1.6 * math.sin(2 * math.pi * (fr - 48) / 23.5)


def draw_swing_frame(d):
    d.shadow(0, 2, 104, 10)
    hit_pad(d, svg.rounded_rect_d(-62, -150, 124, 136, 30))
    # the far legs, darker, then the near ones: an A seen from the side
    for (dx, col, w) in ((12, WOOD_SHADE, 11), (0, WOOD, 13)):
        plank(d, -86 + dx, 0, SWING_PIVOT[0] + dx * 0.3, SWING_PIVOT[1] - 4, w, col, svg.shade_of(col))
        plank(d, 86 + dx, 0, SWING_PIVOT[0] + dx * 0.3, SWING_PIVOT[1] - 4, w, col, svg.shade_of(col))
    d.circle(SWING_PIVOT[0], SWING_PIVOT[1] - 2, 12, RED, OUTLINE, 4)
    d.circle(SWING_PIVOT[0] - 3, SWING_PIVOT[1] - 5, 4, svg.light_of(RED, 0.5))
    for x in (-86, 86):
        d.ellipse(x, 0, 12, 5, svg.GRASS_SHADE)


def draw_swing_seat(d):
    # a red seat; origin at the pivot
    seat = svg.rounded_rect_d(-30, SWING_ROPE - 4, 60, 13, 6)
    d.shaded(seat, RED, svg.shade_of(RED), off=(-2, -3))


def draw_swing_ropes(d):
    # ropes from the pivot to the seat, drawn over a rider so that it sits between them
    for dx in (-3, 3):
        d.stroke("M%s,0 L%s,%s" % (f(dx), f(dx * 6), f(SWING_ROPE)), OUTLINE, 6)
        d.stroke("M%s,0 L%s,%s" % (f(dx), f(dx * 6), f(SWING_ROPE)), "#E8D9B0", 3)
    bolt(d, SWING_PIVOT[0], 0, 6)


def build_swing(lib):
    picture(lib, "act1_swing_frame", (-116, -192, 116, 14), draw_swing_frame)
    picture(lib, "act1_swing_seat", (-40, SWING_ROPE - 14, 40, SWING_ROPE + 16), draw_swing_seat)
    picture(lib, "act1_swing_ropes", (-30, -14, 30, SWING_ROPE + 8), draw_swing_ropes)
    s = lib.add_symbol("Balancoire_A", frames=contract.frames("Balancoire_A"), labels=contract.labels("Balancoire_A"))
    runs = [(1, 5), (6, 47), (48, 95)]
    s.layer(picture="act1_swing_frame")
    keyed_layers(s, runs, lambda fr: ("act1_swing_seat", state(SWING_PIVOT[0], SWING_PIVOT[1], -swing_angle(fr))))

    def copy(sp, fr):
        a = -swing_angle(fr)
        sx, sy = rotate_about(SWING_PIVOT[0], SWING_PIVOT[1], 0, SWING_ROPE - 2, a)
        return "seated", seated(sx, sy, a, 0.9)
    place_copies(s, copy_symbols(lib, "Balancoire", 95, runs, copy))
    keyed_layers(s, runs, lambda fr: ("act1_swing_ropes", state(SWING_PIVOT[0], SWING_PIVOT[1], -swing_angle(fr))))


# ---------------------------------------------------------------- the spring horse

HORSE_BASE = (0, -10)


def horse_motion(fr):
    """(rotation, squash) of the horse on its spring."""
    if fr <= 5:
        return 0.0, 1.0
    if fr <= 47:
        u = 2 * math.pi * (fr - 6) / 41
        return 14 * math.sin(u), 1 - 0.04 * abs(math.sin(u))
    t = (fr - 48) / 47
    u = 2 * math.pi * (fr - 48) / 23.5
    return 13 * (1 - t) ** 1.5 * math.sin(u), 1 - 0.04 * (1 - t) * abs(math.sin(u))


def draw_horse_base(d):
    d.shadow(0, 0, 50, 8)
    d.path(svg.rounded_rect_d(-40, -12, 80, 14, 7), METAL_SHADE, OUTLINE, 4)
    d.path(svg.rounded_rect_d(-36, -11, 72, 6, 3), METAL)


def draw_horse(d):
    # origin at the foot of the spring; the coil, then the horse on top
    for i in range(5):
        y = -4 - i * 9
        d.ellipse(0, y, 16, 5, "none", OUTLINE, 7)
        d.ellipse(0, y, 16, 5, "none", svg.YELLOW, 3.5)
    body = svg.smooth_closed([(-40, -62), (-10, -70), (26, -68), (42, -58), (38, -44), (10, -40), (-30, -42), (-46, -50)])
    # legs tucked, like a rocking toy
    for x in (-30, 24):
        d.limb([(x, -48), (x + 4, -36)], 11, "#FFFFFF")
    d.shaded(body, "#FFFFFF", "#D8DDE2", off=(-3, -4))
    # neck and head
    head = svg.smooth_closed([(24, -66), (30, -92), (46, -108), (66, -104), (70, -94), (52, -86), (42, -66)])
    d.shaded(head, "#FFFFFF", "#D8DDE2", off=(-2, -3))
    d.ellipse(58, -100, 3.5, 4.5, OUTLINE)
    d.circle(57, -102, 1.4, WHITE)
    d.ellipse(66, -96, 2, 2, OUTLINE)
    d.path(svg.poly([(40, -108), (44, -122), (50, -108)]), "#FFFFFF", OUTLINE, 3.5)
    # mane and tail in orange, a red saddle and yellow handles
    d.path(svg.smooth_closed([(24, -70), (28, -96), (42, -112), (38, -96), (34, -74)]), ORANGE, OUTLINE, 3)
    d.path(svg.smooth_closed([(-42, -58), (-62, -66), (-66, -50), (-52, -44)]), ORANGE, OUTLINE, 3)
    d.path(svg.smooth_closed([(-18, -68), (12, -68), (10, -58), (-16, -58)]), RED, OUTLINE, 3)
    d.limb([(34, -84), (26, -84)], 6, YELLOW)
    for x in (-24, 18):
        d.circle(x + 4, -50, 4.5, BLUE, OUTLINE, 2.5)


def build_horse(lib):
    picture(lib, "act1_horse_base", (-52, -16, 52, 10), draw_horse_base)
    picture(lib, "act1_horse", (-72, -128, 76, 4), draw_horse)
    s = lib.add_symbol("Cheval_A", frames=contract.frames("Cheval_A"), labels=contract.labels("Cheval_A"))
    runs = [(1, 5), (6, 47), (48, 95)]
    s.layer(picture="act1_horse_base")

    def horse(fr):
        rot, sq = horse_motion(fr)
        return "act1_horse", state(HORSE_BASE[0], HORSE_BASE[1], rot, 1, sq)
    keyed_layers(s, runs, horse)

    def copy(sp, fr):
        rot, sq = horse_motion(fr)
        x, y = rotate_about(HORSE_BASE[0], HORSE_BASE[1], -4, -66 * sq, rot)
        return "seated", seated(x, y, rot, 0.85)
    place_copies(s, copy_symbols(lib, "Cheval", 95, runs, copy))


# ---------------------------------------------------------------- the carousel

TURN_CY, TURN_RX, TURN_RY = -26, 74, 21
TURN_TOP = -98
TURN_STEP = 10  # degrees between drawings; six bars repeat every 60 degrees


def turn_angle(fr):
    if fr <= 5:
        return 0.0
    if fr <= 22:
        return 360.0 * (fr - 6) / 17
    return 360.0 * ease_out((fr - 23) / 22) ** 0.9


def draw_turn_base(d):
    d.shadow(0, 0, 88, 12)


def draw_turntable(d, phase):
    """The roundabout's platform and its six bars at one turning phase (degrees)."""
    cy = TURN_CY
    side = svg.ellipse_d(0, cy + 10, TURN_RX, TURN_RY)
    d.path(side, svg.shade_of(BLUE, 0.25), OUTLINE, 4)
    d.rect(-TURN_RX, cy, TURN_RX * 2, 10, svg.shade_of(BLUE, 0.25))
    top = svg.ellipse_d(0, cy, TURN_RX, TURN_RY)
    d.path(top, BLUE, OUTLINE, 4)
    d.stroke("M%s,%s V%s M%s,%s V%s" % (f(-TURN_RX), f(cy), f(cy + 10), f(TURN_RX), f(cy), f(cy + 10)), OUTLINE, 4)
    # painted segments on the deck turn with it
    for k in range(6):
        a = math.radians(phase + k * 60 + 30)
        if k % 2 == 0:
            p1 = (TURN_RX * 0.92 * math.cos(a - 0.5), cy + TURN_RY * 0.92 * math.sin(a - 0.5))
            p2 = (TURN_RX * 0.92 * math.cos(a + 0.5), cy + TURN_RY * 0.92 * math.sin(a + 0.5))
            d.path("M0,%s L%s,%s L%s,%sZ" % (f(cy), f(p1[0]), f(p1[1]), f(p2[0]), f(p2[1])), YELLOW, opacity=0.9)
    d.ellipse(0, cy, 14, 5, METAL_SHADE, OUTLINE, 3)
    bars = []
    for k in range(6):
        a = math.radians(phase + k * 60)
        bars.append((math.sin(a), a))
    # the far bars first, the near ones over the pole
    for back in (True, False):
        for sn, a in sorted(bars):
            if (sn < 0) != back:
                continue
            bx, by = TURN_RX * 0.86 * math.cos(a), TURN_CY + TURN_RY * 0.86 * math.sin(a)
            tx, ty = 18 * math.cos(a), TURN_TOP + 6 * math.sin(a)
            col = RED if sn >= 0 else svg.shade_of(RED, 0.2)
            d.limb([(bx, by), (bx * 0.9, by - 36), (tx, ty)], 5, col)
        if back:
            d.path(svg.rounded_rect_d(-6, TURN_TOP, 12, -TURN_TOP + TURN_CY, 4), METAL, OUTLINE, 3.5)
            d.ellipse(0, TURN_TOP, 20, 7, YELLOW, OUTLINE, 3.5)


def draw_turn_pole(d):
    d.path(svg.rounded_rect_d(-6, TURN_TOP, 12, -TURN_TOP + TURN_CY - 4, 4), METAL, OUTLINE, 3.5)
    d.ellipse(0, TURN_TOP, 20, 7, YELLOW, OUTLINE, 3.5)


def build_carousel(lib):
    box = (-86, -112, 86, 14)
    picture(lib, "act1_turn_shadow", (-92, -14, 92, 14), draw_turn_base)
    for k in range(60 // TURN_STEP):
        picture(lib, "act1_turn_%d" % k, box, lambda d, k=k: draw_turntable(d, k * TURN_STEP))
    picture(lib, "act1_turn_pole", (-24, -110, 24, -20), draw_turn_pole)
    s = lib.add_symbol("Tourniquet_A", frames=contract.frames("Tourniquet_A"), labels=contract.labels("Tourniquet_A"))
    runs = [(1, 5), (6, 22), (23, 45)]
    s.layer(picture="act1_turn_shadow")

    def table(fr):
        k = int(round(turn_angle(fr) / TURN_STEP)) % (60 // TURN_STEP)
        return "act1_turn_%d" % k, state()
    keyed_layers(s, runs, table, step=1)

    def seat(fr):
        ps = math.radians(turn_angle(fr) + 90)
        return 44 * math.cos(ps), TURN_CY + 13 * math.sin(ps) + 2, math.sin(ps)

    def copy(sp, fr):
        x, y, sn = seat(fr)
        return "seated", seated(x, y, 0, 0.74 + 0.08 * sn)
    place_copies(s, copy_symbols(lib, "Tourniquet", 45, runs, copy, step=1))
    # while the rider goes round the back, the pole stands in front of it
    keyed_layers(s, runs, lambda fr: ("act1_turn_pole", state()) if seat(fr)[2] < -0.25 else None, step=45,
                 touchable=True)


# ---------------------------------------------------------------- the slide

SLIDE_TOP = (-40, -138)


def chute(t):
    """A point on the slide's chute, t from the top (0) to the foot (1), and its slope."""
    p0, p1, p2, p3 = (-40, -138), (10, -130), (40, -20), (104, -14)
    u = 1 - t
    x = u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0]
    y = u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]
    dx = 3 * u * u * (p1[0] - p0[0]) + 6 * u * t * (p2[0] - p1[0]) + 3 * t * t * (p3[0] - p2[0])
    dy = 3 * u * u * (p1[1] - p0[1]) + 6 * u * t * (p2[1] - p1[1]) + 3 * t * t * (p3[1] - p2[1])
    return x, y, math.degrees(math.atan2(dy, dx))


def draw_slide(d):
    d.shadow(10, 0, 112, 11)
    # ladder: two rails and rungs, up to a little platform
    for x in (-86, -56):
        plank(d, x, 0, x + 12, SLIDE_TOP[1] - 4, 8, METAL_SHADE, OUTLINE)
    for i in range(1, 6):
        y = -i * 23
        x0 = -86 + 12 * (i * 23) / 142
        d.limb([(x0, y), (x0 + 30, y)], 5, METAL)
    # a support post under the chute
    plank(d, 14, 0, 14, -72, 10, METAL_SHADE, OUTLINE)
    # the chute: a thick yellow ribbon with a red rim
    pts = [chute(i / 12)[:2] for i in range(13)]
    dd = svg.smooth_open(pts)
    d.stroke(dd, OUTLINE, 30)
    d.stroke(dd, svg.shade_of(YELLOW, 0.25), 22)
    d.stroke(dd, YELLOW, 14, transform="translate(0,-3)")
    d.stroke(dd, WHITE, 3, opacity=0.6, transform="translate(-2,-7)")
    # the platform and its little rail
    d.path(svg.rounded_rect_d(-80, SLIDE_TOP[1] - 6, 50, 12, 5), RED, OUTLINE, 4)
    d.limb([(-78, SLIDE_TOP[1] - 6), (-78, SLIDE_TOP[1] - 34), (-46, SLIDE_TOP[1] - 34)], 5, RED)


def slide_copy_state(fr):
    if fr <= 12 or fr > 50:
        # seated at the top, a little shuffle before letting go
        wob = 2 * math.sin((fr - 5) / 7 * math.pi) if 5 <= fr <= 12 else 0
        return "seated", seated(SLIDE_TOP[0] - 14 + wob, SLIDE_TOP[1] - 2, 0, 0.8)
    if fr <= 38:
        t = ease_in((fr - 12) / 26)
        x, y, ang = chute(t)
        return "stretch" if 0.2 < t < 0.95 else "seated", seated(x, y - 4, ang * 0.6, 0.8)
    # landing at the foot: squash, settle
    x, y, _ = chute(1)
    x += 8
    if fr <= 42:
        return "squash", seated(x, y - 2, 0, 0.8)
    if fr <= 46:
        return "seated", seated(x, y - 6 * math.sin((fr - 42) / 4 * math.pi), 0, 0.8)
    return "seated", seated(x, y, 0, 0.8)


def build_slide(lib):
    picture(lib, "act1_slide", (-128, -184, 132, 14), draw_slide)
    s = lib.add_symbol("Toboggan_A", frames=contract.frames("Toboggan_A"), labels=contract.labels("Toboggan_A"))
    runs = [(1, 4), (5, 50), (51, 60)]

    def slide(fr):
        if fr < 51:
            return "act1_slide", state()
        # the touch run: a springy wobble about the foot
        t = (fr - 51) / 9
        w = math.sin(t * math.pi * 2.5) * (1 - t)
        return "act1_slide", state(0, 0, w * 2.5, 1 - 0.03 * w, 1 + 0.05 * w)
    keyed_layers(s, runs, slide, step=1)
    place_copies(s, copy_symbols(lib, "Toboggan", 60, runs, lambda sp, fr: slide_copy_state(fr)))


# ---------------------------------------------------------------- the seesaw

SEESAW_PIVOT = (0, -34)
SEESAW_HALF = 118


def seesaw_angle(fr):
    """Positive lifts the first half's end (the left one)."""
    return 14 * math.sin(2 * math.pi * (fr - 1) / 60)


def draw_seesaw_stand(d):
    d.shadow(0, 0, 120, 10)
    d.path(svg.smooth_closed([(-26, 0), (-10, -34), (10, -34), (26, 0)], 0.3), RED, OUTLINE, 4)
    d.path(svg.poly([(-20, -4), (-8, -30), (-2, -30), (-10, -4)]), svg.light_of(RED, 0.3), opacity=0.7)


def draw_seesaw_half(d, side):
    # origin at the pivot; one half of the plank with its seat and handle
    x1 = side * SEESAW_HALF
    hit_pad(d, svg.rounded_rect_d(min(x1, x1 - side * 72) - 2, -62, 76, 56, 18))
    d.path(svg.rounded_rect_d(min(0, x1) - (4 if side < 0 else -4), -6, SEESAW_HALF + 4, 13, 6), WOOD, OUTLINE, 4)
    d.rect(min(0, x1) + 6, -4, SEESAW_HALF - 12, 3, WOOD_LIGHT)
    d.path(svg.rounded_rect_d(x1 - side * 32 - 14, -12, 28, 8, 4), BLUE if side < 0 else ORANGE, OUTLINE, 3)
    hx = x1 - side * 48
    d.limb([(hx, -6), (hx, -30), (hx + side * 8, -30)], 5, METAL)
    if side < 0:
        bolt(d, 0, 0, 7)


def build_seesaw(lib):
    picture(lib, "act1_seesaw_stand", (-130, -40, 130, 12), draw_seesaw_stand)
    picture(lib, "act1_seesaw_a", (-SEESAW_HALF - 10, -66, 14, 12), lambda d: draw_seesaw_half(d, -1))
    picture(lib, "act1_seesaw_b", (-14, -66, SEESAW_HALF + 10, 12), lambda d: draw_seesaw_half(d, 1))
    runs = [(1, 60)]
    for name, pid, side, ride in (("TapeCul_A00", "act1_seesaw_a", -1, "TapeCul_A"),
                                  ("TapeCul_B00", "act1_seesaw_b", 1, "TapeCul_B")):
        s = lib.add_symbol(name, frames=60)
        if side < 0:
            s.layer(picture="act1_seesaw_stand")
        keyed_layers(s, runs, lambda fr, pid=pid: (pid, state(SEESAW_PIVOT[0], SEESAW_PIVOT[1], -seesaw_angle(fr))))

        def copy(sp, fr, side=side):
            a = -seesaw_angle(fr)
            x, y = rotate_about(SEESAW_PIVOT[0], SEESAW_PIVOT[1], side * (SEESAW_HALF - 32), -8, a)
            return "seated", seated(x, y, a * 0.5, 0.82)
        place_copies(s, copy_symbols(lib, ride, 60, runs, copy))


# ---------------------------------------------------------------- the bushes

def draw_bush_back(d):
    d.shadow(0, 0, 74, 11)
    for (x, y, r, c) in ((-40, -40, 30, svg.GRASS_SHADE), (38, -42, 32, svg.GRASS_SHADE), (0, -66, 36, svg.GRASS_SHADE),
                         (-20, -70, 22, "#4E9634"), (24, -72, 24, "#4E9634")):
        d.circle(x, y, r, c, OUTLINE, 4)


def draw_bush_front(d):
    shape = ""
    for (x, y, r) in ((-46, -24, 26), (-14, -34, 30), (22, -32, 30), (50, -22, 24), (0, -14, 34)):
        shape += svg.ellipse_d(x, y, r, r * 0.9)
    d.path(shape, svg.GRASS, OUTLINE, 4)
    # the outline of the whole clump, drawn once more without the inner circles
    for (x, y, r) in ((-46, -24, 26), (-14, -34, 30), (22, -32, 30), (50, -22, 24), (0, -14, 34)):
        d.ellipse(x, y, r - 2, r * 0.9 - 2, svg.GRASS)
    for (x, y, r) in ((-26, -48, 9), (12, -52, 8), (40, -36, 6)):
        d.circle(x, y, r, svg.GRASS_LIGHT, opacity=0.8)
    for (x, y) in ((-34, -20), (6, -28), (34, -16), (-8, -48)):
        d.circle(x, y, 4.5, RED, OUTLINE, 2)


def bush_shake(fr):
    """(rotation, scaleX, scaleY) of the front leaves."""
    def wob(t, amp):
        return amp * math.sin(t * math.pi * 3) * (1 - t)
    for a, b, amp in ((6, 16, 1.0), (59, 69, 1.0), (91, 110, 1.6)):
        if a <= fr <= b:
            w = wob((fr - a) / (b - a), amp)
            return 4 * w, 1 + 0.05 * w, 1 - 0.06 * w
    return 0, 1, 1


def bush_copy_state(fr):
    """The hidden character rises, peeks left and right, ducks; twice a loop."""
    hide, peek = -16, -42
    for a in (6, 59):
        b = a + (52 if a == 6 else 31)
        if a <= fr <= b:
            t = (fr - a) / (b - a)
            if t < 0.25:
                y = lerp(hide, peek, smooth(t / 0.25))
            elif t < 0.8:
                y = peek + 2 * math.sin((t - 0.25) * 20)
            else:
                y = lerp(peek, hide, smooth((t - 0.8) / 0.2))
            pose = ("lookleft" if a == 6 else "lookright") if 0.35 < t < 0.75 else "idle"
            return pose, state(0, y, 0, 0.7, alpha=1 if t < 0.98 else 0)
    return "idle", state(0, hide, 0, 0.7, alpha=0)


def build_bush(lib, symbol="Bush_A0", pid="act1_bush", back=draw_bush_back, front=draw_bush_front, copies="Bush"):
    """A bush ride: its back leaves, the hidden character's copies, its front leaves that shake."""
    picture(lib, pid + "_back", (-84, -108, 84, 14), back)
    picture(lib, pid + "_front", (-80, -70, 80, 8), front)
    s = lib.add_symbol(symbol, frames=110, labels=contract.labels(symbol))
    runs = [(1, 5), (6, 58), (59, 90), (91, 110)]
    s.layer(picture=pid + "_back")
    place_copies(s, copy_symbols(lib, copies, 110, runs, lambda sp, fr: bush_copy_state(fr)))

    def leaves(fr):
        r, sx, sy = bush_shake(fr)
        return pid + "_front", state(0, 0, r, sx, sy)
    keyed_layers(s, runs, leaves)


# ---------------------------------------------------------------- the hopscotch

HOP_SPOTS = [(-96, -2), (-34, -4), (30, -2), (92, -4)]


def draw_hopscotch(d):
    # chalk squares flat on the path, numbered by dots
    cols = [RED, YELLOW, BLUE, GREEN, ORANGE, VIOLET]
    d.path(svg.rounded_rect_d(-138, -26, 276, 50, 20), svg.SAND_SHADE)
    d.path(svg.rounded_rect_d(-136, -28, 272, 48, 20), svg.SAND)
    for i, (x, y) in enumerate(HOP_SPOTS):
        quad = [(x - 26, y - 16), (x + 24, y - 16), (x + 28, y + 16), (x - 30, y + 16)]
        d.path(svg.poly(quad), cols[i], opacity=0.35)
        d.path(svg.poly(quad), "none", WHITE, 4)
        for k in range(i + 1):
            d.circle(x - (i * 5) + k * 10, y, 3, WHITE)
    d.circle(128, -2, 7, cols[4], OUTLINE, 2.5)


def hop_state(fr):
    """A hop from spot to spot and back, ten frames a hop, squashing as it lands."""
    order = [0, 1, 2, 3, 2, 1]
    i = (fr - 1) // 10
    t = ((fr - 1) % 10) / 10
    a, b = HOP_SPOTS[order[i]], HOP_SPOTS[order[(i + 1) % 6]]
    x = lerp(a[0], b[0], smooth(t))
    y = lerp(a[1], b[1], t) - 34 * math.sin(math.pi * t)
    sc = 0.82
    feet = characters.FEET_Y * sc
    if t < 0.15:
        return "squash", state(x, a[1] - feet, 0, sc * 1.05, sc * 0.92)
    return "stretch" if 0.3 < t < 0.7 else "idle", state(x, y - feet, 0, sc)


def build_hopscotch(lib):
    picture(lib, "act1_hopscotch", (-142, -32, 142, 26), draw_hopscotch)
    s = lib.add_symbol("ACT1_Marelle", frames=60, cls="MecaDropable")
    s.layer(picture="act1_hopscotch")
    place_copies(s, copy_symbols(lib, "Marelle", 60, [(1, 60)], lambda sp, fr: hop_state(fr)))


# ---------------------------------------------------------------- the station

def draw_station(d):
    d.shadow(0, 1, 118, 5)
    # the platform
    d.path(svg.rounded_rect_d(-110, -22, 220, 24, 6), METAL, OUTLINE, 4)
    d.rect(-106, -20, 212, 6, svg.light_of(METAL, 0.4))
    d.stroke("M-104,-4 H104", METAL_SHADE, 3)
    # the little house with its door and window
    d.path(svg.rounded_rect_d(-92, -112, 96, 92, 6), "#F4D58D", OUTLINE, 4)
    d.rect(-6, -108, 8, 86, "#DDB667")
    d.path(svg.rounded_rect_d(-78, -92, 30, 30, 5), "#BFE3F2", OUTLINE, 3.5)
    d.stroke("M-63,-92 V-62 M-78,-77 H-48", OUTLINE, 2.5)
    d.path(svg.rounded_rect_d(-36, -76, 30, 54, 8), GREEN, OUTLINE, 3.5)
    d.circle(-13, -48, 3, YELLOW)
    # the roof over house and platform, with a scalloped edge
    roof = "M-112,-112 L-84,-146 L100,-146 L118,-112 Z"
    d.shaded(roof, RED, svg.shade_of(RED), off=(-2, -4))
    for i in range(9):
        x = -108 + i * 26
        d.path("M%s,-112 a13,10 0 0,0 26,0 Z" % f(x), WHITE, OUTLINE, 3)
    # a post under the open end and a bench
    plank(d, 96, -22, 96, -110, 8, WOOD, WOOD_SHADE)
    d.limb([(22, -46), (74, -46)], 6, WOOD)
    d.limb([(26, -44), (26, -24)], 4, WOOD_SHADE)
    d.limb([(70, -44), (70, -24)], 4, WOOD_SHADE)
    d.limb([(20, -62), (76, -62)], 5, WOOD)
    # chimney on the roof
    d.path(svg.rounded_rect_d(-66, -166, 18, 26, 3), "#B56A4A", OUTLINE, 3.5)


def draw_bell(d):
    # origin at its hook
    d.stroke("M0,0 V8", OUTLINE, 3)
    d.path("M-10,22 Q-10,6 0,6 Q10,6 10,22 L13,26 H-13Z", YELLOW, OUTLINE, 3)
    d.circle(0, 28, 3, ORANGE, OUTLINE, 2)


def draw_flag(d):
    # origin at the foot of the pole
    d.stroke("M0,0 V-46", OUTLINE, 5)
    d.stroke("M0,0 V-46", METAL, 2.5)
    d.path("M1,-46 Q14,-50 26,-44 Q20,-38 26,-30 Q14,-34 1,-30Z", RED, OUTLINE, 3)


def station_copy_state(fr):
    x, y = 48, -24
    sc = 0.8
    feet = characters.FEET_Y * sc
    if fr <= 9:
        return "idle", state(x, y - feet, 0, sc)
    if fr <= 24:
        pose = "lookleft" if fr <= 16 else "lookright"
        return pose, state(x, y - feet, 0, sc)
    if fr == 25:
        return "blink", state(x, y - feet, 0, sc * 1.04, sc * 0.96)
    # the train is coming: wave and hop
    t = (fr - 26) / 51
    hop = abs(math.sin(t * math.pi * 6)) * 14
    return "wave", state(x, y - feet - hop, 0, sc)


def build_station(lib):
    picture(lib, "act1_station", (-126, -172, 126, 6), draw_station)
    picture(lib, "act1_station_bell", (-16, -4, 16, 34), draw_bell)
    picture(lib, "act1_station_flag", (-6, -54, 30, 4), draw_flag)
    s = lib.add_symbol("Train_Station0", frames=contract.frames("Train_Station0"), labels=contract.labels("Train_Station0"))
    runs = [(1, 9), (10, 24), (25, 25), (26, 77)]

    def body(fr):
        if fr == 25:
            # the knock: a quick squash
            return "act1_station", state(0, 0, 0, 1.03, 0.96)
        return "act1_station", state()
    keyed_layers(s, runs, body, step=30)

    def bell(fr):
        a = 0
        if fr >= 26:
            t = (fr - 26) / 51
            a = 28 * math.sin(t * math.pi * 10) * (1 - t * 0.7)
        return "act1_station_bell", state(78, -110, a)
    keyed_layers(s, runs, bell)

    def flag(fr):
        w = math.sin(fr / 77 * math.pi * 8) if fr >= 26 else 0
        return "act1_station_flag", state(110, -22, 3 * w, 1 + 0.12 * w, 1)
    keyed_layers(s, runs, flag, step=3)
    place_copies(s, copy_symbols(lib, "Train_Station", 77, runs, lambda sp, fr: station_copy_state(fr)))


# ---------------------------------------------------------------- the train

LOCO_UP = 18        # the locomotive's origin (under its chimney) above the rails, at scale 1
CHIMNEY_TOP = -60   # the chimney's top above that origin


def draw_loco(d, boiler=RED, cab=BLUE):
    """The locomotive heading right, its origin under the chimney."""
    r = LOCO_UP
    d.ellipse(-4, r + 1, 62, 6, OUTLINE, opacity=0.2)
    # chassis and buffers
    d.path(svg.rounded_rect_d(-60, r - 22, 114, 12, 4), "#4A5561", OUTLINE, 4)
    d.path(svg.rounded_rect_d(52, r - 22, 8, 12, 3), YELLOW, OUTLINE, 3)
    d.path(svg.poly([(44, r - 10), (60, r - 10), (52, r + 2)]), "#4A5561", OUTLINE, 3.5)
    # the boiler, a red barrel, with a yellow dome and bands
    boiler_d = svg.rounded_rect_d(-22, -26, 70, 36, 16)
    d.shaded(boiler_d, boiler, svg.shade_of(boiler), off=(-2, -4), light_spot=(6, -18, 18, 4, 0))
    for x in (-8, 30):
        d.rect(x, -25, 5, 34, YELLOW)
    d.path(boiler_d, "none", OUTLINE, 4)
    d.path("M18,-26 Q18,-40 27,-40 Q36,-40 36,-26Z", YELLOW, OUTLINE, 3.5)
    # the tall chimney with its flared top
    d.path("M-7,-26 L-6,-48 L-12,-58 Q0,-64 12,-58 L6,-48 L7,-26Z", "#4A5561", OUTLINE, 4)
    d.path("M-10,-58 Q0,-62 10,-58 L9,-55 Q0,-58 -9,-55Z", "#6B7886")
    # the cab with a window and a roof
    d.shaded(svg.rounded_rect_d(-62, -34, 42, 46, 6), cab, svg.shade_of(cab), off=(-2, -3))
    d.path(svg.rounded_rect_d(-54, -26, 24, 18, 5), "#D6F1FF", OUTLINE, 3)
    d.path(svg.rounded_rect_d(-68, -44, 54, 11, 5), YELLOW, OUTLINE, 4)
    # wheels: one big one under the cab, two small ones under the boiler
    for (x, y, rr) in ((-40, r - 12, 12), (10, r - 9, 9), (34, r - 9, 9)):
        d.circle(x, y, rr, "#E9EEF2", OUTLINE, 4)
        d.circle(x, y, rr * 0.35, boiler, OUTLINE, 2)
    d.limb([(-40, r - 12), (10, r - 9), (34, r - 9)], 3, YELLOW, smooth=False)


def draw_wagon_back(d, trim=GREEN):
    # the inside of the open wagon, behind its passenger; origin on the rails
    d.path(svg.rounded_rect_d(-46, -52, 92, 20, 8), svg.shade_of(trim, 0.35), OUTLINE, 4)


def draw_wagon_front(d, body_colour=YELLOW, trim=GREEN):
    d.ellipse(0, 1, 56, 5, OUTLINE, opacity=0.2)
    d.path(svg.rounded_rect_d(-54, -18, 108, 8, 3), "#4A5561", OUTLINE, 3.5)
    for x in (-56, 56):
        d.circle(x, -14, 4, YELLOW, OUTLINE, 2.5)
    body = svg.rounded_rect_d(-48, -44, 96, 32, 9)
    d.shaded(body, body_colour, svg.shade_of(body_colour, 0.18), off=(-2, -4), light_spot=(-24, -38, 16, 3, 0))
    d.path(svg.rounded_rect_d(-50, -48, 100, 9, 4), trim, OUTLINE, 3.5)
    for x in (-22, 22):
        d.circle(x, -27, 6, ORANGE, OUTLINE, 2.5)
    for x in (-28, 28):
        d.circle(x, -9, 9, "#E9EEF2", OUTLINE, 4)
        d.circle(x, -9, 3, RED, OUTLINE, 2)


def build_train(lib, loco_at, wagon_at, frames=360, prefix="ACT1", loco_symbol=None, paints=None, pad=None):
    """loco_at(fr) -> (x, y, scale, heading) of the locomotive's drawing, wagon_at(fr) -> (x, y,
    scale, heading) of a wagon on the rails: heading +1 right, -1 left. Another scene's train
    (prefix) shares the park's pictures on its own track, or with paints (the boiler, the cab,
    the wagons' bodies and their trim) has pictures of its own colours. A train drawn small gets
    pictures of its own with a pad (a colour that barely shows) over its wagons' seats and wheels."""
    low = prefix.lower() if paints or pad else "act1"
    if low + "_loco" not in lib.pictures:
        boiler, cab, body_colour, trim = paints or (RED, BLUE, YELLOW, GREEN)

        def wagon_front(d):
            if pad:
                d.path(svg.rounded_rect_d(-60, -50, 120, 56, 10), pad, opacity=0.065)
            draw_wagon_front(d, body_colour, trim)
        picture(lib, low + "_loco", (-74, -70, 66, LOCO_UP + 8), lambda d: draw_loco(d, boiler, cab))
        picture(lib, low + "_wagon_back", (-52, -58, 52, -26), lambda d: draw_wagon_back(d, trim))
        picture(lib, low + "_wagon_front", (-64, -54, 64, 8), wagon_front)
    runs = [(1, frames)]
    # the drawing: frame N heads the way the locomotive goes at its frame N
    anim = lib.add_symbol("%s_Loco_Anim" % prefix, frames=frames)
    fr = 1
    while fr <= frames:
        hd = loco_at(fr)[3]
        end = fr
        while end < frames and loco_at(end + 1)[3] == hd:
            end += 1
        anim.layer(picture=low + "_loco", frm=fr, to=end, scaleX=hd)
        fr = end + 1
    loco = lib.add_symbol(loco_symbol or "%s_Loco" % prefix, frames=frames)

    def at(fr):
        x, y, sc, _ = loco_at(fr)
        return "%s_Loco_Anim" % prefix, state(x, y, 0, sc)
    keyed_layers(loco, runs, at, step=3, instance="Anim", kind="symbol")

    wagon = lib.add_symbol("%s_Wagon" % prefix, frames=frames, cls="MecaDropable")

    def body(pid):
        def fn(fr):
            x, y, sc, _ = wagon_at(fr)
            return pid, state(x, y, 0, sc)
        return fn
    keyed_layers(wagon, runs, body(low + "_wagon_back"), step=3)
    copies = {}
    for sp in SPECIES:
        name = ("Copy_Wagon_%s" if prefix == "ACT1" else "Copy_" + prefix + "_Wagon_%s") % INSTANCE[sp]
        c = lib.add_symbol(name, frames=frames)
        # a little jolt now and then as the wagon rolls over the rail joints
        keyed_layers(c, runs, lambda fr, sp=sp: (char_pic(sp, "seated" if (fr // 45) % 4 else "wave"),
                                                 seated(0, -36 - (2 if fr % 15 < 3 else 0), 0, 0.78)), step=3)
        copies[INSTANCE[sp]] = name
    for sp in SPECIES:
        inst = INSTANCE[sp]
        keyed_layers(wagon, runs, lambda fr: (copies[inst], state(*wagon_at(fr)[:2], 0, wagon_at(fr)[2])), step=3,
                     instance=inst, kind="symbol")
    keyed_layers(wagon, runs, body(low + "_wagon_front"), step=3)


# ---------------------------------------------------------------- the car

def draw_car_side_back(d, paint=ORANGE):
    d.path(svg.rounded_rect_d(-40, -58, 44, 24, 10), svg.shade_of(paint, 0.4), OUTLINE, 4)


def draw_car_side_front(d, paint=ORANGE):
    d.ellipse(0, 0, 58, 6, OUTLINE, opacity=0.2)
    body = "M-56,-14 Q-58,-44 -40,-44 L10,-44 Q20,-44 26,-36 L50,-32 Q60,-30 58,-14 Z"
    d.shaded(body, paint, svg.shade_of(paint), off=(-2, -4), light_spot=(-30, -38, 18, 4, 0))
    d.path("M16,-44 L30,-68 L36,-66 L26,-40Z", "#BFE3F2", OUTLINE, 3.5)
    d.stroke("M-48,-30 H40", svg.shade_of(paint, 0.3), 3)
    d.path(svg.rounded_rect_d(50, -30, 9, 8, 3), YELLOW, OUTLINE, 2.5)
    d.path(svg.rounded_rect_d(-60, -26, 8, 7, 3), RED, OUTLINE, 2.5)
    for x in (-34, 34):
        d.circle(x, -12, 12, "#3F4A55", OUTLINE, 3.5)
        d.circle(x, -12, 5, METAL, OUTLINE, 2)


def draw_car_front_back(d, paint=ORANGE):
    d.path(svg.rounded_rect_d(-34, -60, 68, 26, 10), svg.shade_of(paint, 0.4), OUTLINE, 4)


def draw_car_front(d, rear, paint=ORANGE):
    d.ellipse(0, 0, 46, 6, OUTLINE, opacity=0.2)
    for x in (-30, 30):
        d.path(svg.rounded_rect_d(x - 8, -22, 16, 22, 6), "#3F4A55", OUTLINE, 3.5)
    body = svg.rounded_rect_d(-42, -44, 84, 32, 14)
    d.shaded(body, paint, svg.shade_of(paint), off=(-2, -4), light_spot=(-20, -38, 16, 4, 0))
    lamp = RED if rear else YELLOW
    for x in (-28, 28):
        d.circle(x, -28, 7, lamp, OUTLINE, 3)
        d.circle(x - 2, -30, 2.2, WHITE, opacity=0.8)
    d.path(svg.rounded_rect_d(-14, -22, 28, 7, 3), METAL, OUTLINE, 2.5)
    if not rear:
        d.path("M-30,-44 L-24,-64 H24 L30,-44Z", "#BFE3F2", OUTLINE, 3.5, opacity=None)
        d.path("M-30,-44 L-24,-64 H24 L30,-44Z", "none", OUTLINE, 3.5)


CAR_VIEWS = {
    # heading: (back picture, front picture, mirror, seat offset x)
    "right": ("act1_car_side_back", "act1_car_side_front", 1, -16),
    "left": ("act1_car_side_back", "act1_car_side_front", -1, 16),
    "down": ("act1_car_front_back", "act1_car_front", 1, 0),
    "up": ("act1_car_front_back", "act1_car_rear", 1, 0),
}


def car_views(stem):
    """CAR_VIEWS for a car whose pictures are named stem + "_side_back" and so on."""
    return {k: (v[0].replace("act1_car", stem), v[1].replace("act1_car", stem)) + v[2:] for k, v in CAR_VIEWS.items()}


def car_pictures(lib, stem="act1_car", paint=ORANGE, pad=None):
    """The car's pictures, named after it ("act1_car_..."), in its paint. A car drawn small gets a
    pad, a colour that barely shows (touches need 16/255) filling its front pictures' boxes."""
    def padded(box, draw):
        def fn(d):
            if pad:
                d.path(svg.rounded_rect_d(box[0] + 3, box[1] + 3, box[2] - box[0] - 6, box[3] - box[1] - 6, 10), pad,
                       opacity=0.065)
            draw(d)
        return box, fn
    picture(lib, stem + "_side_back", (-44, -62, 8, -30), lambda d: draw_car_side_back(d, paint))
    picture(lib, stem + "_side_front", *padded((-66, -74, 64, 8), lambda d: draw_car_side_front(d, paint)))
    picture(lib, stem + "_front_back", (-38, -64, 38, -30), lambda d: draw_car_front_back(d, paint))
    picture(lib, stem + "_front", *padded((-50, -70, 50, 8), lambda d: draw_car_front(d, False, paint)))
    picture(lib, stem + "_rear", *padded((-50, -52, 50, 8), lambda d: draw_car_front(d, True, paint)))


def build_car(lib, car_at, frames=240, name="ACT1_Car", views=CAR_VIEWS, pictures=car_pictures, copies="Copy_Car",
              wave_every=120):
    """car_at(fr) -> (x, y, scale, view) with view one of `views`; another road vehicle brings
    its own pictures and views. Its passengers wave for 16 frames every wave_every."""
    pictures(lib)
    runs = [(1, frames)]
    s = lib.add_symbol(name, frames=frames, cls="MecaDropable")

    def part(i):
        def fn(fr):
            x, y, sc, view = car_at(fr)
            v = views[view]
            return v[i], state(x, y, 0, sc * v[2], sc)
        return fn
    keyed_layers(s, runs, part(0), step=2)

    def passenger(c, sp):
        # the passenger bobs with the road and waves now and then
        keyed_layers(c, runs, lambda fr: (char_pic(sp, "wave" if 60 <= fr % wave_every < 76 else "seated"),
                                          seated(0, -40 + 1.5 * math.sin(fr / 5), 0, 0.72)), step=3)

    def seat(fr):
        x, y, sc, view = car_at(fr)
        return state(x + views[view][3] * sc, y, 0, sc)
    ride_along(lib, s, copies, runs, passenger, seat, step=2)
    keyed_layers(s, runs, part(1), step=2)


# ---------------------------------------------------------------- the level crossing gate

GATE_PIVOT = (0, -46)
GATE_UP = -82


def draw_gate_post(d):
    d.shadow(0, 0, 16, 5)
    d.path(svg.rounded_rect_d(-6, -50, 12, 50, 4), WHITE, OUTLINE, 3.5)
    for y in (-42, -26, -10):
        d.rect(-5, y, 10, 7, RED)
    d.path(svg.rounded_rect_d(-6, -50, 12, 50, 4), "none", OUTLINE, 3.5)
    d.path(svg.rounded_rect_d(-12, -74, 24, 20, 6), "#3F4A55", OUTLINE, 3.5)
    d.circle(0, -64, 6, "#7A2A2A", OUTLINE, 2)


def draw_gate_light(d):
    d.circle(0, 0, 11, RED, opacity=0.35)
    d.circle(0, 0, 6, "#FF5A4A", OUTLINE, 2)
    d.circle(-2, -2, 2, WHITE)


def draw_gate_arm(d):
    # origin at the pivot; the striped bar points right, a counterweight on the left
    d.path(svg.rounded_rect_d(-16, -6, 14, 12, 4), "#3F4A55", OUTLINE, 3)
    bar = svg.rounded_rect_d(-4, -5, 92, 10, 5)
    d.path(bar, WHITE)
    for x in range(6, 88, 20):
        d.rect(x, -5, 10, 10, RED)
    d.path(bar, "none", OUTLINE, 3.5)
    bolt(d, 0, 0, 4.5)


# the first frame of "Closing" already shows the arm half down: a gate held there (the train
# standing on a closing frame restarts it) must read as closing, not as open
GATE_CLOSING_START = GATE_UP * 0.5


def gate_angle(fr):
    if fr == 1:
        return GATE_UP
    if fr <= 15:
        t = (fr - 2) / 13
        # comes down, knocks on its rest and bounces a little
        if t < 0.8:
            return GATE_CLOSING_START * (1 - ease_in(t / 0.8))
        return -5 * math.sin((t - 0.8) / 0.2 * math.pi)
    if fr == 16:
        return 0
    t = (fr - 17) / 13
    return GATE_UP * min(1.0, ease_out(t) * 1.04) if t < 1 else GATE_UP


def build_gate(lib):
    picture(lib, "act1_gate_post", (-20, -80, 20, 8), draw_gate_post)
    picture(lib, "act1_gate_light", (-12, -12, 12, 12), draw_gate_light)
    picture(lib, "act1_gate_arm", (-18, -8, 90, 8), draw_gate_arm)
    gate_symbol(lib, "ACT1_Crossing", gate_angle)


def gate_symbol(lib, name, arm_angle):
    """A level crossing gate of the park's pictures whose barrier stands at arm_angle(fr) degrees."""
    s = lib.add_symbol(name, frames=30, labels={"Open": 1, "Closing": 2, "Closed": 16, "Opening": 17},
                       cls="CrossingGate")
    runs = [(1, 1), (2, 15), (16, 16), (17, 30)]
    s.layer(picture="act1_gate_post")
    # the red lamp blinks while the barrier is down or coming down
    keyed_layers(s, runs, lambda fr: ("act1_gate_light", state(0, -64)) if 2 <= fr <= 16 and ((fr - 2) // 3) % 2 == 0
                 or fr == 16 else None, step=30)
    keyed_layers(s, runs, lambda fr: ("act1_gate_arm", state(GATE_PIVOT[0], GATE_PIVOT[1], arm_angle(fr))), step=1)


# ---------------------------------------------------------------- the colour bridges

def draw_bridge(d, colour, top):
    """An arched footbridge over the rails, seen end on: the near face (top half, drawn over the
    train) or the far face and the arch's inside (lower half, under the train)."""
    shade = svg.shade_of(colour, 0.3)
    if not top:
        # far face, higher up and in shadow, and the inside of the arch
        d.path("M-56,-12 V-88 Q0,-120 56,-88 V-12 H44 V-70 Q0,-98 -44,-70 V-12Z", shade, OUTLINE, 4)
        d.path("M-44,-70 Q0,-98 44,-70 L46,-58 Q0,-90 -46,-58Z", svg.shade_of(colour, 0.45))
        return
    face = "M-60,4 V-76 Q0,-110 60,-76 V4 H46 V-58 Q0,-90 -46,-58 V4Z"
    d.shaded(face, colour, svg.shade_of(colour, 0.2), off=(-3, -4))
    for x in (-53, 53):
        d.rect(x - 4, -40, 8, 30, svg.light_of(colour, 0.25), opacity=0.6)
    # the wooden deck and its railing along the top
    d.path("M-70,-76 Q0,-112 70,-76 L70,-68 Q0,-102 -70,-68Z", WOOD, OUTLINE, 3.5)
    for i in range(7):
        t = i / 6
        x = -66 + 132 * t
        y = -72 - 30 * math.sin(math.pi * t) * 0.95
        d.limb([(x, y), (x, y - 18)], 4, WOOD)
    d.stroke(svg.smooth_open([(-66, -90), (-33, -114), (0, -122), (33, -114), (66, -90)]), OUTLINE, 8)
    d.stroke(svg.smooth_open([(-66, -90), (-33, -114), (0, -122), (33, -114), (66, -90)]), WOOD_LIGHT, 4)


def build_bridges(lib):
    for half, top in (("Top", True), ("Down", False)):
        s = lib.add_symbol("ACT1_Bridge_%s" % half, frames=6, cls="MecaBridge")
        for i, col in enumerate(BRIDGE_COLOURS):
            pid = "act1_bridge_%s_%d" % (half.lower(), i + 1)
            picture(lib, pid, (-76, -128, 76, 10), lambda d, col=col, top=top: draw_bridge(d, col, top))
            s.layer(picture=pid, frm=i + 1, to=i + 1)


# ---------------------------------------------------------------- the balloons on strings

BALLOON_KNOT = -120
# the wind leans each balloon a little its own way, so that neighbours keep apart
BALLOON_LEAN = (-4, 3, -11, 10)


def draw_balloon(d, colour):
    # origin at the knot under the balloon; a faint halo round the body widens what takes the
    # touch to the 64 px a finger needs
    d.ellipse(0, -42, 37, 46, WHITE, opacity=0.07)
    d.path("M0,-4 L-5,4 H5Z", colour, OUTLINE, 2.5)
    body = svg.smooth_closed([(0, -4), (22, -22), (28, -50), (18, -72), (0, -78), (-18, -72), (-28, -50), (-22, -22)])
    d.shaded(body, colour, svg.shade_of(colour, 0.2), off=(-3, -3), light_spot=(-11, -56, 6, 10, 20))


def draw_string(d, sway):
    d.stroke("M0,0 Q%s,%s 0,%s" % (f(sway), f(BALLOON_KNOT / 2), f(BALLOON_KNOT)), OUTLINE, 2)


def draw_limp_string(d):
    d.stroke("M0,0 Q10,-12 4,-26 Q-4,-36 6,-44", OUTLINE, 2)


def draw_pop(d, colour):
    for i in range(8):
        a = math.radians(i * 45 + 10)
        x, y = 30 * math.cos(a), -40 + 30 * math.sin(a)
        d.path(svg.poly([(x, y), (x + 10 * math.cos(a + 1.2), y + 10 * math.sin(a + 1.2)),
                         (x + 16 * math.cos(a), y + 16 * math.sin(a))]), colour, OUTLINE, 2.5)
    d.path(svg.poly(svg.star_points(0, -40, 16, 7, 8)), WHITE, OUTLINE, 2.5)


def draw_balloon_post(d):
    d.shadow(0, 0, 14, 4)
    d.path(svg.rounded_rect_d(-5, -48, 10, 48, 4), WOOD, OUTLINE, 3.5)
    d.path("M-7,-48 L0,-56 L7,-48Z", WOOD_SHADE, OUTLINE, 3)


def build_balloons(lib):
    picture(lib, "act1_balloon_string", (-10, BALLOON_KNOT - 2, 10, 2), lambda d: draw_string(d, 5))
    picture(lib, "act1_balloon_limp", (-4, -48, 14, 2), draw_limp_string)
    picture(lib, "act1_balloon_post", (-16, -60, 16, 6), draw_balloon_post)
    for cname, col in (("Blue", BLUE), ("Red", RED), ("Yellow", YELLOW)):
        low = cname.lower()
        picture(lib, "act1_balloon_" + low, (-38, -90, 38, 8), lambda d, col=col: draw_balloon(d, col))
        picture(lib, "act1_balloon_pop_" + low, (-50, -90, 50, 10), lambda d, col=col: draw_pop(d, col))
        s = lib.add_symbol("Baloon_%s_Anim" % cname, frames=contract.frames("Baloon_%s_Anim" % cname),
                           labels=contract.labels("Baloon_%s_Anim" % cname))
        runs = [(1, 9), (10, 25), (26, 28)]

        def sway(fr):
            return 4 * math.sin((fr - 1) / 9 * 2 * math.pi) if fr <= 9 else 0
        # string and balloon lean together about the tie, easing to and fro
        keyed_layers(s, runs, lambda fr: ("act1_balloon_string", state(0, 0, sway(fr))) if fr <= 25 else
                     ("act1_balloon_limp", state()), step=1)

        def body(fr, low=low):
            if fr <= 9:
                x, y = rotate_about(0, 0, 0, BALLOON_KNOT, sway(fr))
                return "act1_balloon_" + low, state(x, y, sway(fr))
            if fr <= 25:
                t = (fr - 10) / 15
                # grows from nothing, a little too far, and settles
                sc = ease_out(t) * 1.12 if t < 0.8 else 1.12 - 0.12 * smooth((t - 0.8) / 0.2)
                return "act1_balloon_" + low, state(0, BALLOON_KNOT, 0, max(0.02, sc))
            if fr == 26:
                return "act1_balloon_pop_" + low, state(0, BALLOON_KNOT, 0, 1.0)
            if fr == 27:
                return "act1_balloon_pop_" + low, state(0, BALLOON_KNOT, 15, 1.4, alpha=0.4)
            return None
        keyed_layers(s, runs, body, step=1)
    for i, (cname, lean) in enumerate(zip(("Blue", "Red", "Yellow", "Blue"), BALLOON_LEAN)):
        w = lib.add_symbol("ACT1_Baloon_%d" % (i + 1), frames=1, cls="Baloon_Blue")
        w.layer(picture="act1_balloon_post")
        w.layer(instance="Baloon", symbol="Baloon_%s_Anim" % cname, x=0, y=-52, rotation=lean)


# ---------------------------------------------------------------- the redcurrant trees

def draw_currant_tree(d):
    d.shadow(6, 0, 66, 12)
    d.path("M-12,0 Q-8,-40 -10,-76 H10 Q8,-40 14,0Z", WOOD, OUTLINE, 4)
    d.path("M2,0 Q4,-40 4,-76 H10 Q8,-40 14,0Z", WOOD_SHADE)
    d.limb([(0, -60), (-22, -84)], 7, WOOD)
    crown = ""
    for (x, y, r) in ((-40, -112, 36), (38, -114, 38), (0, -150, 44), (-24, -136, 30), (26, -140, 30), (0, -100, 34)):
        crown += svg.ellipse_d(x, y, r, r)
    d.path(crown, svg.GRASS_SHADE, OUTLINE, 4)
    for (x, y, r) in ((-40, -112, 32), (38, -114, 34), (0, -150, 40), (-24, -136, 26), (26, -140, 26), (0, -100, 30)):
        d.circle(x - 3, y - 4, r, svg.GRASS)
    d.circle(-16, -170, 12, svg.GRASS_LIGHT, opacity=0.8)
    d.circle(-52, -124, 8, svg.GRASS_LIGHT, opacity=0.7)


def draw_bunch(d):
    d.stroke("M0,-12 Q2,-4 0,2", GREEN, 3)
    d.path("M0,-12 q8,-6 12,0 q-6,4 -12,0Z", GREEN, OUTLINE, 2)
    for (x, y) in ((-6, 4), (6, 4), (0, 11), (-9, 13), (9, 13), (0, 19)):
        d.circle(x, y, 5.2, "#D7263D", OUTLINE, 2.2)
        d.circle(x - 1.6, y - 1.8, 1.6, WHITE, opacity=0.8)


TREE_BUNCHES = [(-40, -112), (36, -118), (-6, -150), (10, -98), (-28, -140)]


def damped_shake(fr, first, last, degrees):
    """Angle at frame fr of a thing shaken from frame first: two swings either way that die
    away by frame last, starting at `degrees`' size; still before first."""
    if fr < first:
        return 0.0
    t = (fr - first) / (last - first)
    return degrees * math.sin(t * math.pi * 4) * (1 - t)


def tree_shake(fr):
    return damped_shake(fr, 2, 20, 6)


def build_trees(lib):
    picture(lib, "act1_currant_tree", (-84, -200, 84, 14), draw_currant_tree)
    picture(lib, "act1_currant_bunch", (-16, -20, 16, 26), draw_bunch)
    runs = [(1, 1), (2, 20)]
    bunch = lib.add_symbol("Tree_A_Bunch", frames=20)
    # each bunch swings a little more than the crown it hangs from
    keyed_layers(bunch, runs, lambda fr: ("act1_currant_bunch", state(0, 0, tree_shake(fr) * 2.2)), step=1)
    anim = lib.add_symbol("Tree_A_Anim", frames=20, labels={"Touch": 2}, cls="TouchAnim")
    keyed_layers(anim, runs, lambda fr: ("act1_currant_tree", state(0, 0, tree_shake(fr), 1 + abs(tree_shake(fr)) * 0.004,
                                                                    1 - abs(tree_shake(fr)) * 0.006)), step=1)
    for i, (x, y) in enumerate(TREE_BUNCHES):
        def at(fr, x=x, y=y):
            px, py = rotate_about(0, 0, x, y, tree_shake(fr))
            return "Tree_A_Bunch", state(px, py, tree_shake(fr))
        keyed_layers(anim, runs, at, step=1, instance="Groseile_%d" % (i + 1), kind="symbol")
    w = lib.add_symbol("Tree_A", frames=1)
    w.layer(instance="TheTree", symbol="Tree_A_Anim")


# ---------------------------------------------------------------- the signposts

def draw_signpost(d):
    d.shadow(0, 0, 30, 6)
    d.path(svg.rounded_rect_d(-6, -120, 12, 120, 4), WOOD, OUTLINE, 4)
    d.rect(0, -118, 4, 116, WOOD_SHADE)
    # the arrow board with a flower
    d.shaded("M-44,-128 H30 L50,-110 L30,-92 H-44 Q-50,-110 -44,-128Z", WOOD_LIGHT, WOOD_GRAIN, off=(-2, -3))
    for k in range(5):
        a = math.radians(k * 72 - 90)
        d.circle(-14 + 7 * math.cos(a), -110 + 7 * math.sin(a), 5.5, PINK, OUTLINE, 2)
    d.circle(-14, -110, 4, YELLOW, OUTLINE, 2)
    d.path("M6,-116 L22,-110 L6,-104Z", RED, OUTLINE, 2)
    # the board below with a duck on its pond
    d.shaded(svg.rounded_rect_d(-38, -84, 76, 40, 10), WOOD_LIGHT, WOOD_GRAIN, off=(-2, -3))
    d.ellipse(0, -54, 28, 6, BLUE)
    d.path(svg.smooth_closed([(-14, -58), (-12, -68), (4, -70), (12, -62), (8, -56), (-8, -55)]), YELLOW, OUTLINE, 2.5)
    d.circle(8, -72, 6, YELLOW, OUTLINE, 2.5)
    d.path("M13,-73 L19,-71 L13,-69Z", ORANGE)
    d.circle(9, -74, 1.3, OUTLINE)


def build_signs(lib):
    picture(lib, "act1_signpost", (-56, -134, 56, 10), draw_signpost)
    board = lib.add_symbol("Panneau_A_Board", frames=16, labels={"Touch": 2}, cls="TouchAnim")

    def wobble(fr):
        if fr == 1:
            return "act1_signpost", state()
        t = (fr - 2) / 14
        w = math.sin(t * math.pi * 3.5) * (1 - t)
        return "act1_signpost", state(0, 0, 8 * w, 1 - 0.04 * w, 1 + 0.05 * w)
    keyed_layers(board, [(1, 1), (2, 16)], wobble, step=1)
    w = lib.add_symbol("Panneau_A", frames=1)
    w.layer(instance="Panneau", symbol="Panneau_A_Board")


# ---------------------------------------------------------------- the station clock

CLOCK_Y = -104


def draw_clock(d):
    d.shadow(0, 0, 16, 5)
    d.path(svg.rounded_rect_d(-5, CLOCK_Y + 20, 10, -CLOCK_Y - 20, 4), "#3F4A55", OUTLINE, 3.5)
    d.circle(0, CLOCK_Y, 30, "#3F4A55", OUTLINE, 4)
    d.circle(0, CLOCK_Y, 24, WHITE, OUTLINE, 2.5)
    for k in range(12):
        a = math.radians(k * 30)
        r0 = 18 if k % 3 else 15
        d.stroke("M%s,%s L%s,%s" % (f(r0 * math.sin(a)), f(CLOCK_Y - r0 * math.cos(a)), f(21 * math.sin(a)),
                                    f(CLOCK_Y - 21 * math.cos(a))), OUTLINE, 2.5 if k % 3 else 3.5)


def draw_hand(d, length, width, colour):
    d.limb([(0, 3), (0, -length)], width, colour, smooth=False, sw=1.5)


def build_clock(lib):
    picture(lib, "act1_clock", (-34, CLOCK_Y - 34, 34, 6), draw_clock)
    picture(lib, "act1_clock_hour", (-6, -16, 6, 6), lambda d: draw_hand(d, 11, 4, OUTLINE))
    picture(lib, "act1_clock_minute", (-5, -22, 5, 6), lambda d: draw_hand(d, 17, 2.5, RED))
    s = lib.add_symbol("Train_Station_Clock_Anim", frames=25)
    s.layer(picture="act1_clock")
    # ten minutes a step: six steps to the hour, the clock starting at twelve
    s.layer(picture="act1_clock_hour", keys=[key(fr, x=0, y=CLOCK_Y, rotation=(fr - 1) * 5) for fr in range(1, 26)])
    s.layer(picture="act1_clock_minute", keys=[key(fr, x=0, y=CLOCK_Y, rotation=((fr - 1) * 60) % 360)
                                               for fr in range(1, 26)])
    s.layer(picture="act1_clock_pin", x=0, y=CLOCK_Y)
    picture(lib, "act1_clock_pin", (-4, -4, 4, 4), lambda d: d.circle(0, 0, 2.5, YELLOW, OUTLINE, 1.5))
    w = lib.add_symbol("Train_Station_Clock", frames=1)
    w.layer(instance="Clock", symbol="Train_Station_Clock_Anim")


# ---------------------------------------------------------------- the ball

def draw_ball(d):
    cp = d.clip(svg.ellipse_d(0, 0, 30, 30))
    d.circle(0, 0, 30, WHITE)
    with d.group(clip=cp):
        for k, col in enumerate((RED, YELLOW, BLUE)):
            a = math.radians(k * 120)
            b = math.radians(k * 120 + 60)
            d.path("M0,0 L%s,%s A34,34 0 0,1 %s,%sZ" % (f(34 * math.cos(a)), f(34 * math.sin(a)),
                                                       f(34 * math.cos(b)), f(34 * math.sin(b))), col)
        d.ellipse(-10, -12, 9, 5, WHITE, opacity=0.6, rot=-35)
    d.circle(0, 0, 6, WHITE, OUTLINE, 2.5)
    d.circle(0, 0, 30, "none", OUTLINE, 4)


def build_ball(lib):
    picture(lib, "act1_ball", (-34, -34, 34, 34), draw_ball)
    picture(lib, "act1_ball_shadow", (-32, -8, 32, 8), lambda d: d.shadow(0, 0, 28, 6, 0.25))
    s = lib.add_symbol("MecaBalle", frames=1)
    s.layer(picture="act1_ball")
    s = lib.add_symbol("ACT1_Balle_Shadow", frames=1)
    s.layer(picture="act1_ball_shadow", touchable=False)


# ---------------------------------------------------------------- the hot-air balloon

MONTGOLFIERE_LOOP = 120


def float_offset(fr):
    """The balloon's float: a slow bob and a little drift, the same for basket and envelope."""
    t = (fr - 1) / MONTGOLFIERE_LOOP * 2 * math.pi
    return 10 * math.sin(t), 7 * math.sin(2 * t)


def draw_envelope(d):
    # origin at the middle of the basket's rim; the envelope above it on its ropes
    for x0, x1 in ((-22, -30), (22, 30), (-8, -12), (8, 12)):
        d.stroke("M%s,-4 L%s,-62" % (f(x0), f(x1)), OUTLINE, 2.5)
    body = svg.smooth_closed([(0, -60), (34, -78), (64, -126), (66, -172), (40, -212), (0, -224), (-40, -212),
                              (-66, -172), (-64, -126), (-34, -78)])
    cp = d.clip(body)
    d.path(body, RED)
    with d.group(clip=cp):
        for i, col in enumerate((YELLOW, BLUE, YELLOW)):
            x = (i - 1) * 40
            d.path("M%s,-60 Q%s,-150 %s,-230 L%s,-230 Q%s,-150 %s,-60Z" % (
                f(x - 3), f(x * 1.8 - 10), f(x * 1.2 - 8), f(x * 1.2 + 8), f(x * 1.8 + 10), f(x + 3)), col)
        d.path(body, svg.shade_of(RED, 0.2), extra='transform="translate(10,6)" opacity="0.35"')
        d.ellipse(-30, -178, 14, 22, WHITE, opacity=0.35, rot=20)
    d.path(body, "none", OUTLINE, 4)
    d.path(svg.rounded_rect_d(-14, -68, 28, 12, 4), WOOD_SHADE, OUTLINE, 3)


def draw_basket_back(d):
    d.path(svg.rounded_rect_d(-30, -6, 60, 12, 5), WOOD_SHADE, OUTLINE, 3.5)


def draw_basket_front(d):
    body = "M-32,0 H32 L26,40 Q0,46 -26,40Z"
    d.shaded(body, WOOD, WOOD_SHADE, off=(-2, -3))
    cp = d.clip(body)
    with d.group(clip=cp):
        for y in (10, 22, 34):
            d.stroke("M-34,%s H34" % f(y), WOOD_GRAIN, 2.5)
        for x in (-18, -6, 6, 18):
            d.stroke("M%s,0 V46" % f(x), WOOD_GRAIN, 2)
    d.path(body, "none", OUTLINE, 4)
    d.path(svg.rounded_rect_d(-34, -4, 68, 9, 4), WOOD_LIGHT, OUTLINE, 3.5)


def build_montgolfiere(lib):
    n = MONTGOLFIERE_LOOP
    picture(lib, "act1_montgolfiere_envelope", (-72, -232, 72, 4), draw_envelope)
    picture(lib, "act1_basket_back", (-34, -10, 34, 10), draw_basket_back)
    picture(lib, "act1_basket_front", (-38, -10, 38, 48), draw_basket_front)
    runs = [(1, n)]

    def at(pid):
        return lambda fr: (pid, state(*float_offset(fr)))
    s = lib.add_symbol("ACT1_Montgolfiere_Balloon", frames=n)
    keyed_layers(s, runs, at("act1_montgolfiere_envelope"), step=4)
    b = lib.add_symbol("ACT1_Montgolfiere", frames=n, cls="MecaDropable")
    keyed_layers(b, runs, at("act1_basket_back"), step=4)
    # the passenger looks about and waves at the park below
    ride_along(lib, b, "Copy_Montgolfiere", runs,
               lambda c, sp: keyed_layers(c, runs, lambda fr: (char_pic(sp, ("lookleft", "wave", "lookright", "seated")
                                                                        [(fr - 1) // 30]), seated(0, 22, 0, 0.72)), step=n),
               lambda fr: state(*float_offset(fr)), step=4)
    keyed_layers(b, runs, at("act1_basket_front"), step=4)


# ---------------------------------------------------------------- build

def build_rides(lib):
    build_swing(lib)
    build_horse(lib)
    build_carousel(lib)
    build_slide(lib)
    build_seesaw(lib)
    build_bush(lib)
    build_hopscotch(lib)
    build_station(lib)
    build_gate(lib)
    build_bridges(lib)
    build_balloons(lib)
    build_trees(lib)
    build_signs(lib)
    build_clock(lib)
    build_ball(lib)
    build_montgolfiere(lib)
