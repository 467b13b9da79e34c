"""What the scenes' vehicles run along: closed polylines walked at a steady speed, the oval of
rails they share, and which way a vehicle faces."""
import math


class Loop:
    """A closed polyline walked at a steady speed. With depth(y), the speed is steady in the world,
    so slower on screen further back; without it, steady on screen."""

    def __init__(self, pts, depth=None):
        self.pts = pts
        self.cum = [0.0]
        n = len(pts)
        for i in range(n):
            a, b = pts[i], pts[(i + 1) % n]
            step = math.dist(a, b)
            if depth is not None:
                step /= depth((a[1] + b[1]) / 2)
            self.cum.append(self.cum[-1] + step)
        self.length = self.cum[-1]

    def at(self, w):
        """(x, y, dx, dy) at distance w along the loop."""
        w %= self.length
        lo, hi = 0, len(self.pts)
        while hi - lo > 1:
            m = (lo + hi) // 2
            if self.cum[m] <= w:
                lo = m
            else:
                hi = m
        a, b = self.pts[lo], self.pts[(lo + 1) % len(self.pts)]
        u = (w - self.cum[lo]) / max(1e-9, self.cum[lo + 1] - self.cum[lo])
        return a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u, b[0] - a[0], b[1] - a[1]

    def where(self, pred):
        """Distance of the first point for which pred(x, y) holds."""
        for i, p in enumerate(self.pts):
            if pred(*p):
                return self.cum[i]
        raise ValueError("no such point on the loop")


def oval(x0, x1, back_y, front_y, rx, from_back=False):
    """The rails' middle line: straights at back_y and front_y between x0 and x1, half ellipses of
    half-width rx round the ends. It runs right along the front and left along the back, starting
    at the front's left end, or at the back's right end when from_back."""
    cy, ry = (back_y + front_y) / 2, (front_y - back_y) / 2
    front, right, back, left = [], [], [], []
    x = x0
    while x < x1:
        front.append((x, front_y))
        x += 5
    for i in range(40):
        a = math.pi / 2 - math.pi * i / 40
        right.append((x1 + rx * math.cos(a), cy + ry * math.sin(a)))
    x = x1
    while x > x0:
        back.append((x, back_y))
        x -= 5
    for i in range(40):
        a = -math.pi / 2 - math.pi * i / 40
        left.append((x0 + rx * math.cos(a), cy + ry * math.sin(a)))
    return back + left + front + right if from_back else front + right + back + left


def facing(dx, dy):
    """The view a vehicle heading along (dx, dy) is drawn in."""
    if abs(dx) >= abs(dy):
        return "right" if dx > 0 else "left"
    return "down" if dy > 0 else "up"


def train(loop, w0, step, depth, loco_up, scale=1.0):
    """A train running round loop, its head at w0 on frame 1 and step further each frame:
    train_at(fr) is (x, y, scale, heading) of the rails point under its head at frame fr, and
    loco_at(fr) the same raised by loco_up (at that scale) to where the locomotive hangs."""
    def train_at(fr):
        x, y, dx, _ = loop.at(w0 + (fr - 1) * step)
        return x, y, depth(y) * scale, 1 if dx >= 0 else -1

    def loco_at(fr):
        x, y, sc, hd = train_at(fr)
        return x, y - loco_up * sc, sc, hd

    return train_at, loco_at
