"""Effects, emitters and birds: smoke, flame, fish, splashes, wake, leaf, sparks, sand, feathers,
sparkles, redcurrants, raindrops, coconut, bubble, the four birds and the empty emitter timelines.

The code removes each effect on its end frame, so every animation is over by then. Effects are
drawn around their own origin (the point the code places them at); their motion lives in layer
keys, sampled from small functions of t in [0, 1] so that arcs and sways stay smooth.
"""
import math

import svg
from svg import OUTLINE, WHITE, f
from lib import key

# the four birds and the feathers they shed share a colour: (fill, shade, light, belly)
BIRD_COLOURS = {
    "A": (svg.BLUE, "#267F9E", "#7CC7E0", "#CDEBF5"),
    "B": (svg.RED, "#B8392A", "#F28B78", "#FBD3C8"),
    "C": (svg.YELLOW, "#E0A91F", "#FFE68A", "#FFF5CC"),
    "D": (svg.GRASS, svg.GRASS_SHADE, svg.GRASS_LIGHT, "#DDF2CB"),
}
BIRD_ENDS = {"A": 147, "B": 147, "C": 142, "D": 142}

EMITTERS = {  # symbol: (frames, labels)
    "Cloud_Drop": (12, {"OFF": 1, "ON": 5}),
    "Etoile_45_FX_Sparkles": (6, {"OFF": 1, "ON": 3}),
    "Moulin_FX": (17, {"OFF": 1, "ON": 6}),
    "FX_FireWorks": (10, {"OFF": 1, "ON": 6}),
    "FX_Plouf_Moteur": (8, {"OFF": 1, "ON": 5}),
    "Boat_Plouf": (26, {"ON": 1}),
    "Factory_FX_Chimney": (10, {"OFF": 1, "ON": 5}),
}

# how far a raindrop falls from the cloud that made it before it lands
RAIN_FALL = 430
LIGHT_BLUE = "#8ED8F6"
FOAM_BLUE = "#CFEFFB"


# ---------------------------------------------------------------- motion helpers

def smooth(t):
    return t * t * (3 - 2 * t)


def ease_out(t, p=2.0):
    return 1 - (1 - t) ** p


def fade(t, start):
    """1 until t reaches start, then down to 0 at t = 1."""
    return 1.0 if t <= start else max(0.0, 1 - smooth((t - start) / (1 - start)))


def sampled(first, last, step, fn):
    """Linear keys every `step` frames from first to last (last always included); fn(t) gives the
    placement at t = 0..1 along the span."""
    frames = list(range(first, last, step)) + [last]
    out = []
    for i, fr in enumerate(frames):
        t = (fr - first) / (last - first)
        out.append(key(fr, tween="linear" if i + 1 < len(frames) else None, **fn(t)))
    return out


def trailing_rotation(vx, vy):
    """Rotation that makes a drop's point (drawn upwards) trail behind its motion."""
    return math.degrees(math.atan2(-vx, vy))


def droplet_keys(first, last, dx, up, drop, fade_from=0.6, y0=0.0, x0=0.0):
    """A droplet thrown from (x0, y0): dx sideways, `up` px high at its peak, ending `drop` px
    below where it started."""
    def at(t):
        # a parabola through the start, the peak near the middle and the landing
        y = y0 - 4 * up * t * (1 - t) + drop * t * t
        vy = -4 * up * (1 - 2 * t) + 2 * drop * t
        return dict(x=x0 + dx * t, y=y, rotation=trailing_rotation(dx, vy), alpha=fade(t, fade_from))
    return sampled(first, last, 2, at)


# ---------------------------------------------------------------- drawing helpers

def blob(doc, d, fill, shade, light=None, off=(-3, -4), spot=None, sw=svg.OUT_W):
    """A shape made of several overlapping sub-paths: the outline is drawn under the fill, so the
    seams between the parts do not show; shaded from the top left like svg.shaded."""
    doc.path(d, OUTLINE, OUTLINE, sw * 2)
    cp = doc.clip(d)
    doc.path(d, shade)
    g = ['<g clip-path="%s">' % cp,
         '<path d="%s" fill="%s" transform="translate(%s,%s)"/>' % (d, fill, f(off[0]), f(off[1]))]
    if spot:
        cx, cy, rx, ry = spot
        g.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" opacity="0.6" transform="rotate(-30 %s %s)"/>' % (
            f(cx), f(cy), f(rx), f(ry), light or svg.light_of(fill), f(cx), f(cy)))
    g.append("</g>")
    doc.add("".join(g))


def picture(lib, pid, w, h, origin, draw):
    """A picture drawn by draw(doc) in coordinates centred on its origin."""
    d = svg.Doc(w, h, pid)
    with d.group(transform="translate(%s,%s)" % (f(origin[0]), f(origin[1]))):
        draw(d)
    lib.add_picture(pid, d, origin=origin)
    return pid


def draw_puff(d):
    # smoke stays white and light grey: a tint then paints it one solid colour
    parts = [(0, 5, 18), (-15, 8, 12), (15, 7, 13), (-6, -8, 13), (8, -9, 12)]
    p = "".join(svg.ellipse_d(x, y, r, r) for x, y, r in parts)
    cp = d.clip(p)
    d.path(p, "#DCE4EA")
    d.add('<g clip-path="%s"><path d="%s" fill="%s" transform="translate(-2,-4)"/></g>' % (cp, p, WHITE))
    d.ellipse(-9, -11, 5, 3, WHITE, rot=-25)


def draw_puff_rim(d):
    # a tinted puff's light edge: the puff's outline, a little wider than the puff itself
    parts = [(0, 5, 18), (-15, 8, 12), (15, 7, 13), (-6, -8, 13), (8, -9, 12)]
    p = "".join(svg.ellipse_d(x, y, r, r) for x, y, r in parts)
    d.add('<path d="%s" fill="none" stroke="%s" stroke-width="6" stroke-linejoin="round" opacity="0.9"/>' % (p, WHITE))


def draw_flame(d):
    outer = [(-13, 4), (-7, -1), (0, -2), (7, -1), (13, 4), (11, 17), (6, 31), (2, 45), (0, 55), (-3, 43),
             (-8, 30), (-12, 17)]

    def toward(points, s, cy=6):
        return [(x * s, cy + (y - cy) * s) for x, y in points]
    d.path(svg.smooth_closed(outer), "#EE5A24")
    d.path(svg.smooth_closed(toward(outer, 0.78)), svg.ORANGE)
    d.path(svg.smooth_closed(toward(outer, 0.55)), svg.YELLOW)
    d.path(svg.smooth_closed(toward(outer, 0.3, 4)), "#FFF6D0")


def draw_fish(d):
    # facing right: tail and fin behind the body, then the body with a yellow belly
    d.outlined(svg.smooth_closed([(-18, 0), (-33, -13), (-29, 0), (-33, 13)]), svg.ORANGE)
    d.outlined(svg.smooth_closed([(-8, -11), (0, -21), (10, -19), (12, -10)]), "#E9701A")
    body = svg.smooth_closed([(25, 1), (14, -12), (-4, -14), (-19, -6), (-21, 1), (-18, 8), (-4, 13), (14, 11)])
    cp = d.clip(body)
    d.path(body, "#E9701A")
    d.add('<g clip-path="%s"><path d="%s" fill="%s" transform="translate(-2,-3)"/>'
          '<ellipse cx="2" cy="11" rx="20" ry="8" fill="%s"/>'
          '<ellipse cx="-2" cy="-8" rx="9" ry="3.5" fill="#FFC078" opacity="0.8"/></g>' % (
              cp, body, svg.ORANGE, svg.YELLOW))
    d.path(body, "none", OUTLINE, svg.OUT_W)
    d.stroke("M-6,-8Q-2,0 -6,8", OUTLINE, 2.5)
    d.circle(12, -3, 5.5, WHITE, OUTLINE, 2)
    d.circle(13.5, -3, 3, OUTLINE)
    d.circle(12.3, -4.3, 1.2, WHITE)
    d.ellipse(15, 5, 3, 1.8, svg.CHEEK, opacity=0.7)
    d.stroke("M19,4Q21.5,6 24,3.5", OUTLINE, 2)


def splash_crown_d():
    """A water crown standing on y = 0: five tongues, the middle one the tallest."""
    tongues = [(-27, 20), (-14, 31), (0, 38), (14, 31), (27, 20)]
    valleys = [(-20, 9), (-7, 13), (7, 13), (20, 9)]
    pts = [(-34, 2)]
    for i, (x, h) in enumerate(tongues):
        pts.append((x - 2.5, -h + 5))
        pts.append((x, -h))
        pts.append((x + 2.5, -h + 5))
        if i < len(valleys):
            pts.append((valleys[i][0], -valleys[i][1]))
    pts += [(34, 2), (18, 6), (0, 7), (-18, 6)]
    return svg.smooth_closed(pts, 0.8)


def draw_splash(d):
    crown = splash_crown_d()
    d.shaded(crown, LIGHT_BLUE, svg.SEA, WHITE, off=(-2, -4), light_spot=(-6, -14, 5, 12), sw=3)
    for x, top in ((-14, -31), (0, -38), (14, -31)):
        d.stroke("M%s,%sL%s,%s" % (f(x - 1), f(top + 8), f(x - 1.5), f(top + 16)), WHITE, 2.5)
    for x, y, r in ((-16, -41, 3.5), (1, -48, 4), (17, -40, 3.2)):
        d.circle(x, y, r, LIGHT_BLUE, OUTLINE, 2.5)
        d.circle(x - 1, y - 1, r * 0.35, WHITE)


def draw_ring(d):
    d.ellipse(0, 0, 44, 11, "none", FOAM_BLUE, 7)
    d.ellipse(0, -1, 44, 11, "none", WHITE, 3.5)


def draw_wake(d):
    d.ellipse(0, 0, 56, 16, FOAM_BLUE, opacity=0.4)
    d.ellipse(0, 0, 56, 16, "none", FOAM_BLUE, 8)
    d.ellipse(0, -1, 56, 16, "none", WHITE, 4)
    for i in range(10):
        a = math.radians(i * 36 + 12)
        d.circle(56 * math.cos(a), 16 * math.sin(a) - 1, 3.5 + 1.5 * (i % 3 == 0), WHITE)


def draw_leaf(d):
    leaf = svg.smooth_closed([(-14, 0), (-6, -9), (6, -10), (17, 0), (6, 9), (-6, 8)], 0.9)
    d.stroke("M-20,2Q-17,0 -13,0", OUTLINE, 5)
    d.stroke("M-20,2Q-17,0 -13,0", svg.GRASS_SHADE, 2)
    d.shaded(leaf, svg.GRASS, svg.GRASS_SHADE, svg.GRASS_LIGHT, off=(-2, -3), light_spot=(-2, -5, 6, 2.5, -8), sw=3)
    d.stroke("M-12,0Q2,-1 14,0", svg.GRASS_SHADE, 2)
    for x in (-5, 3):
        d.stroke("M%s,0L%s,-5M%s,0L%s,5" % (f(x), f(x + 4), f(x), f(x + 4)), svg.GRASS_SHADE, 1.6)


def draw_spark(d):
    # white with a soft glow: the firework's tint colours all of it
    glow = d.radial([(0, WHITE, 0.55), (0.6, WHITE, 0.15), (1, WHITE, 0)])
    d.circle(0, 0, 15, glow)
    d.path(svg.poly(svg.star_points(0, 0, 12, 5.5)), WHITE, "#F1F1F1", 1.5)
    d.circle(0, 0, 3, "#FFFDF3")


def draw_splinter(d):
    # a chip of the block's wood, painted on one face
    d.path(svg.rounded_rect_d(-11, -5, 22, 10, 2.5), svg.WOOD, OUTLINE, 2.5)
    d.rect(-8, -3, 9, 3, svg.WOOD_LIGHT)
    d.stroke("M-6,2L7,1", svg.WOOD_GRAIN, 1.5)


def draw_spark_tail(d):
    g = d.linear([(0, WHITE, 0.85), (1, WHITE, 0)])
    d.path("M-3,0Q0,-1.5 3,0L0.6,40L-0.6,40Z", g)


def draw_grain(d, angular=False):
    if angular:
        d.path(svg.poly([(-3.5, -2), (1, -3.5), (3.8, 0), (1.5, 3.2), (-3, 2.5)]), svg.SAND_SHADE, "#A8782F", 1.4)
    else:
        d.ellipse(0, 0, 3.6, 3, svg.SAND_SHADE, "#A8782F", 1.4)
    d.circle(-1, -1, 1, "#F8E6B5")


def draw_feather(d, colours):
    fill, shade, light, _ = colours
    with d.group(transform="scale(1.25)"):
        _feather(d, fill, shade, light)


def _feather(d, fill, shade, light):
    vane = svg.smooth_closed([(1, -24), (7, -15), (8, -1), (5, 12), (1, 19), (-4, 13), (-7, 0), (-6, -14)], 0.95)
    d.shaded(vane, fill, shade, light, off=(-2, -3), light_spot=(-2, -10, 2.5, 7, 10), sw=3)
    # the notches that make it read as a feather, and its quill
    d.stroke("M8,-4L3,-1M-7,5L-2,7", OUTLINE, 2)
    d.stroke("M0,25Q1,4 1,-19", OUTLINE, 4.5)
    d.stroke("M0,25Q1,4 1,-19", light, 2)


def draw_sparkle(d):
    glow = d.radial([(0, "#FFF6B8", 0.6), (0.5, "#FFF6B8", 0.2), (1, "#FFF6B8", 0)])
    d.circle(0, 0, 14, glow)
    d.path(svg.poly(svg.star_points(0, 0, 14, 3.2, n=4)), "#FFE45C", "#FFF8C8", 1.2)
    d.path(svg.poly(svg.star_points(0, 0, 7, 2, n=4, rot=-45)), "#FFF3A0")
    d.circle(0, 0, 3, WHITE)


def draw_redcurrants(d):
    d.stroke("M1,-20Q-1,-14 -1,-8M-1,-14Q4,-11 7,-6M-1,-12Q-5,-8 -7,-4", OUTLINE, 4.5)
    d.stroke("M1,-20Q-1,-14 -1,-8M-1,-14Q4,-11 7,-6M-1,-12Q-5,-8 -7,-4", svg.GRASS_SHADE, 2)
    for x, y, r in ((-7, 1, 7.5), (7, -1, 7.5), (0, 10, 8)):
        d.shaded(svg.ellipse_d(x, y, r, r), "#E3283E", "#B01C2E", off=(-1.5, -2), sw=3)
        d.ellipse(x - r * 0.35, y - r * 0.4, r * 0.28, r * 0.2, WHITE, opacity=0.9, rot=-30)
        d.circle(x + r * 0.45, y + r * 0.5, 1, "#6B1020")


def draw_raindrop(d):
    svg.water_drop(d, 0, 0, 8)


def draw_droplet(d):
    svg.water_drop(d, 0, 0, 4.5)


def draw_coconut(d):
    nut = svg.ellipse_d(0, 0, 20, 19)
    d.shaded(nut, "#8E5B2E", "#663F1E", "#B07A45", off=(-3, -4), light_spot=(-8, -9, 7, 4))
    for a in (200, 250, 300, 20, 70, 120):
        r = math.radians(a)
        x, y = 12 * math.cos(r), 12 * math.sin(r)
        d.stroke("M%s,%sl%s,%s" % (f(x), f(y), f(4 * math.cos(r + 0.5)), f(4 * math.sin(r + 0.5))), "#5A381A", 1.8)
    for x, y in ((-4, -6), (4, -6), (0, 1)):
        d.ellipse(x, y, 2.6, 3, "#3E2614")


def draw_bubble(d):
    # a solid enough disc to be pressed: no part of it is under 0.4 opacity
    body = d.radial([(0, "#E4F5FF", 0.42), (0.75, "#A8DAF7", 0.5), (1, "#86C4EE", 0.75)], fx=0.35, fy=0.35)
    d.circle(0, 0, 20, body)
    d.ellipse(7, 8, 11, 8, svg.PINK, opacity=0.35, rot=-40)
    d.circle(0, 0, 20, "none", "#6FB3E3", 2)
    d.stroke("M-14,-4A14,14 0 0,1 -4,-14", WHITE, 3.5)
    d.circle(-12, -12, 2, WHITE)
    d.circle(9, 11, 1.5, WHITE, opacity=0.8)


def wing_d(shoulder, angle, length, width):
    ux, uy = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    vx, vy = -uy, ux
    sx, sy = shoulder

    def at(a, b):
        return (sx + ux * a + vx * b, sy + uy * a + vy * b)
    return svg.smooth_closed([at(0, width * 0.5), at(length * 0.5, width * 0.62), at(length * 0.9, width * 0.3),
                              at(length, -width * 0.05), at(length * 0.55, -width * 0.45), at(0, -width * 0.45)], 0.9)


def draw_bird(d, colours, wing):
    fill, shade, light, belly = colours
    # tail feathers, then the round body and head as one shape
    d.outlined(svg.smooth_closed([(-14, -6), (-38, -17), (-43, -7), (-40, 3), (-15, 6)], 0.9), shade)
    d.stroke("M-18,-1L-38,-8", svg.shade_of(shade, 0.2), 2)
    body = svg.ellipse_d(-2, 2, 24, 21) + svg.ellipse_d(14, -15, 16, 16)
    blob(d, body, fill, shade, light, off=(-3, -4), spot=(4, -24, 7, 4))
    cp = d.clip(body)
    d.add('<g clip-path="%s"><ellipse cx="4" cy="14" rx="17" ry="11" fill="%s"/></g>' % (cp, belly))
    # beak, eye, cheek
    d.outlined("M28,-20Q37,-17 40,-13Q36,-10 28,-9Z", svg.ORANGE, 3)
    d.ellipse(19, -18, 4.5, 5.5, OUTLINE)
    d.circle(17.6, -20, 1.9, WHITE)
    d.ellipse(24, -8, 4, 2.5, svg.CHEEK, opacity=0.65)
    # the near wing: up, level or down
    angle, length = {"up": (-118, 38), "mid": (188, 33), "down": (132, 32)}[wing]
    wd = wing_d((-3, -3), angle, length, 18)
    d.shaded(wd, light if wing == "up" else fill, shade, off=(-2, -3), sw=3.5)


# ---------------------------------------------------------------- pictures

def build_pictures(lib):
    picture(lib, "fx_puff", 64, 52, (32, 28), draw_puff)
    picture(lib, "fx_puff_rim", 64, 52, (32, 28), draw_puff_rim)
    picture(lib, "fx_flame", 34, 62, (17, 5), draw_flame)
    picture(lib, "fx_fish", 76, 50, (38, 25), draw_fish)
    picture(lib, "fx_splash", 84, 60, (42, 53), draw_splash)
    picture(lib, "fx_ring", 100, 32, (50, 16), draw_ring)
    picture(lib, "fx_wake", 130, 48, (65, 24), draw_wake)
    picture(lib, "fx_leaf", 42, 26, (21, 13), draw_leaf)
    picture(lib, "fx_spark", 32, 32, (16, 16), draw_spark)
    picture(lib, "fx_spark_tail", 10, 42, (5, 0), draw_spark_tail)
    picture(lib, "fx_splinter", 28, 16, (14, 8), draw_splinter)
    picture(lib, "fx_grain", 10, 9, (5, 4.5), draw_grain)
    picture(lib, "fx_grain_b", 10, 9, (5, 4.5), lambda d: draw_grain(d, angular=True))
    for k, colours in BIRD_COLOURS.items():
        picture(lib, "fx_feather_" + k.lower(), 30, 70, (15, 35), lambda d, c=colours: draw_feather(d, c))
        for wing in ("up", "mid", "down"):
            picture(lib, "fx_bird_%s_%s" % (k.lower(), wing), 96, 82, (48, 47),
                    lambda d, c=colours, w=wing: draw_bird(d, c, w))
    picture(lib, "fx_sparkle", 30, 30, (15, 15), draw_sparkle)
    picture(lib, "fx_redcurrants", 36, 46, (18, 24), draw_redcurrants)
    picture(lib, "fx_raindrop", 22, 34, (11, 22), draw_raindrop)
    picture(lib, "fx_droplet", 14, 20, (7, 13), draw_droplet)
    picture(lib, "fx_coconut", 50, 48, (25, 24), draw_coconut)
    picture(lib, "fx_ground_shadow", 48, 14, (24, 7), lambda d: d.shadow(0, 0, 22, 6))
    picture(lib, "fx_bubble", 46, 46, (23, 23), draw_bubble)
    picture(lib, "fx_marker", 14, 14, (7, 7), lambda d: d.circle(0, 0, 5, svg.METAL, svg.METAL_SHADE, 2))


# ---------------------------------------------------------------- effect timelines

def fx(lib, name, frames, labels=None):
    return lib.add_symbol(name, frames=frames, labels=labels)


def build_smoke_and_flame(lib):
    def puff(t):
        return dict(y=-40 * ease_out(t, 1.6), scaleX=0.4 + 0.9 * ease_out(t), scaleY=0.4 + 0.9 * ease_out(t),
                    rotation=18 * t, alpha=fade(t, 0.45))
    s = fx(lib, "FX_Nuage", 30)
    s.layer(picture="fx_puff", touchable=False, keys=sampled(1, 30, 3, puff))
    s = fx(lib, "FX_Nuage_Rim", 30)
    s.layer(picture="fx_puff_rim", touchable=False, keys=sampled(1, 30, 3, puff))

    s = fx(lib, "FX_Flame", 21)

    def flame(t):
        i = round(t * 20)
        size = 1 - 0.7 * t
        # alternate frames pinch and stretch the tongue: the flicker
        return dict(y=16 * t, scaleX=size * (1.0 if i % 4 < 2 else 0.78), scaleY=size * (1.0 if i % 4 < 2 else 1.12),
                    rotation=(5 if i % 4 == 1 else -5 if i % 4 == 3 else 0), alpha=fade(t, 0.4))
    s.layer(picture="fx_flame", touchable=False, keys=sampled(1, 21, 1, flame))


def build_water(lib):
    # a fish leaps from the touch point, lands 70 px on, and splashes on frame 29
    s = fx(lib, "FX_Fish_A", 50)
    s.layer(picture="fx_splash", frm=1, to=14, touchable=False, keys=[
        key(1, scaleX=0.5, scaleY=0.3, tween="easeOut"), key(5, scaleX=0.8, scaleY=0.75, tween="easeIn"),
        key(14, scaleX=0.9, scaleY=0.2, alpha=0)])

    def leap(t):
        vy = -480 * (1 - 2 * t)
        grow = min(1.0, 0.65 + t * 2)
        return dict(x=70 * t, y=-120 * 4 * t * (1 - t), rotation=0.8 * math.degrees(math.atan2(vy, 70)),
                    scaleX=grow, scaleY=grow)
    s.layer(picture="fx_fish", frm=1, to=29, keys=sampled(1, 29, 2, leap))
    s.layer(picture="fx_ring", frm=29, to=50, touchable=False, keys=[
        key(29, x=70, scaleX=0.3, scaleY=0.3, tween="easeOut"), key(50, x=70, scaleX=1.4, scaleY=1.4, alpha=0)])
    s.layer(picture="fx_splash", frm=29, to=46, touchable=False, keys=[
        key(29, x=70, scaleX=0.4, scaleY=0.2, tween="easeOut"), key(34, x=70, scaleX=1, scaleY=1, tween="easeIn"),
        key(46, x=70, scaleX=1.1, scaleY=0.3, alpha=0)])
    for dx, up in ((-28, 40), (30, 46), (4, 60)):
        s.layer(picture="fx_droplet", frm=29, to=45, touchable=False,
                keys=droplet_keys(29, 45, dx, up, 12, x0=70, y0=-8))

    s = fx(lib, "FX_Plouf", 30)
    s.layer(picture="fx_ring", touchable=False, keys=[
        key(1, scaleX=0.3, scaleY=0.3, tween="easeOut"), key(30, scaleX=1.6, scaleY=1.6, alpha=0)])
    s.layer(picture="fx_splash", touchable=False, keys=[
        key(1, scaleX=0.5, scaleY=0.2, tween="easeOut"), key(7, scaleX=1, scaleY=1, tween="easeInOut"),
        key(16, scaleX=1.1, scaleY=0.9, tween="easeIn"), key(30, scaleX=1.25, scaleY=0.25, alpha=0)])
    for dx, up, end in ((-46, 34, 24), (-22, 58, 27), (8, 66, 28), (30, 52, 26), (50, 30, 23)):
        s.layer(picture="fx_droplet", frm=1, to=end, touchable=False,
                keys=droplet_keys(1, end, dx, up, 14, y0=-10))

    s = fx(lib, "FX_Plouf2", 80)
    s.layer(picture="fx_wake", touchable=False, keys=sampled(1, 80, 8, lambda t: dict(
        scaleX=0.45 + 1.8 * ease_out(t), scaleY=0.45 + 1.05 * ease_out(t), alpha=0.95 * (1 - smooth(t)))))
    s.layer(picture="fx_ring", frm=12, to=80, touchable=False, keys=sampled(12, 80, 8, lambda t: dict(
        scaleX=0.3 + 1.4 * ease_out(t), scaleY=0.3 + 0.9 * ease_out(t), alpha=0.8 * (1 - smooth(t)))))


def build_air(lib):
    s = fx(lib, "FX_Moulin_Leave", 100)

    def flutter(t):
        w = 2 * math.pi * 2.5 * t
        return dict(x=230 * t + 10 * math.sin(w * 0.5), y=105 * t + 20 * math.sin(w),
                    rotation=90 * t + 35 * math.cos(w), alpha=min(1.0, t * 25) * fade(t, 0.72))
    s.layer(picture="fx_leaf", touchable=False, keys=sampled(1, 100, 3, flutter))

    # the code turns each spark at random: moving along the local up direction makes the burst
    s = fx(lib, "FX_FireWorks_Little", 31)
    s.layer(picture="fx_spark_tail", frm=1, to=22, touchable=False, keys=sampled(1, 22, 3, lambda t: dict(
        y=-125 * ease_out(t * 0.7, 2.5), scaleY=0.2 + 0.9 * math.sin(math.pi * min(1.0, t * 1.4)) * (1 - t * 0.5),
        alpha=1 - smooth(t))))
    s.layer(picture="fx_spark", touchable=False, keys=sampled(1, 31, 3, lambda t: dict(
        y=-125 * ease_out(t, 2.5), rotation=200 * t, scaleX=0.5 + 0.5 * min(1.0, t * 5) - 0.35 * t,
        scaleY=0.5 + 0.5 * min(1.0, t * 5) - 0.35 * t, alpha=fade(t, 0.55))))

    s = fx(lib, "FX_Sand_Graine", 13)
    grains = [(-26, 34, "fx_grain", 1.0), (-12, 46, "fx_grain_b", 0.9), (2, 52, "fx_grain", 1.2),
              (14, 42, "fx_grain_b", 1.0), (26, 30, "fx_grain", 0.8), (-4, 28, "fx_grain_b", 0.7)]
    for dx, up, pid, sc in grains:
        s.layer(picture=pid, touchable=False, keys=sampled(1, 13, 2, lambda t, dx=dx, up=up, sc=sc: dict(
            x=dx * t, y=-4 * up * t * (1 - t) + 14 * t * t, rotation=140 * t * (1 if dx > 0 else -1),
            scaleX=sc, scaleY=sc, alpha=fade(t, 0.7))))

    for k in BIRD_COLOURS:
        s = fx(lib, "Feather_" + k, 34)

        def sway(t):
            w = 2 * math.pi * 1.4 * t
            # a feather tilts towards where it swings, and drops fastest through the middle of a swing
            return dict(x=18 * math.sin(w), y=100 * t + 5 * math.sin(2 * w), rotation=24 * math.cos(w),
                        alpha=fade(t, 0.78))
        s.layer(picture="fx_feather_" + k.lower(), keys=sampled(1, 34, 2, sway))

    s = fx(lib, "Sparkles_Drop_FX", 21)
    twinkle = [(1, 0.3), (4, 1.0), (7, 0.55), (10, 1.0), (13, 0.5), (16, 0.9), (21, 0.35)]
    s.layer(picture="fx_sparkle", touchable=False, keys=[
        key(fr, tween="easeInOut" if fr < 21 else None, x=2 * math.sin(fr / 3), y=26 * (fr - 1) / 20,
            rotation=4.5 * (fr - 1), scaleX=sc, scaleY=sc, alpha=1 if fr <= 13 else 1 - (fr - 13) / 8)
        for fr, sc in twinkle])


def build_falls(lib):
    # redcurrants: fall 90 px, hit the ground on 11, hop, hit again on 16, lie, fade by 49
    s = fx(lib, "Tree_A_Groseille", 50)
    s.layer(picture="fx_redcurrants", keys=[
        key(1, y=0, rotation=0, tween="easeIn"),
        key(11, y=92, rotation=28, scaleX=1.15, scaleY=0.82),
        key(12, y=88, scaleX=1, scaleY=1, tween="easeOut"),
        key(13, y=80, rotation=34, tween="easeIn"),
        key(16, y=92, rotation=38, scaleX=1.08, scaleY=0.9),
        key(17, y=90, scaleX=1, scaleY=1),
        key(38, tween="easeIn"),
        key(49, alpha=0)])

    # the raindrop is its own hit box: `Colision` is where the landing looks for flowers and
    # characters; it falls from its cloud to the meadow, RAIN_FALL below
    c = lib.add_symbol("Cloud_Drop_FX_Colision", frames=1)
    c.layer(picture="fx_raindrop")
    s = fx(lib, "Cloud_Drop_FX", 32)
    fall = RAIN_FALL
    s.layer(instance="Colision", symbol="Cloud_Drop_FX_Colision", keys=[
        key(1, y=0, scaleX=0.4, scaleY=0.4, alpha=0.5, tween="easeOut"),
        key(4, y=fall * 0.02, scaleX=1, scaleY=1, alpha=1, tween="easeIn"),
        key(22, y=fall * 0.79, scaleX=0.9, scaleY=1.15, tween="linear"),
        key(25, y=fall, scaleX=1.1, scaleY=0.85),
        key(26, alpha=0)])
    s.layer(picture="fx_ring", frm=25, to=32, touchable=False, keys=[
        key(25, y=fall + 8, scaleX=0.2, scaleY=0.2, tween="easeOut"), key(32, y=fall + 8, scaleX=0.6, scaleY=0.6, alpha=0)])
    s.layer(picture="fx_splash", frm=25, to=32, touchable=False, keys=[
        key(25, y=fall + 8, scaleX=0.25, scaleY=0.15, tween="easeOut"), key(28, y=fall + 8, scaleX=0.45, scaleY=0.45),
        key(29, tween="easeIn"), key(32, y=fall + 8, scaleX=0.5, scaleY=0.15, alpha=0)])
    for dx, up in ((-16, 22), (18, 26)):
        s.layer(picture="fx_droplet", frm=25, to=32, touchable=False,
                keys=droplet_keys(25, 32, dx, up, 6, y0=fall))

    # coconut: lands on 14 (the code stops there), rolls away from "End" and is gone by 29
    s = fx(lib, "FX_Coconut", 30, {"End": 15})
    s.layer(picture="fx_ground_shadow", frm=1, to=29, touchable=False, keys=[
        key(1, y=82, scaleX=0.4, scaleY=0.4, alpha=0.4, tween="easeIn"),
        key(9, scaleX=1, scaleY=1, alpha=1),
        key(15, x=0, tween="easeIn"),
        key(29, x=70, alpha=0)])
    s.layer(picture="fx_coconut", frm=1, to=29, keys=[
        key(1, y=0, rotation=0, tween="easeIn"),
        key(9, y=63, rotation=40, scaleX=1.12, scaleY=0.85),
        key(10, y=58, scaleX=1, scaleY=1, tween="easeOut"),
        key(12, y=50, rotation=50, tween="easeIn"),
        key(14, y=60, rotation=55),
        key(15, x=0, tween="easeIn"),
        key(22, x=26, rotation=130, tween="easeOut"),
        key(29, x=70, rotation=255, alpha=0)])


# the pop of a reveal block, 100 px across at scale 1, centred on the block: puffs burst out
# in a ring round a flash while chips of wood fly off and fall; it takes no touches
BLOCK_POP_FRAMES = 14


def build_block_pop(lib):
    s = fx(lib, "FX_Block_Pop", BLOCK_POP_FRAMES)
    end = BLOCK_POP_FRAMES - 1
    s.layer(picture="fx_spark", touchable=False, keys=sampled(1, 6, 1, lambda t: dict(
        scaleX=1.2 + 2.4 * ease_out(t), scaleY=1.2 + 2.4 * ease_out(t), rotation=40 * t, alpha=fade(t, 0.3))))
    for i in range(7):
        a = math.radians(i * 360 / 7 + 20)
        s.layer(picture="fx_puff", touchable=False, keys=sampled(1, end, 2, lambda t, a=a: dict(
            x=math.cos(a) * (14 + 46 * ease_out(t, 2.4)), y=math.sin(a) * (10 + 36 * ease_out(t, 2.4)),
            scaleX=0.55 + 0.65 * ease_out(t), scaleY=0.55 + 0.65 * ease_out(t), rotation=30 * t,
            alpha=fade(t, 0.5))))
    for i, (vx, vy, spin) in enumerate(((-70, -60, -260), (64, -70, 300), (-30, -90, 200), (40, -40, -220),
                                        (-86, -20, 340))):
        s.layer(picture="fx_splinter", touchable=False, keys=sampled(1, end, 2, lambda t, vx=vx, vy=vy, spin=spin: dict(
            x=vx * t, y=vy * t + 120 * t * t, rotation=spin * t, alpha=fade(t, 0.6))))


def build_bubble(lib):
    # the bubble rises from where it was blown for longer than it can live (six seconds), while
    # FX_Bubble itself loops; its sway and wobble repeat every 60 frames
    r = lib.add_symbol("FX_Bubble_Drift", frames=190)

    def drift(t):
        fr = t * 189
        w = 2 * math.pi * fr / 60
        grow = 0.3 + 0.7 * smooth(min(1.0, fr / 8))
        rise = 4 * fr if fr < 8 else 32 + 90 * ease_out((fr - 8) / 181, 1.5)
        return dict(x=9 * math.sin(w), y=-rise,
                    scaleX=grow * (1 + 0.05 * math.sin(2 * w)), scaleY=grow * (1 - 0.05 * math.sin(2 * w)))
    r.layer(picture="fx_bubble", keys=sampled(1, 190, 3, drift))
    s = fx(lib, "FX_Bubble", 60)
    s.layer(symbol="FX_Bubble_Drift")


def build_birds(lib):
    for k, colours in BIRD_COLOURS.items():
        body = lib.add_symbol("FX_Bird_%s_Body" % k, frames=8)
        for frm, wing in ((1, "up"), (3, "mid"), (5, "down"), (7, "mid")):
            body.layer(picture="fx_bird_%s_%s" % (k.lower(), wing), frm=frm, to=frm + 1)
        end = BIRD_ENDS[k]
        s = fx(lib, "FX_Bird_" + k, end)
        waves, phase = {"A": (2.5, 0), "B": (2, 1.2), "C": (3, 2.1), "D": (2.2, 3.4)}[k]

        def path(t, waves=waves, phase=phase):
            a = 2 * math.pi * waves * t + phase
            # a gentle climb and dive, the body tilted with the slope
            return dict(x=1150 * t, y=40 * math.sin(a) - 40 * math.sin(phase),
                        rotation=9 * math.cos(a))
        s.layer(instance="Bird", symbol="FX_Bird_%s_Body" % k, keys=sampled(1, end, 6, path))

    lib.add_symbol("Birds", frames=1)
    s = lib.add_symbol("FX_Moteur_invisible", frames=1)
    s.layer(picture="fx_marker")


def build_emitters(lib):
    for name, (frames, labels) in EMITTERS.items():
        lib.add_symbol(name, frames=frames, labels=labels)


def build(lib):
    build_pictures(lib)
    build_smoke_and_flame(lib)
    build_water(lib)
    build_air(lib)
    build_falls(lib)
    build_bubble(lib)
    build_block_pop(lib)
    build_birds(lib)
    build_emitters(lib)
