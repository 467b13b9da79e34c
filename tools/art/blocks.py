"""The wooden reveal blocks: a handful of painted cube drawings, each a clip with a little wiggle
now and then, and one symbol per block class placing one of them as its child `Block`.

A block's origin is the middle of its foot on the ground, so scenes stand it where the thing
it covers stands. Cubes are drawn in a three-quarter view (front, top and right side) and
leaned a few degrees, so they look stacked by a child rather than by a machine.
"""
import math

import svg
from svg import OUTLINE, WHITE, f
from lib import key

# every reveal block class of the scenes, as the toy's code names them
SCENE_BLOCKS = [
    "Block_Balancoire", "Block_Baloon1", "Block_Baloon2", "Block_Baloon3", "Block_Baloon4", "Block_Bush_1",
    "Block_Bush_2", "Block_Chaise1", "Block_Chaise2", "Block_Chaise_Table", "Block_Cheval", "Block_Clou_1",
    "Block_Clou_2", "Block_Clou_3", "Block_Elevator", "Block_FireWork_1", "Block_FireWork_2", "Block_FireWork_3",
    "Block_Flower_1", "Block_Flower_2", "Block_Flower_3", "Block_Fruit_1", "Block_Fruit_2", "Block_Fruit_3",
    "Block_House_1", "Block_House_2", "Block_Marelle", "Block_Panneau_1", "Block_Panneau_2", "Block_Parasol1",
    "Block_Parasol2", "Block_Parasol3", "Block_Phare", "Block_Pyramide", "Block_Rainbow", "Block_Sapin",
    "Block_TapeCul", "Block_Toboggan", "Block_Tourniquet", "Block_Train_Station", "Block_Tree_1", "Block_Tree_2",
    "Block_Tree_1B", "Block_Tree_2B", "Block_Tresor", "Block_WindMill",
]
TITLE_BLOCKS = ["Block_ACT0_%d" % n for n in range(1, 7)]

# signs and trees stand tall, so their blocks are two cubes stacked
TALL_WORDS = ("Panneau", "Tree", "Sapin", "Phare")

# (name, front width, front height, depth, lean in degrees, paint, motif)
CUBES = [
    ("A", 90, 86, 28, -4, svg.RED, "star"),
    ("B", 84, 82, 26, 3, svg.BLUE, "circle"),
    ("C", 96, 90, 30, -2, svg.YELLOW, "heart"),
    ("D", 86, 84, 28, 5, svg.GREEN, "star"),
    ("E", 92, 88, 28, -5, svg.VIOLET, "circle"),
    ("F", 88, 84, 26, 2, svg.ORANGE, "heart"),
]
# (name, bottom cube, top cube, how far the top one sits off centre)
STACKS = [
    ("Tall_A", (92, 84, 28, -2, svg.YELLOW, "star"), (68, 64, 22, 6, svg.RED, "circle"), -4),
    ("Tall_B", (94, 86, 28, 3, svg.BLUE, "heart"), (66, 62, 22, -5, svg.ORANGE, "star"), 5),
]
# the title screen's six, one per paint
SMALL = [
    ("Small_1", 62, 60, 20, -4, svg.RED, "star"),
    ("Small_2", 58, 58, 18, 3, svg.YELLOW, "circle"),
    ("Small_3", 64, 62, 20, -2, svg.BLUE, "heart"),
    ("Small_4", 60, 58, 20, 5, svg.GREEN, "circle"),
    ("Small_5", 62, 60, 20, -5, svg.VIOLET, "star"),
    ("Small_6", 58, 56, 18, 2, svg.ORANGE, "heart"),
]

SIDE = svg.mix(svg.WOOD, svg.WOOD_SHADE, 0.55)


def rounded_poly(points, r):
    """A closed polygon with its corners rounded off by r."""
    n = len(points)
    d = ""
    for i in range(n):
        p0, p1, p2 = points[i - 1], points[i], points[(i + 1) % n]
        a = _towards(p1, p0, r)
        b = _towards(p1, p2, r)
        d += ("M" if i == 0 else "L") + svg.pts([a]) + "Q" + svg.pts([p1, b])
    return d + "Z"


def _towards(p, q, r):
    dx, dy = q[0] - p[0], q[1] - p[1]
    dist = math.hypot(dx, dy) or 1
    r = min(r, dist / 2)
    return (p[0] + dx / dist * r, p[1] + dy / dist * r)


def heart_d(cx, cy, s):
    return ("M%s,%sC%s,%s %s,%s %s,%sC%s,%s %s,%s %s,%sC%s,%s %s,%s %s,%sC%s,%s %s,%s %s,%sZ" % (
        f(cx), f(cy + s * 0.9),
        f(cx - s * 0.4), f(cy + s * 0.55), f(cx - s), f(cy + s * 0.2), f(cx - s), f(cy - s * 0.3),
        f(cx - s), f(cy - s * 0.85), f(cx - s * 0.2), f(cy - s * 0.95), f(cx), f(cy - s * 0.4),
        f(cx + s * 0.2), f(cy - s * 0.95), f(cx + s), f(cy - s * 0.85), f(cx + s), f(cy - s * 0.3),
        f(cx + s), f(cy + s * 0.2), f(cx + s * 0.4), f(cy + s * 0.55), f(cx), f(cy + s * 0.9)))


def draw_motif(d, cx, cy, size, paint, motif):
    light = svg.light_of(paint, 0.4)
    shade = svg.shade_of(paint, 0.2)
    if motif == "star":
        shape = svg.smooth_closed(svg.star_points(cx, cy + size * 0.05, size, size * 0.5), 0.25)
        spot = (cx - size * 0.3, cy - size * 0.3, size * 0.22, size * 0.12)
    elif motif == "heart":
        shape = heart_d(cx, cy, size * 0.85)
        spot = (cx - size * 0.45, cy - size * 0.45, size * 0.2, size * 0.12)
    else:
        shape = svg.ellipse_d(cx, cy, size * 0.78, size * 0.78)
        spot = (cx - size * 0.3, cy - size * 0.35, size * 0.25, size * 0.14)
    d.shaded(shape, paint, shade, light, off=(-2, -3), light_spot=spot, sw=3.5)
    if motif == "circle":
        # a painted ring inside the disc, the way toy blocks are decorated
        d.ellipse(cx, cy, size * 0.42, size * 0.42, "none", WHITE, size * 0.12, opacity=0.85)


def draw_cube(d, ground_x, ground_y, w, h, depth, lean, paint, motif):
    """One cube whose front face stands on (ground_x, ground_y), the middle of its whole width."""
    dx, dy = depth * 0.62, -depth * 0.5
    x0 = ground_x - (w + dx) / 2
    y0 = ground_y - h
    with d.group(transform="rotate(%s %s %s)" % (f(lean), f(ground_x), f(ground_y))):
        outline = [(x0, y0 + h), (x0, y0), (x0 + dx, y0 + dy), (x0 + w + dx, y0 + dy), (x0 + w + dx, y0 + h + dy),
                   (x0 + w, y0 + h)]
        d.path(rounded_poly(outline, 7), SIDE, OUTLINE, svg.OUT_W)
        top = rounded_poly([(x0 + 2, y0), (x0 + dx + 2, y0 + dy + 1), (x0 + w + dx - 1, y0 + dy + 1), (x0 + w, y0)], 5)
        d.path(top, svg.WOOD_LIGHT)
        # grain along the top and the side
        for i in (0.35, 0.7):
            d.stroke("M%s,%sL%s,%s" % (f(x0 + w * i + 4), f(y0 - 2), f(x0 + w * i + dx - 2), f(y0 + dy + 3)),
                     svg.WOOD, 2)
            d.stroke("M%s,%sQ%s,%s %s,%s" % (f(x0 + w + dx * i), f(y0 + dy * i + 8), f(x0 + w + dx * i + 3),
                                             f(y0 + h * 0.5 + dy * i), f(x0 + w + dx * i), f(y0 + h + dy * i - 8)),
                     svg.shade_of(SIDE, 0.15), 2)
        d.stroke("M%s,%sL%s,%s" % (f(x0 + w), f(y0), f(x0 + w + dx), f(y0 + dy)), OUTLINE, 3)
        front = svg.rounded_rect_d(x0, y0, w, h, 8)
        d.shaded(front, svg.WOOD, svg.WOOD_GRAIN, svg.WOOD_LIGHT, off=(-4, -5),
                 light_spot=(x0 + w * 0.22, y0 + h * 0.16, w * 0.16, h * 0.07, -10))
        cp = d.clip(front)
        with d.group(clip=cp):
            for i, yy in enumerate((0.22, 0.55, 0.84)):
                y = y0 + h * yy
                bend = (-1) ** i * 4
                d.stroke("M%s,%sQ%s,%s %s,%sT%s,%s" % (f(x0 - 2), f(y), f(x0 + w * 0.3), f(y + bend), f(x0 + w * 0.55),
                                                        f(y), f(x0 + w + 2), f(y - bend * 0.5)),
                         svg.WOOD_GRAIN, 2, opacity=0.7)
            # a knot in the wood, low on the left
            d.ellipse(x0 + w * 0.16, y0 + h * 0.78, 4, 2.5, "none", svg.WOOD_GRAIN, 2, opacity=0.8)
        d.path(front, "none", OUTLINE, svg.OUT_W)
        draw_motif(d, x0 + w / 2, y0 + h * 0.5, min(w, h) * 0.35, paint, motif)
    return (x0, y0, dx, dy)


def add_cube_picture(lib, pid, cubes, offset=0):
    """cubes: one (w, h, depth, lean, paint, motif) or a bottom and a top one."""
    bottom = cubes[0]
    w, h, depth = bottom[:3]
    width = w + depth * 0.62 + 24
    height = h + depth * 0.5 + 22 + (cubes[1][1] + cubes[1][2] * 0.5 + 6 if len(cubes) > 1 else 0)
    gx, gy = width / 2, height - 10
    d = svg.Doc(round(width), round(height), pid)
    d.shadow(gx + 4, gy - depth * 0.18, (w + depth * 0.62) / 2 + 6, depth * 0.25 + 6)
    x0, y0, dx, dy = draw_cube(d, gx, gy, *bottom)
    if len(cubes) > 1:
        # the top cube stands on the middle of the bottom one's top face
        tx = gx + offset + dx * 0.25
        ty = y0 + dy * 0.45 + 2
        draw_cube(d, tx, ty, *cubes[1])
    lib.add_picture(pid, d, origin=(round(gx), round(gy)))
    return pid


def add_block_clip(lib, name, pid, frames):
    """The touchable block: it rests, then wiggles on its foot once a loop, asking to be touched."""
    s = lib.add_symbol(name, frames=frames)
    w = frames - 16
    s.layer(picture=pid, keys=[
        key(1), key(w, tween="easeInOut"),
        key(w + 4, rotation=-3, scaleX=1.03, scaleY=0.95, tween="easeInOut"),
        key(w + 8, rotation=3, scaleX=0.98, scaleY=1.04, tween="easeInOut"),
        key(w + 12, rotation=-1.5, scaleX=1, scaleY=1, tween="easeInOut"),
        key(frames, rotation=0)])
    return name


def place(lib, name, clip):
    s = lib.add_symbol(name, frames=1)
    s.layer(instance="Block", symbol=clip)


def build(lib):
    regular = []
    # loops of different lengths, so blocks standing side by side soon wiggle at different times
    for i, (n, w, h, depth, lean, paint, motif) in enumerate(CUBES):
        pid = add_cube_picture(lib, "block_wood_" + n.lower(), [(w, h, depth, lean, paint, motif)])
        regular.append(add_block_clip(lib, "Block_Wood_" + n, pid, 88 + 13 * i))
    tall = []
    for i, (n, bottom, top, offset) in enumerate(STACKS):
        pid = add_cube_picture(lib, "block_wood_" + n.lower(), [bottom, top], offset)
        tall.append(add_block_clip(lib, "Block_Wood_" + n, pid, 97 + 17 * i))
    small = []
    for i, (n, w, h, depth, lean, paint, motif) in enumerate(SMALL):
        pid = add_cube_picture(lib, "block_wood_" + n.lower(), [(w, h, depth, lean, paint, motif)])
        small.append(add_block_clip(lib, "Block_Wood_" + n, pid, 80 + 11 * i))

    n_tall = 0
    n_regular = 0
    for name in SCENE_BLOCKS:
        if any(word in name for word in TALL_WORDS):
            place(lib, name, tall[n_tall % len(tall)])
            n_tall += 1
        else:
            place(lib, name, regular[n_regular % len(regular)])
            n_regular += 1
    for name, clip in zip(TITLE_BLOCKS, small):
        place(lib, name, clip)
