"""The way to the maker's other apps, for parents: the more-apps button of the title screen,
the parental gate (a framed arithmetic question with three answer discs, each with the ring
that fills while it is held), the fills of its overlay and of the web view's backdrop, and the
web view's close button.

The question and answer texts are outlined into glyph paths at generation time (as the quit
dialog's are), so the toy needs no font. Each text field is a clip with one frame per text it
can show, labelled with that text.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import quit  # noqa: E402
import shell  # noqa: E402
import svg  # noqa: E402
from svg import OUTLINE, WHITE, f  # noqa: E402

# The questions and their answers, the right one first. The C++ side holds the same texts
# (app/ParentalGate.cpp), whose contract checks that every one has its frame here.
QUESTIONS = [
    ("7 × 8 ?", ["56", "54", "63"]),
    ("45 ÷ 9 ?", ["5", "6", "4"]),
    ("3 × (4 + 2) ?", ["18", "14", "21"]),
]
FONT = "Noto Sans CJK JP"

BOARD_W, BOARD_H = 660, 420
QUESTION_AT = (0, -96)
ANSWER_R = 70                      # 140 px discs: far above the 64 px a finger needs
ANSWER_AT = [(-200, 92), (0, 92), (200, 92)]
# Plain, calm discs, all alike: numbers for a grown-up, not toys that invite a child's tap.
ANSWER_FILL, ANSWER_EDGE = "#F3F1EA", "#8C8A84"
# The ring round a held disc: empty on frame 1, full on the last frame.
RING_R, RING_W, RING_FRAMES = ANSWER_R + 13, 12, 16
RING_COLOUR, RING_TRACK = "#3E9B57", "#D9D6CC"


def text_picture(lib, pid, text, size, box, colour):
    paths, (x0, y0, x1, y1) = quit.outline_text([text], FONT, size)
    s = min(1.0, box[0] / (x1 - x0), box[1] / (y1 - y0))
    pad = 4
    w, h = round((x1 - x0) * s + 2 * pad), round((y1 - y0) * s + 2 * pad)
    d = svg.Doc(w, h, pid)
    for p in paths:
        d.path(quit._compact(quit._moved(p, -x0 + pad / s, -y0 + pad / s, s)), colour)
    lib.add_picture(pid, d, origin=(w / 2, h / 2))


def board_picture(lib):
    m = 24
    d = svg.Doc(BOARD_W + 2 * m, BOARD_H + 2 * m + 8, "gate_board")
    x, y = m, m
    d.rect(x + 6, y + 10, BOARD_W, BOARD_H, OUTLINE, r=44, opacity=0.25)
    # a wooden frame round a cream panel, like the toy's signs
    d.rect(x, y, BOARD_W, BOARD_H, svg.WOOD, r=44, stroke=OUTLINE, sw=6)
    d.rect(x + 8, y + 8, BOARD_W - 16, BOARD_H - 16, "none", r=38, stroke=svg.WOOD_LIGHT, sw=4)
    d.rect(x + 26, y + 26, BOARD_W - 52, BOARD_H - 52, "#FFF6DE", r=26, stroke=OUTLINE, sw=4)
    d.rect(x + 40, y + 34, BOARD_W - 80, 18, WHITE, r=9, opacity=0.6)
    # four nails and two little stars for cheer
    for nx, ny in ((x + 14, y + 14), (x + BOARD_W - 14, y + 14), (x + 14, y + BOARD_H - 14),
                   (x + BOARD_W - 14, y + BOARD_H - 14)):
        d.circle(nx, ny, 5, svg.METAL, OUTLINE, 2)
    for cx, cy, r in ((x + 66, y + 72, 16), (x + BOARD_W - 66, y + 72, 16)):
        d.path(svg.poly(svg.star_points(cx, cy, r, r * 0.45)), svg.YELLOW, OUTLINE, 3)
    lib.add_picture("gate_board", d, origin=(x + BOARD_W / 2, y + BOARD_H / 2))


def answer_picture(lib):
    n = 2 * RING_R + RING_W + 8
    c = n / 2
    d = svg.Doc(n, n, "gate_answer")
    d.circle(c, c, RING_R, "none", RING_TRACK, RING_W)
    d.circle(c, c, ANSWER_R, ANSWER_FILL, ANSWER_EDGE, 4)
    lib.add_picture("gate_answer", d, origin=(c, c))


def ring_picture(lib, pid, fraction):
    """The part of the ring filled so far, clockwise from the top."""
    n = 2 * RING_R + RING_W + 8
    c = n / 2
    d = svg.Doc(n, n, pid)
    if fraction >= 1:
        d.circle(c, c, RING_R, "none", RING_COLOUR, RING_W)
    else:
        a = 2 * math.pi * fraction
        x, y = c + RING_R * math.sin(a), c - RING_R * math.cos(a)
        d.stroke("M%s %sA%s %s 0 %d 1 %s %s" % (f(c), f(c - RING_R), f(RING_R), f(RING_R), 1 if fraction > 0.5 else 0,
                                                 f(x), f(y)), RING_COLOUR, RING_W)
    lib.add_picture(pid, d, origin=(c, c))


def more_apps_picture(lib):
    d = svg.Doc(100, 104, "more_apps")
    shell.wood_disc(d, 50, 50, 44)
    # four little app tiles in the toy's colours
    for i, col in enumerate((svg.RED, svg.YELLOW, svg.BLUE, "#5DB83A")):
        tx, ty = 30 + (i % 2) * 22, 30 + (i // 2) * 22
        d.rect(tx, ty, 18, 18, col, r=5, stroke=OUTLINE, sw=2.5)
    lib.add_picture("more_apps", d, origin=(50, 50))


def close_picture(lib):
    # drawn from its top-left corner: placed at (0, 0) it sits wholly on the screen
    d = svg.Doc(100, 104, "close_button")
    c, r = 50, 40
    d.shadow(c + 3, c + r * 0.92, r * 0.8, r * 0.16, 0.2)
    d.shaded(svg.ellipse_d(c, c, r, r), svg.RED, svg.shade_of(svg.RED), off=(-3, -5))
    a = 15
    d.stroke(svg.poly([(c - a, c - a), (c + a, c + a)], False), WHITE, 11)
    d.stroke(svg.poly([(c + a, c - a), (c - a, c + a)], False), WHITE, 11)
    d.circle(c, c, r, "none", OUTLINE, 4)
    lib.add_picture("close_button", d, origin=(0, 0))


def banner_picture(lib):
    """A promotional banner as the maker's site serves one: the headless runner answers banner
    requests with it, and the network tests serve it as PNG from their loopback server."""
    w, h = 480, 120
    d = svg.Doc(w, h, "banner_sample")
    d.rect(2, 2, w - 4, h - 4, d.linear([(0, "#FFE27A"), (1, "#FFB347")]), r=22, stroke=OUTLINE, sw=4)
    svg.sun(d, 62, 60, 30)
    for i, col in enumerate((svg.RED, svg.BLUE, "#5DB83A", svg.VIOLET)):
        x = 130 + i * 82
        d.rect(x, 26, 66, 66, col, r=16, stroke=OUTLINE, sw=4)
        d.rect(x + 10, 34, 46, 12, WHITE, r=6, opacity=0.45)
    d.path(svg.poly(svg.star_points(w - 40, 60, 24, 11)), svg.YELLOW, OUTLINE, 3)
    lib.add_picture("banner_sample", d)


def fill_picture(lib, pid, colour):
    d = svg.Doc(64, 64, pid)
    d.rect(0, 0, 64, 64, colour)
    lib.add_picture(pid, d)


def build(lib):
    board_picture(lib)
    answer_picture(lib)
    for i in range(1, RING_FRAMES):
        ring_picture(lib, "gate_ring%d" % i, i / (RING_FRAMES - 1))
    more_apps_picture(lib)
    close_picture(lib)
    banner_picture(lib)
    fill_picture(lib, "gate_fill", "#00CC99")
    fill_picture(lib, "black_fill", "#000000")

    questions = [q for q, _ in QUESTIONS]
    answers = [a for _, row in QUESTIONS for a in row]
    qt = lib.add_symbol("QuestionText", frames=len(questions), labels={q: i for i, q in enumerate(questions, 1)})
    for i, q in enumerate(questions, start=1):
        pid = "gate_q%d" % i
        text_picture(lib, pid, q, 70, (560, 110), OUTLINE)
        qt.layer(picture=pid, frm=i, to=i)
    at = lib.add_symbol("AnswerText", frames=len(answers), labels={a: i for i, a in enumerate(answers, 1)})
    for i, a in enumerate(answers, start=1):
        pid = "gate_a%d" % i
        text_picture(lib, pid, a, 76, (110, 84), OUTLINE)
        at.layer(picture=pid, frm=i, to=i)

    ring = lib.add_symbol("GateProgress", frames=RING_FRAMES)
    for i in range(1, RING_FRAMES):
        ring.layer(picture="gate_ring%d" % i, frm=i + 1, to=i + 1)
    for k in (1, 2, 3):
        b = lib.add_symbol("GateAnswer%d" % k, frames=1)
        b.layer(picture="gate_answer")
        b.layer(instance="Progress", symbol="GateProgress")
        b.layer(instance="opt%dTxt" % k, symbol="AnswerText", x=-1, y=-8)

    g = lib.add_symbol("parentalControl", frames=1)
    g.layer(instance="Board", picture="gate_board")
    g.layer(instance="questionTxt", symbol="QuestionText", x=QUESTION_AT[0], y=QUESTION_AT[1])
    for k, (x, y) in enumerate(ANSWER_AT, start=1):
        g.layer(instance="opt%d" % k, symbol="GateAnswer%d" % k, x=x, y=y)

    m = lib.add_symbol("MoreApps", frames=1)
    m.layer(picture="more_apps")
    c = lib.add_symbol("CloseButton", frames=1)
    c.layer(picture="close_button")
    for name, pid in (("GateOverlay", "gate_fill"), ("BlackBackdrop", "black_fill")):
        s = lib.add_symbol(name, frames=1)
        s.layer(picture=pid)
