"""Where a scene's characters stand at its start: whole on the stage, and clear of the rails, the
roads and the blocks, so that none of them hides what starts the train or a block to open, and
none is cut off by the stage's edge.

Measured on the drawn part of each character's standing pose (its picture's canvas has margins
for the other poses), at the scale of the scene's layer."""
import math

import country
import park
import town

W, H = 1024, 768
# the drawn box of each standing pose around its origin (at scale 1): ears, tail and feet included
DRAWN = {"Mirou": (-32, -81, 54, 42), "Cochon": (-43, -71, 42, 42), "Lapin": (-32, -109, 35, 42),
         "Ecureuil": (-32, -87, 65, 42), "Renard": (-39, -89, 87, 42)}


def _layer_box(lib, L, frame=1):
    k = L["keys"][0]
    x, y = k.get("x", 0), k.get("y", 0)
    sx, sy = k.get("scaleX", 1), k.get("scaleY", 1)
    if "picture" in L:
        p = lib.pictures[L["picture"]]
        inner = (-p["originX"], -p["originY"], p["width"] - p["originX"], p["height"] - p["originY"])
    else:
        inner = symbol_box(lib, L["symbol"], frame)
        if inner is None:
            return None
    xs = [x + inner[0] * sx, x + inner[2] * sx]
    ys = [y + inner[1] * sy, y + inner[3] * sy]
    return min(xs), min(ys), max(xs), max(ys)


def symbol_box(lib, name, frame=1):
    """The box of what a symbol shows on a frame, in its own space (first keys only)."""
    boxes = []
    for L in lib.symbols[name].json().get("layers", []):
        if not L.get("from", 1) <= frame <= L.get("to", 1):
            continue
        b = _layer_box(lib, L)
        if b:
            boxes.append(b)
    if not boxes:
        return None
    return (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes))


def _near(box, pts, half, closed):
    """Whether a band of half-width half(y) along the polyline comes into the box."""
    n = len(pts)
    for i in range(n if closed else n - 1):
        (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
        steps = max(1, int(math.dist((ax, ay), (bx, by)) / 3))
        for k in range(steps + 1):
            x, y = ax + (bx - ax) * k / steps, ay + (by - ay) * k / steps
            h = half(y)
            if box[0] - h < x < box[2] + h and box[1] - h < y < box[3] + h:
                return True
    return False


def _scenes():
    t_rails = [(line.pts, False) for line in (town.MAIN, town.LONG, town.SHORT)]
    t_roads = [(town.ROAD_C.pts, True), (town.ROAD_D.pts, True)]
    c_rails = [(country.TRACK.pts, True)]
    c_roads = [(country.ROAD.pts, True)]
    # the rails' ballast is 22 px wide in the town; the park's rails, 24 px at the front, narrow with depth
    return {"ACT3": (t_rails, lambda y: 11, t_roads, lambda y: town.ROAD_W / 2),
            "ACT4": (c_rails, lambda y: 12 * park.depth(y), c_roads, lambda y: park.ROAD_W * park.depth(y) / 2)}


def problems(lib):
    out = []
    for scene, (rails, rail_half, roads, road_half) in _scenes().items():
        layers = lib.symbols[scene].json()["layers"]
        blocks = [(L["instance"], _layer_box(lib, L)) for L in layers if L.get("instance", "").startswith("Block_")]
        for L in layers:
            name = L.get("instance")
            if name not in DRAWN:
                continue
            k = L["keys"][0]
            sc = k.get("scaleX", 1)
            d = DRAWN[name]
            box = (k["x"] + d[0] * sc, k["y"] + d[1] * sc, k["x"] + d[2] * sc, k["y"] + d[3] * sc)
            where = "%s: %s at (%s, %s)" % (scene, name, k["x"], k["y"])
            if box[0] < 0 or box[1] < 0 or box[2] > W or box[3] > H:
                out.append(where + " is cut off by the stage's edge")
            if any(_near(box, pts, rail_half, closed) for pts, closed in rails):
                out.append(where + " stands on the rails")
            if any(_near(box, pts, road_half, closed) for pts, closed in roads):
                out.append(where + " stands on a road")
            for b, bb in blocks:
                if bb and park.overlap(box, bb):
                    out.append(where + " stands over " + b)
    return out
