"""The countryside (ACT4) laid out as one picture: the factory behind the left end of the track,
the railway loop with its two level crossings and the farm truck's road, the windmill and the
hills on the horizon, the meadow in front with flowers, fruit trees, chairs and table, nails,
the hump and the sign, three clouds drifting across the sky.

The ground uses the park's perspective (park.depth) and its track and road shapes.

Frame facts the toy's code relies on (checked by problems()):
  the locomotive reaches the bottom crossing at its frame 405 and the top one at 300; the last
  wagon (Wagon3, 74 frames behind) has cleared them by its frames 35 and 395;
  at the start (locomotive 75, wagons 50, 25, 1) the train stands across the bottom crossing;
  the truck stands in front of the bottom gate at its frame 120 and of the top gate at 230.
"""
import country_props as props
import park
import park_rides as rides
import scenes
import svg
import track
from park import at, depth, BACK_Y, FRONT_Y, ROAD_W, GATE_BEFORE, LOCO_NOSE, WAGON_HALF, WARNING
from svg import f

W, H = 1024, 768

TRACK_X0, TRACK_X1 = 170, 830
TRAIN_FRAMES = 420
TRAIN_SCALE = 0.9
LOCO_FRAME_BOTTOM, LOCO_FRAME_TOP = 405, 300
WAGON3_OPENS_BOTTOM, WAGON3_OPENS_TOP = 35, 395
WAGON3_BEHIND = 74
START = {"Locomotive": 75, "Wagon1": 50, "Wagon2": 25, "Wagon3": 1}

FAR_Y, INNER_Y, NEAR_Y, ROAD_LEFT_X = 366, 448, 540, 62
TRUCK_FRAMES = 300
TRUCK_STOP_BOTTOM, TRUCK_STOP_TOP = 120, 230
TRUCK_START = 95
# how far along the inner road, from the top gate to the bottom one, the truck stands at its start
INNER_SHARE = 0.5

TRACK = track.Loop(park.rails_points(TRACK_X0, TRACK_X1), depth)
TRAIN_STEP = TRACK.length / TRAIN_FRAMES
CROSS_BOTTOM_X = 360
_W405 = TRACK.where(lambda x, y: y == FRONT_Y and x >= CROSS_BOTTOM_X - ROAD_W * depth(FRONT_Y) / 2
                    - LOCO_NOSE * TRAIN_SCALE * depth(FRONT_Y) - WARNING)
TRAIN_W0 = _W405 - (LOCO_FRAME_BOTTOM - 1) * TRAIN_STEP
CROSS_TOP_X = round(TRACK.at(TRAIN_W0 + (LOCO_FRAME_TOP - 1) * TRAIN_STEP)[0]
                    - ROAD_W * depth(BACK_Y) / 2 - LOCO_NOSE * TRAIN_SCALE * depth(BACK_Y) - WARNING)


train_at, loco_at = track.train(TRACK, TRAIN_W0, TRAIN_STEP, depth, rides.LOCO_UP, TRAIN_SCALE)


def road_corners():
    """The truck's loop: down across the top crossing, along the inner road, down across the
    bottom crossing, along the near road and up round the track's left end to the far road."""
    return [(CROSS_TOP_X, FAR_Y), (CROSS_TOP_X, INNER_Y), (CROSS_BOTTOM_X, INNER_Y), (CROSS_BOTTOM_X, NEAR_Y),
            (ROAD_LEFT_X, NEAR_Y), (ROAD_LEFT_X, FAR_Y)]


ROAD = track.Loop(park.rounded_loop(road_corners(), 18), depth)
# the gates stand on the truck's side of the rails, above them; its wheels stop just short
GATE_TOP = (CROSS_TOP_X, BACK_Y - GATE_BEFORE)
GATE_BOTTOM = (CROSS_BOTTOM_X, FRONT_Y - GATE_BEFORE)
_STOP_TOP = ROAD.where(lambda x, y: x == CROSS_TOP_X and y >= GATE_TOP[1] - 5)
_STOP_BOTTOM = ROAD.where(lambda x, y: x == CROSS_BOTTOM_X and y >= GATE_BOTTOM[1] - 5)


def truck_at(fr):
    # from the bottom gate round by the left to the top gate, then over the inner road back; each
    # part is driven gently slower towards its gate (the road's loop starts at the top crossing)
    fr = (fr - TRUCK_STOP_BOTTOM) % TRUCK_FRAMES
    outer = TRUCK_STOP_TOP - TRUCK_STOP_BOTTOM
    ease = lambda t: 0.4 * t + 0.6 * rides.smooth(t)
    if fr <= outer:
        w0, w1, t = _STOP_BOTTOM, _STOP_TOP + ROAD.length, fr / outer
        w = w0 + (w1 - w0) * ease(t)
    else:
        # over the inner road the truck takes its time, so that on its start frame it stands in
        # view on the open road, clear of the wagons and the gate it then drives up to
        w0, w1, t = _STOP_TOP, _STOP_BOTTOM, (fr - outer) / (TRUCK_FRAMES - outer)
        start = (TRUCK_START - TRUCK_STOP_TOP) % TRUCK_FRAMES / (TRUCK_FRAMES - outer)
        if t <= start:
            share = INNER_SHARE * ease(t / start)
        else:
            share = INNER_SHARE + (1 - INNER_SHARE) * ease((t - start) / (1 - start))
        w = w0 + (w1 - w0) * share
    x, y, dx, dy = ROAD.at(w)
    return x, y, depth(y) * 0.9, track.facing(dx, dy)


# ---------------------------------------------------------------- the background

def country_bg(lib):
    d = svg.Doc(W, H, "act4_bg")
    park_sky = svg.SKY_DAY
    g = d.linear([(0, park_sky[0]), (1, park_sky[1])], 0, 0, 0, 340, user=True)
    d.rect(0, 0, W, H, g)
    # distant hills and patchwork fields towards the horizon
    scenes.hills(d, [(0, 334), (240, 306), (520, 330), (760, 312), (1024, 326)], svg.GRASS_LIGHT)
    scenes.hills(d, [(0, 350), (320, 340), (640, 356), (1024, 342)], "#9ED36B")
    fields = [(0, 180, "#F2D16B"), (180, 420, "#7BC950"), (420, 640, "#E9B949"), (640, 860, "#A5DE7A"),
              (860, 1024, "#F2D16B")]
    for (x0, x1, col) in fields:
        b0, b1 = x0 + (x0 - 512) * 0.2, x1 + (x1 - 512) * 0.2
        d.path("M%s,352 L%s,352 L%s,420 L%s,420Z" % (f(x0), f(x1), f(b1), f(b0)), col)
        for k in range(1, 5):
            t = k / 5
            d.stroke("M%s,354 L%s,420" % (f(x0 + (x1 - x0) * t), f(b0 + (b1 - b0) * t)), svg.shade_of(col, 0.12), 3)
    scenes.hills(d, [(0, 400), (340, 392), (700, 404), (1024, 394)], svg.GRASS)
    scenes.hills(d, [(0, 600), (400, 586), (800, 600), (1024, 590)], "#74C34B")
    scenes.flowers(d, [(250, 742), (440, 700), (610, 690), (735, 760), (990, 690), (20, 660), (330, 560)])
    scenes.tufts(d, [(120, 620), (520, 560), (700, 720), (940, 620), (380, 740)])
    return lib.add_picture("act4_bg", d)


# ---------------------------------------------------------------- placement

# behind the track, far ones first: instance, symbol, foot, scale
BACK = [
    ("WindMill", "Moulin", (132, 342), 0.74),
    ("Hill_A", "Hill_A", (318, 350), 1),
    ("Hill_C", "Hill_C", (652, 350), 1),
    ("Hill_B", "Hill_B", (540, 354), 1),
    ("Tree_1", "ACT4_Tree_1", (440, 380), 0.66),
    ("Factory", "Factory", (860, 398), 0.9),
]
# the arch over the back stretch, where no car of the train waits at the start: its far face stands
# a little further back, so it peeks out above
ARCH = (606, BACK_Y + 4)
ARCH_FAR = (606, BACK_Y - 14)
# the meadow in front, far ones first
MEADOW = [
    ("Pyramide", "ACT4_Pyramide", (958, 534), 0.8),
    ("Tree_2", "ACT4_Tree_2", (46, 600), 0.7),
    ("Fence", "ACT4_Fence", (680, 560), 0.9),
    ("Flower_1", "ACT4_Flower_1", (360, 606), 0.9),
    ("Flower_3", "ACT4_Flower_3", (526, 604), 0.9),
    ("Flower_2", "ACT4_Flower_2", (444, 632), 0.9),
    ("Chaise1", "ACT4_Chaise", (606, 628), 0.85),
    ("Table", "ACT4_Table", (686, 634), 0.85),
    ("Chaise2", "ACT4_Chaise", (766, 628), -0.85),
    # a fruit's scale is its size (1 full grown), so the fruit trees stand unscaled
    ("Fruit_1", "ACT4_Fruit_1", (846, 650), 1),
    ("Fruit_3", "ACT4_Fruit_3", (990, 668), 1),
    ("Fruit_2", "ACT4_Fruit_2", (918, 652), 1),
    ("Clou_1", "ACT4_Clou", (136, 676), 0.8),
    ("Clou_2", "ACT4_Clou", (250, 706), 0.8),
    ("Clou_3", "ACT4_Clou", (140, 752), 0.8),
    ("Panneau_1", "Panneau_A", (44, 752), 0.74),
    ("DosDane", "DosDane", (972, 756), 0.76),
    ("Numero_1", "ACT4_Numbers", (330, 752), 1),
    ("Numero_2", "ACT4_Numbers", (410, 752), 1),
    ("Numero_3", "ACT4_Numbers", (490, 752), 1),
]
GEARS = [(170, 562), (266, 590)]
BLOCKS = [
    ("Block_WindMill", 132, 352, 0.7), ("Block_Tree_1B", 440, 388, 0.6),
    ("Block_Pyramide", 958, 540, 0.7), ("Block_Tree_2B", 46, 606, 0.7),
    ("Block_Flower_1", 360, 612, 0.62), ("Block_Flower_3", 526, 610, 0.62), ("Block_Flower_2", 444, 638, 0.62),
    ("Block_Chaise1", 606, 634, 0.66), ("Block_Chaise_Table", 686, 640, 0.7), ("Block_Chaise2", 766, 634, 0.66),
    ("Block_Fruit_1", 846, 656, 0.7), ("Block_Fruit_3", 1000, 674, 0.66), ("Block_Fruit_2", 922, 656, 0.7),
    ("Block_Clou_1", 136, 682, 0.62), ("Block_Clou_2", 250, 712, 0.62), ("Block_Clou_3", 140, 758, 0.62),
    ("Block_Panneau_1", 44, 758, 0.6),
]
# the clouds float between the corner buttons or below them (props.cloud_x); their rain lands on the meadow (effects.RAIN_FALL below)
# each cloud drifts in its own height band: the one drawn under another keeps its top always in view
CLOUDS = [("Cloud1", 96), ("Cloud2", 174), ("Cloud3", 252)]
# the characters stand whole on the meadow's front, at the countryside's smaller scale, in front
# of the table and under the fruit trees, clear of every block
CHARACTER_SPOTS = [(720, 712, 0.78), (882, 720, 0.78), (558, 726, 0.78), (792, 732, 0.78), (630, 718, 0.78)]


def problems(lib):
    """The frame facts of the module's docstring, measured on the geometry."""
    out = []

    def edge(fr, half):
        x, y, sc, hd = train_at(fr)
        return x + hd * half * sc, hd

    for name, cross_x, y, loco_fr, last_fr in (("bottom", CROSS_BOTTOM_X, FRONT_Y, LOCO_FRAME_BOTTOM, WAGON3_OPENS_BOTTOM),
                                               ("top", CROSS_TOP_X, BACK_Y, LOCO_FRAME_TOP, WAGON3_OPENS_TOP)):
        half_road = ROAD_W * depth(y) / 2
        nose, hd = edge(loco_fr, LOCO_NOSE)
        gap = (cross_x - half_road - nose) if hd > 0 else (nose - cross_x - half_road)
        if not 0 < gap < 60:
            out.append("the locomotive at its frame %d is %.0f px from the %s crossing" % (loco_fr, gap, name))
        # along the track: the last wagon's tail beyond the far side of the road, by less than half a loop
        w_cross = TRACK.where(lambda x, y_: y_ == y and abs(x - cross_x) < 3)
        w_tail = TRAIN_W0 + (last_fr - 1) * TRAIN_STEP - WAGON_HALF * TRAIN_SCALE
        past = (w_tail - w_cross - half_road / depth(y)) % TRACK.length
        if not 0 < past < TRACK.length / 2:
            out.append("the last wagon has not cleared the %s crossing by its frame %d" % (name, last_fr))
    # across the bottom crossing at the start: the locomotive past it, the last wagon before it
    loco_x = train_at(START["Locomotive"])[0]
    last_x = train_at(START["Wagon3"])[0]
    if not (train_at(START["Wagon3"])[1] == FRONT_Y and last_x < CROSS_BOTTOM_X + ROAD_W < loco_x):
        out.append("the train does not stand across the bottom crossing at the start")
    for fr, (gx, gy) in ((TRUCK_STOP_BOTTOM, GATE_BOTTOM), (TRUCK_STOP_TOP, GATE_TOP)):
        x, y, _, _ = truck_at(fr)
        if not (x == gx and 0 < gy - y <= 8):
            out.append("the truck at its frame %d is not in front of the gate at %s (%s, %s)" % (fr, (gx, gy), x, y))
    return out


def build(lib):
    props.build(lib)
    rides.build_train(lib, loco_at, train_at, frames=TRAIN_FRAMES, prefix="ACT4", loco_symbol="ACT4_Loco0", pad="#8FBF5A")
    rides.build_car(lib, truck_at, frames=TRUCK_FRAMES, name="ACT4_Truck", views=props.TRUCK_VIEWS,
                    pictures=props.truck_pictures, copies="Copy_Truck")
    s = lib.symbols["ACT4"]
    s.layer(instance="Background", picture=country_bg(lib))
    s.character_spots = CHARACTER_SPOTS
    ground = rides.picture(lib, "act4_ground", (0, 0, W, H), lambda d: park.draw_ground(
        d, road_corners(), TRACK_X0, TRACK_X1, ((CROSS_TOP_X, BACK_Y), (CROSS_BOTTOM_X, FRONT_Y))))
    for name, sym, (x, y), sc in BACK:
        s.layer(instance=name, symbol=sym, x=x, y=y, scaleX=sc, scaleY=sc)
    s.layer(picture=ground, touchable=False)
    s.layer(instance="Truck_A", symbol="ACT4_Truck")
    for inst, (gx, gy) in (("CrossingTop", GATE_TOP), ("CrossingBottom", GATE_BOTTOM)):
        s.layer(instance=inst, symbol="ACT1_Crossing", **at(gx - ROAD_W * depth(gy) / 2 - 6, gy))
    s.layer(instance="Arche_Bottom", symbol="ACT4_Arche_Bottom", **at(*ARCH_FAR))
    for w in ("Wagon3", "Wagon2", "Wagon1"):
        s.layer(instance=w, symbol="ACT4_Wagon")
    s.layer(instance="Locomotive", symbol="ACT4_Loco0")
    s.layer(instance="Arche", symbol="ACT4_Arche", **at(*ARCH))
    for name, sym, (x, y), sc in MEADOW:
        s.layer(instance=name, symbol=sym, x=x, y=y, scaleX=sc, scaleY=abs(sc))
    for name, x, y, sc in BLOCKS:
        s.layer(instance=name, symbol=name, **at(x, y, sc))
    for n, (x, y) in enumerate(GEARS + [GEARS[-1]]):
        s.layer(instance="Gear%d" % (n + 1), symbol="ACT4_Gear_%d" % (n + 1), **at(x, y, 0.9))
    s.layer(instance="Birds", symbol="Birds", x=-60, y=-40)
    for n, (name, y) in enumerate(CLOUDS):
        s.layer(instance=name, symbol="ACT4_Cloud_%d" % (n + 1), x=0, y=y)
    found = problems(lib)
    if found:
        raise ValueError("the countryside breaks its frame facts:\n  " + "\n  ".join(found))
