"""The beach (ACT2) laid out as one picture: the sea with the lighthouse, the boat, the buoys and
the balls, the railway along the shore and the car's promenade road crossing it, and the sand in
front with the palms, the parasols over their towels, the bench, the bushes, the vine, the
chest with its coins, the letter dials and the sand heaps; the plane and the birds in the sky.

The track is a long U along the shore that closes behind the stage's right edge: the train runs
left along the back rails, round the bend at the left and right again along the front rails,
and leaves the stage for a short while. The car's road runs between the two rails from the
right edge, turns down over the front rails at the level crossing and leaves at the bottom; it
closes off the stage too, so the car meets the train at one crossing only.

Frame facts the toy's code relies on (checked when the library is built):
  the locomotive is close before the crossing at its frame 340; the last wagon (Wagon2, 44
  frames behind it) has cleared the crossing by its own frame 410;
  the car stands in front of the gate at its frame 230 and is in sight at its start frame 75;
  the train at its start frames (244, 222, 200) stands in sight on the back rails.
"""
import beach_rides as rides
import park
import park_rides
import svg
import track
from svg import f

W, H = 1024, 768

BACK_Y, FRONT_Y = 452, 548
BEND_X = 118                     # centre of the bend at the left
OFF_X = 1160                     # centre of the bend hidden behind the right edge
TRAIN_FRAMES = 420
LOCO_AT_CROSSING, LAST_WAGON_CLEAR = 340, 410
LOCO_NOSE, WAGON_HALF = 52, 56

CROSS_X = 330                    # where the road crosses the front rails
ROAD_Y = FRONT_Y - 32            # the road runs close to the front rails, clear of the back ones
ROAD_W = 44
ROAD_OFF_Y = 880                 # the road's hidden return, under the stage
CAR_FRAMES = 360
CAR_STOP, CAR_START = 230, 75
GATE_BEFORE = 14


def depth(y):
    """Scale of a thing standing at stage height y on the beach."""
    return 0.8 + (y - BACK_Y) * 0.0018


def rails_points():
    """Along the back rails heading left, round the left bend, along the front rails heading
    right, round the hidden bend."""
    return track.oval(BEND_X, OFF_X, BACK_Y, FRONT_Y, (FRONT_Y - BACK_Y) / 2 * 1.6, from_back=True)


TRACK = track.Loop(rails_points())
TRAIN_STEP = TRACK.length / TRAIN_FRAMES
# the locomotive's nose at frame 340 is this far before the road
WARNING = 70
_FRONT_START = TRACK.where(lambda x, y: y == FRONT_Y and x >= BEND_X)
_W340 = _FRONT_START + (CROSS_X - ROAD_W / 2 - WARNING - LOCO_NOSE * depth(FRONT_Y) - BEND_X)
TRAIN_W0 = _W340 - (LOCO_AT_CROSSING - 1) * TRAIN_STEP


# a little larger than the park's: the wagons at the back of the beach are still a finger's target
train_at, loco_at = track.train(TRACK, TRAIN_W0, TRAIN_STEP, depth, park_rides.LOCO_UP, scale=1.08)


# the road: in from the right between the rails, down over the front rails, out at the bottom
ROAD_CORNERS = [(OFF_X + 40, ROAD_Y), (CROSS_X, ROAD_Y), (CROSS_X, ROAD_OFF_Y), (OFF_X + 40, ROAD_OFF_Y)]
GATE = (CROSS_X - ROAD_W / 2 - 26, FRONT_Y - GATE_BEFORE)
ROAD = track.Loop(park.rounded_loop(ROAD_CORNERS, 12))
_STOP_W = ROAD.where(lambda x, y: x == CROSS_X and y >= GATE[1] - 6)
CAR_SPEED = 3.6                   # px per frame in sight
_ENTRY_W = ROAD.where(lambda x, y: x <= W + 70)
_EXIT_W = ROAD.where(lambda x, y: x == CROSS_X and y >= H + 90)
CAR_ENTRY = CAR_STOP - round((_STOP_W - _ENTRY_W) / CAR_SPEED)
CAR_EXIT = CAR_STOP + round((_EXIT_W - _STOP_W) / CAR_SPEED)


def car_world(fr):
    """Steady in sight, and quick along the hidden part of the loop."""
    fr = (fr - 1) % CAR_FRAMES + 1
    if CAR_ENTRY <= fr <= CAR_EXIT:
        return _STOP_W + (fr - CAR_STOP) * CAR_SPEED
    hidden = ROAD.length - (_EXIT_W - _ENTRY_W)
    n = CAR_FRAMES - (CAR_EXIT - CAR_ENTRY)
    k = (fr - CAR_EXIT) % CAR_FRAMES
    return _EXIT_W + hidden * k / n


def car_at(fr):
    x, y, dx, dy = ROAD.at(car_world(fr))
    return x, y, depth(min(y, 620)) * 0.92, track.facing(dx, dy)


# ---------------------------------------------------------------- the car: the park's, painted green

CAR_VIEWS = park_rides.car_views("act2_car")


def car_pictures(lib):
    park_rides.car_pictures(lib, "act2_car", svg.GREEN)


# ---------------------------------------------------------------- the ground

def draw_ground(d):
    """The promenade road and the track bed on the sand, without outlines."""
    road = "M%s,%s H%s Q%s,%s %s,%s V%s" % (f(W + 10), f(ROAD_Y), f(CROSS_X + 22), f(CROSS_X), f(ROAD_Y),
                                            f(CROSS_X), f(ROAD_Y + 22), f(H + 10))
    d.stroke(road, "#C9B38A", ROAD_W + 8)
    d.stroke(road, "#E6D3A8", ROAD_W)
    d.stroke(road, svg.WHITE, 3, dash="12 14", opacity=0.8)
    ry = (FRONT_Y - BACK_Y) / 2
    rails = "M%s,%s H%s A%s,%s 0 0,0 %s,%s H%s" % (f(W + 20), f(BACK_Y), f(BEND_X), f(ry * 1.6), f(ry), f(BEND_X),
                                                   f(FRONT_Y), f(W + 20))
    d.stroke(rails, "#B89A78", 26, opacity=0.9, cap="butt")
    d.stroke(rails, svg.WOOD_SHADE, 20, dash="5 7", cap="butt")
    for off in (-6, 6):
        d.stroke(rails, svg.METAL_SHADE, 3.5, transform="translate(0,%s)" % f(off), cap="butt")
        d.stroke(rails, svg.METAL, 1.5, transform="translate(0,%s)" % f(off - 1), cap="butt")
    # the crossing: planks over the rails where the road goes across
    d.rect(CROSS_X - ROAD_W / 2, FRONT_Y - 13, ROAD_W, 26, "#E6D3A8")
    for k in (-7, 0, 7):
        d.rect(CROSS_X - ROAD_W / 2, FRONT_Y + k - 2, ROAD_W, 3, "#C9B38A")
    for k in (-6, 6):
        d.stroke("M%s,%sH%s" % (f(CROSS_X - ROAD_W / 2), f(FRONT_Y + k), f(CROSS_X + ROAD_W / 2)), svg.METAL_SHADE, 3)


# ---------------------------------------------------------------- placement

def at(x, y, scale=None):
    sc = depth(y) if scale is None else scale
    return dict(x=x, y=y, scaleX=sc, scaleY=sc)


PHARE = (800, 414)
BOAT_CENTRE = (560, 352)
BUOYS = [(206, 428), (660, 386)]
BALLS = (92, 366)
PLANE = (470, 196)
# things on the sand, far ones first: instance, symbol, foot on the ground, scale
SAND_THINGS = [
    ("Tree_1", "ACT2_PalmTree", (26, 574), 0.9),
    ("Castle", "ACT2_Castle", (486, 606), 0.85),
    ("Liane_1", "Liane0", (178, 652), 0.8),
    ("Parasol1", "ACT2_Parasol_1", (610, 656), 0.85),
    ("Parasol2", "ACT2_Parasol_2", (772, 660), 0.85),
    ("Parasol3", "ACT2_Parasol_3", (934, 664), 0.85),
    ("Tree_2", "ACT2_PalmTree", (1040, 650), -0.85),
    ("Towel1", "Towel0", (596, 684), 0.95),
    ("Towel2", "Towel0", (758, 688), 0.95),
    ("Towel3", "Towel0", (920, 692), 0.95),
    ("Bush_2", "Bush_B0", (52, 758), 0.8),
    ("Bench", "ACT2_Bench", (452, 748), 0.92),
    ("Sand_2", "Sand_A", (446, 768), 0.9),
    ("Sand_1", "Sand_A", (560, 766), 0.9),
    ("Tresor", "Tresor", (680, 760), 0.85),
    ("Bush_1", "Bush_B0", (246, 764), 0.78),
]
LETTERS = [(790, 768), (866, 768), (942, 768)]
COINS = [(542, 632), (478, 655), (296, 574), (694, 600), (856, 624)]
CHARACTER_SPOTS = [(84, 676), (186, 700), (405, 662), (300, 706), (992, 676)]
# each block stands in front of what it covers: block, x, y, scale
BLOCKS = [
    ("Block_Phare", 806, 420, 0.8),
    ("Block_Parasol1", 617, 656, 0.8), ("Block_Parasol2", 782, 652, 0.8), ("Block_Parasol3", 934, 654, 0.8),
    ("Block_Bush_1", 246, 766, 0.7), ("Block_Bush_2", 52, 764, 0.7),
    ("Block_Tresor", 680, 760, 0.75),
]


def problems(lib):
    """The frame facts of the module's docstring, measured on the drawings."""
    out = []
    half_road = ROAD_W / 2

    def edge(fr, half):
        x, y, sc, hd = train_at(fr)
        return x + hd * half * sc, y, hd

    nose, y, hd = edge(LOCO_AT_CROSSING, LOCO_NOSE)
    gap = CROSS_X - half_road - nose
    if not (y == FRONT_Y and hd > 0 and 20 < gap < 220):
        out.append("the locomotive at its frame %d is %.0f px before the crossing" % (LOCO_AT_CROSSING, gap))
    tail, y, hd = edge(LAST_WAGON_CLEAR, -WAGON_HALF)
    if not (y == FRONT_Y and tail > CROSS_X + half_road):
        out.append("the last wagon has not cleared the crossing by its frame %d" % LAST_WAGON_CLEAR)
    for fr in (244, 222, 200):
        x, y, _, _ = train_at(fr)
        if not (y == BACK_Y and 60 < x < W - 60):
            out.append("the train at frame %d stands out of sight at %.0f" % (fr, x))
    x, y, _, view = car_at(CAR_STOP)
    if not (x == CROSS_X and view == "down" and 0 < GATE[1] - y <= 8):
        out.append("the car at its frame %d is not in front of the gate (%.0f, %.0f)" % (CAR_STOP, x, y))
    x, y, _, _ = car_at(CAR_START)
    if not (80 < x < W - 80 and y == ROAD_Y):
        out.append("the car at its start frame stands out of sight at %.0f" % x)
    if not (CAR_ENTRY > 1 and CAR_EXIT < CAR_FRAMES):
        out.append("the car's loop does not fit its %d frames" % CAR_FRAMES)
    return out


def build(lib):
    rides.build_all(lib)
    park_rides.build_train(lib, loco_at, train_at, frames=TRAIN_FRAMES, prefix="ACT2",
                           paints=(svg.BLUE, svg.ORANGE, svg.RED, svg.YELLOW))
    park_rides.build_car(lib, car_at, frames=CAR_FRAMES, name="ACT2_Car", views=CAR_VIEWS, pictures=car_pictures,
                         copies="Copy_ACT2_Car")
    ground = park_rides.picture(lib, "act2_ground", (0, 0, W, H), draw_ground)
    s = lib.symbols["ACT2"]
    s.character_spots = CHARACTER_SPOTS
    # the sea and what floats on it
    s.layer(instance="Sea", symbol="ACT2_Sea")
    s.layer(instance="Phare", symbol="ACT2_LightHouse", **at(*PHARE, scale=1.05))
    s.layer(instance="Balls", symbol="ACT2_WaterBalls", x=BALLS[0], y=BALLS[1], scaleX=1.1, scaleY=1.1)
    s.layer(instance="Boat", symbol="ACT2_Boat", x=BOAT_CENTRE[0], y=BOAT_CENTRE[1])
    for i, (x, y) in enumerate(BUOYS):
        s.layer(instance="Bouee%d" % (i + 1), symbol="ACT2_Bouee", **at(x, y, 0.8))
    # the railway and the road: the car and the gate stand between the rails, behind the
    # train on the front rails and clear of the train on the back ones
    s.layer(picture=ground, touchable=False)
    s.layer(instance="CrossingTop", symbol="ACT1_Crossing", **at(*GATE))
    s.layer(instance="Car_B", symbol="ACT2_Car")
    s.layer(instance="Wagon2", symbol="ACT2_Wagon")
    s.layer(instance="Wagon1", symbol="ACT2_Wagon")
    s.layer(instance="Locomotive", symbol="ACT2_Loco")
    # the sand
    for name, sym, (x, y), sc in SAND_THINGS:
        if name == "Tresor":
            for i, (lx, ly) in enumerate(LETTERS):
                s.layer(instance="Letter_%d" % (i + 1), symbol="Letters", **at(lx, ly, 0.88))
        s.layer(instance=name, symbol=sym, x=x, y=y, scaleX=sc, scaleY=abs(sc))
    for i, (x, y) in enumerate(COINS):
        s.layer(instance="Money%d" % (i + 1), symbol="Tresor_Money", x=x, y=y)
    for name, x, y, sc in BLOCKS:
        s.layer(instance=name, symbol=name, **at(x, y, sc))
    # the sky: the plane under its propeller clip, and the birds' nest of timers
    s.layer(instance="Plane", symbol="ACT2_Plane", x=PLANE[0], y=PLANE[1])
    s.layer(instance="Plane_Helice", symbol="ACT2_Plane_Helice", x=PLANE[0], y=PLANE[1])
    s.layer(instance="Birds", symbol="Birds", x=-120, y=0)
    found = problems(lib)
    if found:
        raise ValueError("the beach breaks its frame facts:\n  " + "\n  ".join(found))
