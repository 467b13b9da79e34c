"""The park (ACT1) laid out as one picture: the railway loop and the road loop with their two
level crossings, the station behind the track, the rides on the lawn in front, the props at
the sides and the hot-air balloon in the sky.

The ground is drawn in a gentle perspective: things further back (higher on the stage) are
smaller, by depth(y). The train runs round the track at one world speed, so on screen it is
slower at the back; the car's road loop crosses the track twice, going round the track's
right end.

Frame facts the toy's code relies on (checked by the tests of this module):
  the locomotive reaches the bottom crossing at its frame 60 and the top one at 230; the last
  wagon, 49 frames behind it, has cleared them by its frames 120 and 300;
  the car stands in front of the top gate at its frame 80 and of the bottom gate at 172;
  the station meets the locomotive only while it runs along the back of the loop.
"""
import math

import park_rides as rides
import svg
import track
from svg import f
from lib import key

W, H = 1024, 768

# the track: straight stretches at the back and the front, half ellipses at the ends
BACK_Y, FRONT_Y = 408, 488
TRACK_X0, TRACK_X1 = 150, 695
END_RX = 66
TRAIN_FRAMES = 360
LOCO_FRAME_BOTTOM, LOCO_FRAME_TOP = 60, 230
# how far ahead of the road the locomotive's nose is when the gate starts to close
WARNING = 30
LOCO_NOSE, WAGON_HALF = 52, 56

# the road loop: the far road behind the track, the inner road between the stretches, the
# near road in front, and a bend up the right-hand side round the track's end
FAR_Y, INNER_Y, NEAR_Y, ROAD_RIGHT_X = 316, 448, 532, 872
ROAD_W = 46
CAR_FRAMES = 240
CAR_STOP_TOP, CAR_STOP_BOTTOM = 80, 172
GATE_BEFORE = 14  # the gate's foot stands this far before the rails, on the car's side
# behind the track the car waits further back, clear of the wagons' tops: closer, it would
# look as if it sat on a wagon standing on the crossing
GATE_BEFORE_TOP = 64


def depth(y):
    """Scale of a thing standing on the ground at stage height y."""
    return 0.74 + (y - BACK_Y) * 0.002


def rails_points(x0=TRACK_X0, x1=TRACK_X1):
    """The rails' middle line: the front stretch heading right, up the right end, the back
    stretch heading left, down the left end."""
    return track.oval(x0, x1, BACK_Y, FRONT_Y, END_RX)


TRACK = track.Loop(rails_points(), depth)
TRAIN_STEP = TRACK.length / TRAIN_FRAMES
# the bottom crossing is placed by eye; the top one follows from the locomotive's frames
CROSS_BOTTOM_X = 385
_W60 = TRACK.where(lambda x, y: y == FRONT_Y and x >= CROSS_BOTTOM_X - ROAD_W * depth(FRONT_Y) / 2
                   - LOCO_NOSE * depth(FRONT_Y) - WARNING)
TRAIN_W0 = _W60 - (LOCO_FRAME_BOTTOM - 1) * TRAIN_STEP
CROSS_TOP_X = round(TRACK.at(TRAIN_W0 + (LOCO_FRAME_TOP - 1) * TRAIN_STEP)[0]
                    - ROAD_W * depth(BACK_Y) / 2 - LOCO_NOSE * depth(BACK_Y) - WARNING)
train_at, loco_at = track.train(TRACK, TRAIN_W0, TRAIN_STEP, depth, rides.LOCO_UP)
WAGON_SCALE = 1.15  # a wagon at the far bend is still a finger's target


def wagon_at(fr):
    x, y, sc, hd = train_at(fr)
    return x, y, sc * WAGON_SCALE, hd


def road_corners():
    """The road loop's corners, in the car's direction of travel."""
    return [(CROSS_TOP_X, FAR_Y), (CROSS_TOP_X, INNER_Y), (CROSS_BOTTOM_X, INNER_Y), (CROSS_BOTTOM_X, NEAR_Y),
            (ROAD_RIGHT_X, NEAR_Y), (ROAD_RIGHT_X, FAR_Y)]


def rounded_loop(corners, r, step=4.0):
    """Points along a closed polygon whose corners are rounded with radius r."""
    n = len(corners)
    pts = []
    for i in range(n):
        p0, p1, p2 = corners[i - 1], corners[i], corners[(i + 1) % n]
        d0 = (p1[0] - p0[0], p1[1] - p0[1])
        d1 = (p2[0] - p1[0], p2[1] - p1[1])
        l0, l1 = math.hypot(*d0), math.hypot(*d1)
        a = (p1[0] - d0[0] / l0 * r, p1[1] - d0[1] / l0 * r)
        b = (p1[0] + d1[0] / l1 * r, p1[1] + d1[1] / l1 * r)
        # the arc from a to b as a quadratic curve about the corner
        for k in range(9):
            t = k / 8
            pts.append(((1 - t) ** 2 * a[0] + 2 * (1 - t) * t * p1[0] + t * t * b[0],
                        (1 - t) ** 2 * a[1] + 2 * (1 - t) * t * p1[1] + t * t * b[1]))
        # then the straight on to the next corner's arc
        c = (p2[0] - d1[0] / l1 * r, p2[1] - d1[1] / l1 * r)
        seg = math.dist(b, c)
        for k in range(1, int(seg // step)):
            t = k * step / seg
            pts.append((b[0] + (c[0] - b[0]) * t, b[1] + (c[1] - b[1]) * t))
    return pts


ROAD = track.Loop(rounded_loop(road_corners(), 18), depth)
GATE_TOP = (CROSS_TOP_X, BACK_Y - GATE_BEFORE_TOP)
GATE_BOTTOM = (CROSS_BOTTOM_X, FRONT_Y - GATE_BEFORE)
# the car's wheels stop just short of the barrier's line on the road
_STOP_TOP = ROAD.where(lambda x, y: x == CROSS_TOP_X and y >= GATE_TOP[1] - 5)
_STOP_BOTTOM = ROAD.where(lambda x, y: x == CROSS_BOTTOM_X and y >= GATE_BOTTOM[1] - 5)


def steady_between(fr, frames, fa, fb, wa, wb, length):
    """World distance at frame fr of a vehicle that drives steadily from wa (its frame fa) to wb
    (its frame fb) and, on the rest of its loop, speeds up and slows down again smoothly."""
    fr = (fr - 1) % frames + 1
    inner_frames = fb - fa
    inner = wb - wa
    v = inner / inner_frames
    if fa <= fr <= fb:
        return wa + v * (fr - fa)
    n = frames - inner_frames
    k = (fr - fb) % frames
    # speed v + (peak - v) sin^2(pi t) over the outer part adds up to its length
    extra = (length - inner) - v * n
    t = k / n
    return wb + v * k + extra * (t - math.sin(2 * math.pi * t) / (2 * math.pi))


def car_world(fr):
    """World distance of the car at frame fr: steady and careful between the crossings."""
    return steady_between(fr, CAR_FRAMES, CAR_STOP_TOP, CAR_STOP_BOTTOM, _STOP_TOP, _STOP_BOTTOM, ROAD.length)


def car_at(fr):
    x, y, dx, dy = ROAD.at(car_world(fr))
    return x, y, depth(y) * 1.03, track.facing(dx, dy)


# ---------------------------------------------------------------- the ground

def rounded_path(corners, r):
    """SVG path data of the same rounded polygon as rounded_loop."""
    n = len(corners)
    d = ""
    for i in range(n):
        p0, p1, p2 = corners[i - 1], corners[i], corners[(i + 1) % n]
        l0 = math.dist(p0, p1)
        l1 = math.dist(p1, p2)
        a = (p1[0] - (p1[0] - p0[0]) / l0 * r, p1[1] - (p1[1] - p0[1]) / l0 * r)
        b = (p1[0] + (p2[0] - p1[0]) / l1 * r, p1[1] + (p2[1] - p1[1]) / l1 * r)
        d += ("M" if i == 0 else "L") + svg.pts([a]) + "Q" + svg.pts([p1, b])
    return d + "Z"


def draw_ground(d, corners=None, x0=TRACK_X0, x1=TRACK_X1, crossings=None):
    """The road and the track bed, drawn on the lawn without outlines (the park's by default)."""
    road = rounded_path(corners or road_corners(), 18)
    # the road's width follows the depth: drawn as strokes of a few widths, clipped by band
    for (y0, y1) in ((0, 400), (400, 470), (470, 520), (520, H)):
        cp = d.clip("M0,%sH%sV%sH0Z" % (f(y0), f(W), f(y1)))
        sc = depth((y0 + y1) / 2 if y1 < H else 540)
        with d.group(clip=cp):
            d.stroke(road, svg.SAND_SHADE, ROAD_W * sc + 6)
            d.stroke(road, svg.SAND, ROAD_W * sc)
    d.stroke(road, svg.light_of(svg.SAND, 0.4), 3, dash="10 14", opacity=0.8)
    ry = (FRONT_Y - BACK_Y) / 2
    rails = "M%s,%sH%sA%s,%s 0 0,0 %s,%sH%sA%s,%s 0 0,0 %s,%sZ" % (
        f(x0), f(FRONT_Y), f(x1), f(END_RX), f(ry), f(x1), f(BACK_Y), f(x0),
        f(END_RX), f(ry), f(x0), f(FRONT_Y))
    d.stroke(rails, "#B89A78", 26, opacity=0.9)
    d.stroke(rails, svg.WOOD_SHADE, 20, dash="5 7", cap="butt")
    for off in (-6, 6):
        d.stroke(rails, svg.METAL_SHADE, 3.5, transform="translate(0,%s)" % f(off))
    for off in (-6, 6):
        d.stroke(rails, svg.METAL, 1.5, transform="translate(0,%s)" % f(off - 1))
    # the crossings: planks across the rails where the road goes over
    for (x, y) in crossings or ((CROSS_TOP_X, BACK_Y), (CROSS_BOTTOM_X, FRONT_Y)):
        sc = depth(y)
        d.rect(x - ROAD_W * sc / 2, y - 12, ROAD_W * sc, 24, svg.SAND)
        for k in (-7, 0, 7):
            d.rect(x - ROAD_W * sc / 2, y + k - 2, ROAD_W * sc, 3, svg.SAND_SHADE)
        d.stroke("M%s,%sH%s" % (f(x - ROAD_W * sc / 2), f(y - 6), f(x + ROAD_W * sc / 2)), svg.METAL_SHADE, 3)
        d.stroke("M%s,%sH%s" % (f(x - ROAD_W * sc / 2), f(y + 6), f(x + ROAD_W * sc / 2)), svg.METAL_SHADE, 3)


# ---------------------------------------------------------------- placement

def at(x, y, scale=None):
    sc = depth(y) if scale is None else scale
    return dict(x=x, y=y, scaleX=sc, scaleY=sc)


# things on the lawn, far ones first: instance, symbol, foot on the ground, scale
LAWN = [
    ("Tree_2", "Tree_A", (992, 520), 0.9),
    ("Panneau_2", "Panneau_A", (922, 578), 0.8),
    ("Balancoire", "Balancoire_A", (318, 618), 0.85),
    ("Cheval", "Cheval_A", (655, 620), 0.9),
    ("Toboggan", "Toboggan_A", (112, 626), 0.85),
    ("Tourniquet", "Tourniquet_A", (505, 632), 0.9),
    ("TapeCul_A", "TapeCul_A00", (850, 652), 0.9),
    ("TapeCul_B", "TapeCul_B00", (850, 652), 0.9),
    ("Marelle", "ACT1_Marelle", (600, 738), 0.95),
    ("Panneau_1", "Panneau_A", (246, 744), 0.8),
    ("Bush_1", "Bush_A0", (50, 748), 0.9),
    ("Bush_2", "Bush_A0", (988, 750), 0.9),
]
# the balloons are tied to posts behind the track, so they float over it
BALLOONS = [(118, 356), (414, 400), (752, 404), (836, 400)]
# right of the inner road, so that the car is seen there (it starts on it, at its frame 130)
BRIDGES = [(590, FRONT_Y + 6), (664, FRONT_Y + 6), (738, FRONT_Y + 2)]
BRIDGE_SCALE = 0.85  # each a little smaller than its depth makes it, so that the three stand clear of the car
# each block stands in front of what it covers: block, x, y, scale
BLOCKS = [
    ("Block_Train_Station", 292, BACK_Y - 4, 1.0),
    ("Block_Baloon1", 118, 362, 0.63), ("Block_Baloon2", 414, 406, 0.6),
    ("Block_Baloon3", 752, 410, 0.6), ("Block_Baloon4", 836, 406, 0.6),
    ("Block_Tree_1", 22, 500, 0.72), ("Block_Tree_2", 984, 528, 0.8),
    ("Block_Panneau_2", 922, 584, 0.7),
    ("Block_Balancoire", 318, 612, 0.9), ("Block_Cheval", 648, 610, 0.8),
    ("Block_Toboggan", 112, 622, 0.9), ("Block_Tourniquet", 505, 598, 0.85),
    ("Block_TapeCul", 832, 632, 0.85), ("Block_Marelle", 600, 744, 0.75),
    ("Block_Panneau_1", 246, 750, 0.7), ("Block_Bush_1", 50, 754, 0.75), ("Block_Bush_2", 988, 756, 0.75),
]
# the ball rests in the front, clear of the slide's foot where riders land
BALL_FLOOR = 690
STATION = (250, BACK_Y - 18)
CLOCK = (368, BACK_Y - 14)
# a tall station clock: at its depth's scale the face would be smaller than a finger (64 px)
CLOCK_SCALE = 1.1
BALL_X = 420
MONTGOLFIERE = (566, 280)
MONTGOLFIERE_SCALE = 1.15  # the basket a finger's target
BIRDS = (-60, -80)


def picture_box(lib, pid, x, y, sx, sy):
    p = lib.pictures[pid]
    xs = [x - p["originX"] * sx, x + (p["width"] - p["originX"]) * sx]
    ys = [y - p["originY"] * sy, y + (p["height"] - p["originY"]) * sy]
    return min(xs), min(ys), max(xs), max(ys)


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def problems(lib):
    """The frame facts of the module's docstring, measured on the drawings."""
    out = []

    def front_edge(fr, half):
        x, y, sc, hd = train_at(fr)
        return x + hd * half * sc, hd

    for name, cross_x, y, loco_fr, last_fr in (("bottom", CROSS_BOTTOM_X, FRONT_Y, LOCO_FRAME_BOTTOM, 120),
                                               ("top", CROSS_TOP_X, BACK_Y, LOCO_FRAME_TOP, 300)):
        half_road = ROAD_W * depth(y) / 2
        nose, hd = front_edge(loco_fr, LOCO_NOSE)
        gap = (cross_x - half_road - nose) if hd > 0 else (nose - cross_x - half_road)
        if not 0 < gap < 60:
            out.append("the locomotive at its frame %d is %.0f px from the %s crossing" % (loco_fr, gap, name))
        # the last wagon, 49 frames behind the locomotive, at its own frame
        tail, hd = front_edge(last_fr, -WAGON_HALF)
        if (tail - (cross_x + half_road)) * hd < 0:
            out.append("the last wagon has not cleared the %s crossing by its frame %d" % (name, last_fr))
    for fr, (gx, gy) in ((CAR_STOP_TOP, GATE_TOP), (CAR_STOP_BOTTOM, GATE_BOTTOM)):
        x, y, _, _ = car_at(fr)
        if not (x == gx and 0 < gy - y <= 8):
            out.append("the car at its frame %d is not in front of the gate at %s" % (fr, (gx, gy)))
    sc = depth(STATION[1])
    station = picture_box(lib, "act1_station", STATION[0], STATION[1], sc, sc)
    calls = []
    for fr in range(1, TRAIN_FRAMES + 1):
        x, y, sc, hd = loco_at(fr)
        if overlap(station, picture_box(lib, "act1_loco", x, y, sc * hd, sc)):
            calls.append((fr, train_at(fr)[1]))
    # a train going by in front of the waiting station must not call it
    if not any(y == BACK_Y for _, y in calls) or any(y > (BACK_Y + FRONT_Y) / 2 for _, y in calls):
        out.append("the station should meet the locomotive behind the track only: %s" % calls[:3])
    return out


def build(lib):
    rides.build_rides(lib)
    rides.build_train(lib, loco_at, wagon_at)
    rides.build_car(lib, car_at)
    ground = rides.picture(lib, "act1_ground", (0, 0, W, H), draw_ground)
    s = lib.symbols["ACT1"]
    s.layer(picture=ground, touchable=False)
    # behind the track: the car (it only ever waits behind a gate or drives in front of the
    # rails where no train is), the gates, the station and its clock, the balloons' posts
    s.layer(instance="Car_A", symbol="ACT1_Car")
    # the first tree stands behind the track's left end: a train there is drawn over its leaves
    s.layer(instance="Tree_1", symbol="Tree_A", **at(30, 436, 0.8))
    for inst, (gx, gy) in (("CrossingTop", GATE_TOP), ("CrossingBottom", GATE_BOTTOM)):
        s.layer(instance=inst, symbol="ACT1_Crossing", **at(gx - ROAD_W * depth(gy) / 2 - 6, gy))
    s.layer(instance="Train_Station", symbol="Train_Station0", **at(*STATION))
    s.layer(instance="Clock", symbol="Train_Station_Clock", **at(*CLOCK, scale=CLOCK_SCALE))
    for i, (x, y) in enumerate(BALLOONS):
        s.layer(instance="Baloon%d" % (i + 1), symbol="ACT1_Baloon_%d" % (i + 1), **at(x, y, 0.9))
    # the train runs between the two halves of each bridge
    for i, (x, y) in enumerate(BRIDGES):
        s.layer(instance="Bridge_%d_Down" % (i + 1), symbol="ACT1_Bridge_Down", **at(x, y, depth(y) * BRIDGE_SCALE))
    s.layer(instance="Wagon2", symbol="ACT1_Wagon")
    s.layer(instance="Wagon1", symbol="ACT1_Wagon")
    s.layer(instance="Locomotive", symbol="ACT1_Loco")
    for i, (x, y) in enumerate(BRIDGES):
        s.layer(instance="Bridge_%d_Top" % (i + 1), symbol="ACT1_Bridge_Top", **at(x, y, depth(y) * BRIDGE_SCALE))
    for name, sym, (x, y), sc in LAWN:
        s.layer(instance=name, symbol=sym, **at(x, y, sc))
    for name, x, y, sc in BLOCKS:
        if name in lib.symbols:
            s.layer(instance=name, symbol=name, **at(x, y, sc))
    # the flock: birds enter from the left, over the rides and blocks, under the things a child
    # drags; their heights (100..599 below the flock's origin) start in the sky
    s.layer(instance="Birds", symbol="Birds", x=BIRDS[0], y=BIRDS[1])
    s.layer(instance="Balle_Shadow", symbol="ACT1_Balle_Shadow", x=BALL_X, y=BALL_FLOOR + 30)
    s.layer(instance="Balle", symbol="MecaBalle", x=BALL_X, y=BALL_FLOOR, scaleX=1.15, scaleY=1.15)
    # the hot-air balloon last, up in the sky: its basket under its envelope
    s.layer(instance="Montgolfiere", symbol="ACT1_Montgolfiere", x=MONTGOLFIERE[0], y=MONTGOLFIERE[1],
            scaleX=MONTGOLFIERE_SCALE, scaleY=MONTGOLFIERE_SCALE)
    s.layer(instance="Montgolfiere_Balloon", symbol="ACT1_Montgolfiere_Balloon", x=MONTGOLFIERE[0], y=MONTGOLFIERE[1],
            scaleX=MONTGOLFIERE_SCALE, scaleY=MONTGOLFIERE_SCALE)
    found = problems(lib)
    if found:
        raise ValueError("the park breaks its frame facts:\n  " + "\n  ".join(found))
