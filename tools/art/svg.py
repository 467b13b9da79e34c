"""SVG drawing helpers: the palette, outlined shapes, shading bands, shadows, gradients.

Every picture is a Doc in its own 1x pixel space (width/height/viewBox equal). Shapes are
plain SVG 1.1 (paths, circles, ellipses, rects, linear and radial gradients, clip paths)
so librsvg renders them the same at any scale.
"""
import math
import re

# ---------------------------------------------------------------- palette

OUTLINE = "#3B2A20"
OUT_W = 4  # outline width at 1x

SKY_DAY = ("#8FD3F4", "#D6F1FF")
SKY_NIGHT = ("#1E2A5A", "#3A4A8C")
GRASS, GRASS_SHADE, GRASS_LIGHT = "#7BC950", "#5AA83B", "#A5DE7A"
SAND, SAND_SHADE = "#F4D58D", "#DDB667"
SEA, SEA_SHADE, FOAM = "#3FA7D6", "#2B7FB0", "#FFFFFF"
WOOD, WOOD_SHADE, WOOD_GRAIN = "#C98B4E", "#8C5A2B", "#A86E38"
WOOD_LIGHT = "#DDA66C"
RED, YELLOW, ORANGE, GREEN, BLUE, VIOLET, PINK = (
    "#E94F37", "#FFD23F", "#F78D25", "#769422", "#35A1C5", "#A22467", "#F7A1C4")
METAL, METAL_SHADE = "#B8C4CC", "#7F8C96"
WHITE = "#FFFFFF"
CHEEK = "#F47C8E"
NOSE_PINK = "#F07C9C"
WATER_DROP = "#4FB8E8"


def f(v):
    """A number as short as it can be written (one decimal)."""
    r = round(float(v), 1)
    if r == int(r):
        return str(int(r))
    return ("%.1f" % r).rstrip("0")


def pts(points):
    return " ".join(f(x) + "," + f(y) for x, y in points)


def mix(c1, c2, t):
    """Colour between c1 and c2 (t = 0 gives c1)."""
    a = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c2[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02X%02X%02X" % tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def shade_of(c, t=0.22):
    return mix(c, "#3B2A20", t)


def light_of(c, t=0.35):
    return mix(c, "#FFFFFF", t)


# ---------------------------------------------------------------- path builders

def smooth_closed(points, tension=1.0):
    """A closed smooth path through points (Catmull-Rom turned into cubic Beziers)."""
    n = len(points)
    d = "M" + f(points[0][0]) + "," + f(points[0][1])
    for i in range(n):
        p0, p1, p2, p3 = points[i - 1], points[i], points[(i + 1) % n], points[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6 * tension, p1[1] + (p2[1] - p0[1]) / 6 * tension)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6 * tension, p2[1] - (p3[1] - p1[1]) / 6 * tension)
        d += "C" + pts([c1, c2, p2])
    return d + "Z"


def smooth_open(points, tension=1.0):
    """An open smooth path through points."""
    n = len(points)
    d = "M" + f(points[0][0]) + "," + f(points[0][1])
    for i in range(n - 1):
        p0 = points[i - 1] if i > 0 else points[0]
        p1, p2 = points[i], points[i + 1]
        p3 = points[i + 2] if i + 2 < n else points[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6 * tension, p1[1] + (p2[1] - p0[1]) / 6 * tension)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6 * tension, p2[1] - (p3[1] - p1[1]) / 6 * tension)
        d += "C" + pts([c1, c2, p2])
    return d


def poly(points, closed=True):
    d = "M" + " L".join(f(x) + "," + f(y) for x, y in points)
    return d + ("Z" if closed else "")


def ellipse_d(cx, cy, rx, ry):
    """An ellipse as path data (so it can be clipped, shaded and outlined like any path)."""
    return ("M%s,%sA%s,%s 0 1,1 %s,%sA%s,%s 0 1,1 %s,%sZ" %
            (f(cx - rx), f(cy), f(rx), f(ry), f(cx + rx), f(cy), f(rx), f(ry), f(cx - rx), f(cy)))


def rounded_rect_d(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    return ("M%s,%sH%sA%s,%s 0 0,1 %s,%sV%sA%s,%s 0 0,1 %s,%sH%sA%s,%s 0 0,1 %s,%sV%sA%s,%s 0 0,1 %s,%sZ" %
            (f(x + r), f(y), f(x + w - r), f(r), f(r), f(x + w), f(y + r), f(y + h - r), f(r), f(r),
             f(x + w - r), f(y + h), f(x + r), f(r), f(r), f(x), f(y + h - r), f(y + r), f(r), f(r),
             f(x + r), f(y)))


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    out = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def rotate_pt(p, deg, c=(0, 0)):
    a = math.radians(deg)
    x, y = p[0] - c[0], p[1] - c[1]
    return (c[0] + x * math.cos(a) - y * math.sin(a), c[1] + x * math.sin(a) + y * math.cos(a))


# ---------------------------------------------------------------- opacity

_LONE_SHAPE = re.compile(r'<(?:path|circle|ellipse|rect)\b[^<>]*/>')
_ATTR = re.compile(r'\s([a-z-]+)="([^"]*)"')


def paint_opacity(body):
    """`body` with each lone shape's `opacity` moved onto the one paint it has (fill-opacity or
    stroke-opacity): the same pixels, but the rasteriser draws a shape with `opacity` through a
    scratch surface as large as the whole picture, which for a background at 2x is 12 MB and
    eight times the drawing time. A shape painting both fill and stroke keeps it (where they
    overlap, one opacity over both differs from two)."""
    def one(m):
        el = m.group(0)
        attrs = dict(_ATTR.findall(el))
        if "opacity" not in attrs or "fill-opacity" in attrs or "stroke-opacity" in attrs:
            return el
        fills = attrs.get("fill", "black") != "none"  # an unset fill paints black
        strokes = attrs.get("stroke", "none") != "none"
        if fills == strokes:
            return el
        own = "fill-opacity" if fills else "stroke-opacity"
        return re.sub(r'(\s)opacity="', r'\1%s="' % own, el, count=1)
    return _LONE_SHAPE.sub(one, body)


# ---------------------------------------------------------------- the document

class Doc:
    """One SVG picture. `prefix` keeps its gradient and clip ids unique across pictures."""

    def __init__(self, width, height, prefix):
        self.w, self.h = width, height
        self.prefix = prefix
        self.defs = []
        self.body = []
        self._n = 0

    def uid(self, kind):
        self._n += 1
        return "%s-%s%d" % (self.prefix, kind, self._n)

    def add(self, s):
        self.body.append(s)
        return self

    # --- paint servers

    def linear(self, stops, x1=0, y1=0, x2=0, y2=1, user=False):
        gid = self.uid("g")
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        self.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s"%s>%s</linearGradient>' % (
            gid, f(x1), f(y1), f(x2), f(y2), units, self._stops(stops)))
        return "url(#%s)" % gid

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, user=False, fx=None, fy=None):
        gid = self.uid("r")
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        foc = ""
        if fx is not None:
            foc = ' fx="%s" fy="%s"' % (f(fx), f(fy))
        self.defs.append('<radialGradient id="%s" cx="%s" cy="%s" r="%s"%s%s>%s</radialGradient>' % (
            gid, f(cx), f(cy), f(r), foc, units, self._stops(stops)))
        return "url(#%s)" % gid

    @staticmethod
    def _stops(stops):
        out = []
        for s in stops:
            off, col = s[0], s[1]
            op = ' stop-opacity="%s"' % f(s[2]) if len(s) > 2 else ""
            out.append('<stop offset="%s" stop-color="%s"%s/>' % (f(off), col, op))
        return "".join(out)

    def clip(self, d):
        cid = self.uid("c")
        self.defs.append('<clipPath id="%s"><path d="%s"/></clipPath>' % (cid, d))
        return "url(#%s)" % cid

    # --- shapes

    def path(self, d, fill="none", stroke=None, sw=OUT_W, opacity=None, extra=""):
        a = ['d="%s"' % d, 'fill="%s"' % fill]
        if stroke:
            a.append('stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (stroke, f(sw)))
        if opacity is not None:
            a.append('opacity="%s"' % f(opacity))
        if extra:
            a.append(extra)
        return self.add("<path %s/>" % " ".join(a))

    def outlined(self, d, fill, sw=OUT_W):
        """A flat shape with the brown outline."""
        return self.path(d, fill, OUTLINE, sw)

    def shaded(self, d, fill, shade=None, light=None, off=(-3, -4), light_spot=None, sw=OUT_W):
        """A shape lit from the top left: a darker band along its lower right edge, an optional
        soft highlight spot near the upper left, and the outline on top."""
        shade = shade or shade_of(fill)
        cp = self.clip(d)
        self.path(d, shade)
        g = ['<g clip-path="%s">' % cp,
             '<path d="%s" fill="%s" transform="translate(%s,%s)"/>' % (d, fill, f(off[0]), f(off[1]))]
        if light_spot:
            cx, cy, rx, ry = light_spot[:4]
            rot = light_spot[4] if len(light_spot) > 4 else -30
            g.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" opacity="0.55" transform="rotate(%s %s %s)"/>' % (
                f(cx), f(cy), f(rx), f(ry), light or light_of(fill), f(rot), f(cx), f(cy)))
        g.append("</g>")
        self.add("".join(g))
        self.path(d, "none", OUTLINE, sw)
        return self

    def limb(self, points, width, fill, smooth=True, sw=OUT_W, cap="round"):
        """A rounded limb (arm, leg, tail, letter stroke) along a line: an outline-coloured wide
        stroke under a narrower coloured one, which gives an outlined capsule."""
        d = smooth_open(points) if (smooth and len(points) > 2) else poly(points, False)
        self.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="%s" stroke-linejoin="round"/>' % (
            d, OUTLINE, f(width + 2 * sw), cap))
        self.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="%s" stroke-linejoin="round"/>' % (
            d, fill, f(width), cap))
        return d

    def stroke(self, d, colour, width, opacity=None, cap="round", dash=None, transform=None):
        extra = ' stroke-dasharray="%s"' % dash if dash else ""
        if transform:
            extra += ' transform="%s"' % transform
        op = ' opacity="%s"' % f(opacity) if opacity is not None else ""
        return self.add('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="%s" stroke-linejoin="round"%s%s/>' % (
            d, colour, f(width), cap, extra, op))

    def circle(self, cx, cy, r, fill, stroke=None, sw=OUT_W, opacity=None):
        s = ' stroke="%s" stroke-width="%s"' % (stroke, f(sw)) if stroke else ""
        op = ' opacity="%s"' % f(opacity) if opacity is not None else ""
        return self.add('<circle cx="%s" cy="%s" r="%s" fill="%s"%s%s/>' % (f(cx), f(cy), f(r), fill, s, op))

    def ellipse(self, cx, cy, rx, ry, fill, stroke=None, sw=OUT_W, opacity=None, rot=0):
        s = ' stroke="%s" stroke-width="%s"' % (stroke, f(sw)) if stroke else ""
        op = ' opacity="%s"' % f(opacity) if opacity is not None else ""
        t = ' transform="rotate(%s %s %s)"' % (f(rot), f(cx), f(cy)) if rot else ""
        return self.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"%s%s%s/>' % (
            f(cx), f(cy), f(rx), f(ry), fill, s, op, t))

    def rect(self, x, y, w, h, fill, r=0, stroke=None, sw=OUT_W, opacity=None):
        s = ' stroke="%s" stroke-width="%s"' % (stroke, f(sw)) if stroke else ""
        op = ' opacity="%s"' % f(opacity) if opacity is not None else ""
        rr = ' rx="%s"' % f(r) if r else ""
        return self.add('<rect x="%s" y="%s" width="%s" height="%s"%s fill="%s"%s%s/>' % (
            f(x), f(y), f(w), f(h), rr, fill, s, op))

    def shadow(self, cx, cy, rx, ry, opacity=0.22):
        """The flat ground shadow under anything that stands."""
        return self.ellipse(cx, cy, rx, ry, OUTLINE, opacity=opacity)

    def group(self, transform=None, opacity=None, clip=None):
        a = []
        if transform:
            a.append('transform="%s"' % transform)
        if opacity is not None:
            a.append('opacity="%s"' % f(opacity))
        if clip:
            a.append('clip-path="%s"' % clip)
        self.add("<g %s>" % " ".join(a) if a else "<g>")
        return _Closer(self)

    def text(self):
        defs = "<defs>%s</defs>" % "".join(self.defs) if self.defs else ""
        body = paint_opacity("".join(self.body))
        return ('<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="%s" height="%s" viewBox="0 0 %s %s">%s%s</svg>\n' % (
            f(self.w), f(self.h), f(self.w), f(self.h), defs, body))


class _Closer:
    def __init__(self, doc):
        self.doc = doc

    def __enter__(self):
        return self.doc

    def __exit__(self, *exc):
        self.doc.add("</g>")
        return False


# ---------------------------------------------------------------- common motifs

def drop_d(cx, cy, r):
    """A water drop, pointed at the top, round at the bottom."""
    return ("M%s,%sC%s,%s %s,%s %s,%sA%s,%s 0 1,1 %s,%sC%s,%s %s,%s %s,%sZ" % (
        f(cx), f(cy - r * 2.1), f(cx + r * 0.3), f(cy - r * 1.4), f(cx + r), f(cy - r * 0.7), f(cx + r), f(cy),
        f(r), f(r), f(cx - r), f(cy), f(cx - r), f(cy - r * 0.7), f(cx - r * 0.3), f(cy - r * 1.4), f(cx), f(cy - r * 2.1)))


def water_drop(doc, cx, cy, r, outline=True):
    d = drop_d(cx, cy, r)
    doc.path(d, WATER_DROP, OUTLINE if outline else None, 2.5 if r < 6 else 3)
    doc.ellipse(cx - r * 0.35, cy - r * 0.2, r * 0.25, r * 0.4, WHITE, rot=20)


def cloud_d(cx, cy, w, h):
    """A puffy cloud: a flat bottom and round bumps."""
    bumps = [(-0.5, 0.1, 0.32), (-0.22, -0.25, 0.38), (0.12, -0.35, 0.42), (0.42, -0.05, 0.32)]
    d = ""
    for bx, by, br in bumps:
        d += ellipse_d(cx + bx * w, cy + by * h, br * w, br * w * (h / w) * 1.6)
    d += rounded_rect_d(cx - 0.75 * w, cy - 0.1 * h, 1.5 * w, 0.45 * h, 0.22 * h)
    return d


def cloud(doc, cx, cy, w, h, fill="#FFFFFF", shade="#E3F1FA"):
    """A background cloud (no outline): white with a pale lower band."""
    doc.path(cloud_d(cx, cy, w, h), shade)
    doc.path(cloud_d(cx - 2, cy - 4, w, h), fill)


def sun(doc, cx, cy, r, rays=12, face=True, wink=False, ray_len=None, outline=True):
    """A friendly sun: round rays and a smiling face."""
    ray_len = ray_len or r * 0.55
    so = OUTLINE if outline else None
    for i in range(rays):
        a = math.radians(i * 360 / rays)
        tip = (cx + (r + ray_len) * math.cos(a), cy + (r + ray_len) * math.sin(a))
        l = (cx + (r * 0.8) * math.cos(a - 0.2), cy + (r * 0.8) * math.sin(a - 0.2))
        rr = (cx + (r * 0.8) * math.cos(a + 0.2), cy + (r * 0.8) * math.sin(a + 0.2))
        doc.path(poly([l, tip, rr]), ORANGE, so, 3)
    d = ellipse_d(cx, cy, r, r)
    if outline:
        doc.shaded(d, YELLOW, "#F5B82E", "#FFF0A0", off=(-r * 0.12, -r * 0.14),
                   light_spot=(cx - r * 0.4, cy - r * 0.45, r * 0.3, r * 0.18))
    else:
        doc.path(d, YELLOW)
    if face:
        ex = r * 0.33
        ey = cy - r * 0.12
        doc.ellipse(cx - ex, ey, r * 0.09, r * 0.14, OUTLINE)
        if wink:
            doc.stroke("M%s,%sQ%s,%s %s,%s" % (f(cx + ex - r * 0.14), f(ey + r * 0.02), f(cx + ex), f(ey - r * 0.14),
                                              f(cx + ex + r * 0.14), f(ey + r * 0.02)), OUTLINE, max(2.5, r * 0.07))
        else:
            doc.ellipse(cx + ex, ey, r * 0.09, r * 0.14, OUTLINE)
        doc.circle(cx - ex - r * 0.03, ey - r * 0.05, r * 0.035, WHITE)
        if not wink:
            doc.circle(cx + ex - r * 0.03, ey - r * 0.05, r * 0.035, WHITE)
        doc.ellipse(cx - r * 0.55, cy + r * 0.2, r * 0.14, r * 0.09, CHEEK, opacity=0.6)
        doc.ellipse(cx + r * 0.55, cy + r * 0.2, r * 0.14, r * 0.09, CHEEK, opacity=0.6)
        doc.stroke("M%s,%sQ%s,%s %s,%s" % (f(cx - r * 0.3), f(cy + r * 0.22), f(cx), f(cy + r * 0.55),
                                          f(cx + r * 0.3), f(cy + r * 0.22)), OUTLINE, max(2.5, r * 0.07))
