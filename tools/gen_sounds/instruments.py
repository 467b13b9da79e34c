"""Instruments and sound gestures built from synth.py; each one mixes into a destination list."""
import math

from synth import (SR, add, bell_env, bp, brown, buf, curve, expdec, filt, gain, glide, hp, lp, modal, mul,
                   note, ns, saw_harm, sine, tone, vibrato, white)

# (ratio, amplitude, decay time constant in s) of the struck objects.
MARIMBA = [(1.0, 1.0, 0.42), (3.99, 0.30, 0.08), (9.9, 0.06, 0.022)]
GLOCK = [(1.0, 1.0, 1.0), (2.76, 0.40, 0.32), (5.40, 0.16, 0.11), (8.93, 0.06, 0.05)]
CELESTA = [(1.0, 1.0, 0.85), (2.0, 0.22, 0.38), (3.0, 0.08, 0.2), (4.16, 0.04, 0.1)]
KALIMBA = [(1.0, 1.0, 0.55), (2.0, 0.05, 0.2), (6.1, 0.20, 0.035)]
MUSICBOX = [(1.0, 1.0, 0.5), (3.0, 0.12, 0.18), (5.9, 0.08, 0.06)]
CHIME = [(1.0, 1.0, 0.8), (2.0, 0.32, 0.4), (3.0, 0.14, 0.24), (4.2, 0.07, 0.12), (5.4, 0.04, 0.07)]
WOOD = [(1.0, 1.0, 0.05), (2.3, 0.45, 0.025), (3.9, 0.22, 0.014), (5.6, 0.10, 0.008)]
METAL = [(1.0, 1.0, 0.32), (2.32, 0.55, 0.2), (4.25, 0.3, 0.11), (6.63, 0.16, 0.06)]
CLANK = [(1.0, 1.0, 0.12), (1.47, 0.7, 0.09), (2.39, 0.5, 0.07), (3.73, 0.3, 0.05), (5.1, 0.15, 0.03)]


def click(dst, t, amp, rng, f=3000.0, dur=0.004, q=0.9):
    n = white(dur, rng)
    add(dst, mul(bp(n, f, q), expdec(dur, dur / 4, 0.0003)), t, amp)


def thud(dst, t, f, amp, tau=0.07, drop=1.8):
    """A soft low bump: a sine that falls quickly onto its pitch."""
    d = tau * 6
    fr = [f * (1 + (drop - 1) * math.exp(-i / (SR * 0.012))) for i in range(ns(d))]
    add(dst, mul(sine(fr), expdec(d, tau, 0.003)), t, amp)


def marimba(dst, t, f, amp=1.0, rng=None):
    modal(dst, t, f, MARIMBA, amp, (440.0 / f) ** 0.35, maxdur=1.6)
    if rng:
        click(dst, t, 0.12 * amp, rng, f=min(4 * f, 5000), dur=0.005)


def glock(dst, t, f, amp=1.0, rng=None, maxdur=2.2):
    modal(dst, t, f, GLOCK, amp, 1.0, maxdur=maxdur)
    if rng:
        click(dst, t, 0.06 * amp, rng, f=6000, dur=0.003)


def celesta(dst, t, f, amp=1.0):
    modal(dst, t, f, CELESTA, amp, 1.0, maxdur=2.0)
    modal(dst, t, f * 1.003, CELESTA[:2], 0.3 * amp, 1.0, maxdur=2.0)  # gentle beating shimmer


def kalimba(dst, t, f, amp=1.0, rng=None):
    modal(dst, t, f, KALIMBA, amp, (440.0 / f) ** 0.2, maxdur=1.5)
    if rng:
        click(dst, t, 0.08 * amp, rng, f=2500, dur=0.004)


def musicbox(dst, t, f, amp=1.0):
    modal(dst, t, f, MUSICBOX, amp, 1.0, maxdur=1.0)


def chime(dst, t, f, amp=1.0, maxdur=2.0):
    modal(dst, t, f, CHIME, amp, 1.0, maxdur=maxdur)


def knock(dst, t, f, amp=1.0, rng=None, decay=1.0):
    modal(dst, t, f, WOOD, amp, decay, maxdur=0.5)
    if rng:
        click(dst, t, 0.35 * amp, rng, f=2.6 * f + 800, dur=0.003)


def tink(dst, t, f, amp=1.0, rng=None, decay=1.0):
    modal(dst, t, f, METAL, amp, decay, maxdur=1.2)
    if rng:
        click(dst, t, 0.1 * amp, rng, f=7000, dur=0.002)


def clank(dst, t, f, amp=1.0, rng=None):
    modal(dst, t, f, CLANK, amp, 1.0, maxdur=0.6)
    if rng:
        click(dst, t, 0.3 * amp, rng, f=2500, dur=0.006)


def drum(dst, t, f, amp, rng, tau=0.2):
    """Hand drum: a membrane that settles onto its pitch, its upper modes and a palm slap."""
    d = tau * 5
    fr = [f * (1 + 0.22 * math.exp(-i / (SR * 0.012))) for i in range(ns(d))]
    add(dst, mul(sine(fr), expdec(d, tau, 0.001)), t, amp)
    modal(dst, t, f, [(1.50, 0.30, tau * 0.4), (1.98, 0.18, tau * 0.3), (2.44, 0.10, tau * 0.22)], amp, 1.0)
    slap = mul(bp(white(0.02, rng), 1800 + 2 * f, 1.2), expdec(0.02, 0.004, 0.0005))
    add(dst, slap, t, 0.5 * amp)


def swish(d, f0, f1, rng, q=1.2, peak=0.45, f2=None):
    """Airy noise whose band slides from f0 to f1 (then f2), swelling and fading."""
    n = white(d, rng)
    if f2 is None:
        fr = glide(d, f0, f1)
    else:
        half = d * peak
        fr = glide(half, f0, f1) + glide(d - half, f1, f2)
    x = lp(bp(n, fr, q), 7000)
    return mul(x, bell_env(d, peak, 1.5))


def grains(d, rng, density, glen=(0.002, 0.010), env=None):
    """A cloud of short noise grains: rustling leaves, sand, crackles."""
    n = ns(d)
    out = [0.0] * n
    r = rng.random
    count = int(density * d)
    for _ in range(count):
        t0 = int(r() * n)
        gl = ns(glen[0] + (glen[1] - glen[0]) * r())
        a = 0.3 + 0.7 * r()
        if env:
            a *= env[min(t0, len(env) - 1)]
        k = math.exp(-4.0 / max(1, gl))
        v = a
        for i in range(t0, min(n, t0 + gl)):
            out[i] += v * (2 * r() - 1)
            v *= k
    return out


def rustle(d, rng, fc=3000.0, density=220, shake=0.0, peak=0.3):
    env = bell_env(d, peak, 1.0)
    if shake:
        env = [e * (0.55 + 0.45 * math.sin(2 * math.pi * shake * i / SR)) for i, e in enumerate(env)]
    g = grains(d, rng, density, (0.003, 0.014), env)
    x = bp(g, fc, 0.7)
    return add(x, lp(hp(g, 1200), 6000), 0, 0.35)


def creak(d, rates, f_res, rng, jitter=0.15, env=None, bright=1.0):
    """Stick-slip creak: an irregular pulse train ringing a few resonances of the wood."""
    n = ns(d)
    exc = [0.0] * n
    r = rng.random
    pos = 0.0
    while True:
        i = int(pos)
        if i >= n:
            break
        exc[i] = 0.6 + 0.4 * r()
        rate = rates[min(i, len(rates) - 1)]
        pos += SR / max(5.0, rate) * (1 + jitter * (2 * r() - 1))
    y = bp(exc, f_res, 9)
    y = add(y, bp(exc, f_res * 1.83, 7), 0, 0.5 * bright)
    y = add(y, bp(exc, f_res * 2.95, 6), 0, 0.25 * bright)
    y = lp(y, 5000)
    if env is None:
        env = bell_env(d, 0.3, 1.0)
    return mul(y, env)


def horn(dst, t, freqs, d, amp=1.0, bend=0.0):
    """Toy horn: bright buzzy tones, a nasal formant, a soft attack and release."""
    x = buf(d)
    for f in freqs:
        fr = vibrato(glide(d, f, f * (1 + bend)), 6.0, 0.004)
        add(x, tone(fr, saw_harm(14, 1.1)), 0, 1.0 / len(freqs))
    y = add(lp(x, 3200), bp(x, 1300, 1.2), 0, 0.8)
    env = curve(d, [(0, 0.0), (0.012, 1.0), (d - 0.04, 0.85), (d, 0.0)])
    add(dst, mul(y, env), t, amp)


def bubble(dst, t, f, amp, dur=0.05, rise=1.7):
    """A water bubble: a short sine whose pitch rises as it closes."""
    d = dur * 2.5
    fr = glide(d, f, f * rise * 1.3, shape=0.6)
    add(dst, mul(sine(fr), expdec(d, dur * 0.5, 0.0015)), t, amp)


def drop(dst, t, f, amp, rng):
    """A drop into water: a quick upward 'plip' and a faint smaller one after."""
    bubble(dst, t, f, amp, dur=0.035, rise=2.0)
    bubble(dst, t + 0.06 + 0.03 * rng.random(), f * 1.45, amp * 0.25, dur=0.025, rise=1.8)
    click(dst, t, 0.15 * amp, rng, f=3500, dur=0.003)


def splash(d, size, rng, bubbles=10, low=700.0):
    """Noise body that darkens as it falls back, then a scatter of rising bubbles."""
    n = white(d, rng)
    fr = glide(d, 4500 + 1500 * size, low)
    body = lp(n, fr, 0.9)
    body = mul(body, curve(d, [(0, 0.0), (0.008, 1.0), (0.05, 0.7), (d * 0.6, 0.12), (d, 0.0)]))
    out = add([], body, 0, 0.8)
    # a second, smaller slosh
    n2 = lp(white(d * 0.5, rng), 1400, 0.8)
    add(out, mul(n2, bell_env(d * 0.5, 0.3, 2)), d * 0.12, 0.25 * size)
    r = rng.random
    for k in range(bubbles):
        tt = 0.02 + (d * 0.7) * (r() ** 1.6)
        f = (350 + 1000 * r()) / (0.6 + 0.4 * size)
        bubble(out, tt, f, 0.35 * (1 - tt / d) * (0.5 + 0.5 * r()), dur=0.03 + 0.04 * r())
    return out


def puffs(dst, t, rng, d=0.22, fc=1100.0, amp=1.0):
    """A steam 'choo': a breathy burst with a low chuff under it."""
    n = white(d, rng)
    e = curve(d, [(0, 0.0), (0.012, 1.0), (0.06, 0.6), (d, 0.0)])
    add(dst, mul(lp(bp(n, fc, 0.8), 5000), e), t, amp)
    add(dst, mul(lp(n, 350), e), t, 0.6 * amp)


def breath(d, fc, rng, env, q=1.5):
    # the lowpass keeps breath soft: a lone band-pass still lets a hiss through
    return mul(lp(bp(white(d, rng), fc, q), fc * 2.5), env)


def whistle(dst, t, freqs, amp, rng, breathy=0.15):
    """A blown whistle over a frequency path: pure tone, a little breath, soft edges."""
    d = len(freqs) / SR
    x = sine(freqs)
    add(x, bp(white(d, rng), freqs, 6.0), 0, breathy * 3)
    env = curve(d, [(0, 0.0), (min(0.05, d / 4), 1.0), (d - min(0.08, d / 3), 0.9), (d, 0.0)])
    add(dst, mul(x, env), t, amp)


def sparkle(dst, t, rng, count=6, span=0.35, base=96, amp=0.5):
    """Twinkles: random high glockenspiel notes of the major pentatonic."""
    penta = [0, 2, 4, 7, 9, 12, 14, 16]
    for k in range(count):
        tt = t + span * k / max(1, count - 1) + 0.01 * rng.random()
        m = base + penta[int(rng.random() * len(penta))]
        glock(dst, tt, note(m), amp * (0.6 + 0.4 * rng.random()), None, maxdur=0.9)


def roll_env(d, rng, swell=0.15, roll=3):
    """A thunder roll's envelope: a swell, then a few rolls, each a little weaker, dying away."""
    pts = [(0, 0.0), (swell, 1.0)]
    r = rng.random
    t = swell
    for k in range(roll):
        t += (d - swell) / (roll + 1) * (0.7 + 0.6 * r())
        if t >= d:
            break
        pts.append((t - 0.08, 0.45 * (1 - t / d) + 0.1))
        pts.append((t, 0.75 * (1 - t / d) + 0.15))
    pts.append((d, 0.0))
    return curve(d, sorted(pts))


def rumble(d, rng, fc=180.0, swell=0.15, roll=3, amp=1.0):
    """Distant thunder: low brown noise that swells, rolls a few times and dies away."""
    b = brown(d, rng)
    x = lp(lp(b, fc, 0.9), fc * 1.4)
    return gain(mul(x, roll_env(d, rng, swell, roll)), amp)


def roar(d, rng, swell=0.15, roll=3, lo=280.0, hi=900.0, amp=1.0):
    """The part of a thunder roll that a phone's small speaker plays: a mid-band roar that comes in
    uneven bursts (the crackle of the roll, about a dozen a second) and rolls away with the rest."""
    n = hp(hp(lp(lp(white(d, rng), hi), hi), lo), lo)  # steep sides: dark, with no hiss
    r = rng.random
    pts, t = [], 0.0
    while t < d:
        pts.append((t, 0.35 + 0.65 * r()))
        t += 0.05 + 0.06 * r()
    return gain(mul(mul(n, curve(d, pts)), roll_env(d, rng, swell, roll)), amp)


def putt(dst, times, rng, f_body=85.0, amp=1.0):
    """Little motor: one soft low pop per firing."""
    for t in times:
        thud(dst, t, f_body, amp, tau=0.025, drop=1.4)
        n = mul(lp(white(0.03, rng), 700), expdec(0.03, 0.008, 0.001))
        add(dst, n, t, 0.4 * amp)


def pulse_times(d, r0, r1):
    """Firing times for a rate gliding from r0 to r1 per second."""
    times = []
    t = 0.0
    while t < d:
        times.append(t)
        a = t / d
        rate = r0 + (r1 - r0) * a
        t += 1.0 / rate
    return times


def boing(dst, t, f0, f1, d, amp=1.0, wobble=12.0, depth=0.06):
    """Spring boing: a gliding tone with a wobble that settles."""
    fr = glide(d, f0, f1, shape=0.7)
    fr = [f * (1 + depth * math.exp(-i / (SR * d * 0.5)) * math.sin(2 * math.pi * wobble * i / SR))
          for i, f in enumerate(fr)]
    x = tone(fr, ((1, 1.0), (2, 0.25), (3, 0.08)))
    add(dst, mul(x, expdec(d, d * 0.35, 0.004)), t, amp)


def buzz(freqs, am_rate=0.0, am_depth=0.0, cutoff=1200.0, harm=12):
    """Engine-like buzz: a saw tone, optionally chopped by propeller blades."""
    x = tone(freqs, saw_harm(harm, 1.0))
    if am_rate:
        x = [v * (1 - am_depth + am_depth * (0.5 + 0.5 * math.sin(2 * math.pi * am_rate * i / SR)))
             for i, v in enumerate(x)]
    return lp(x, cutoff, 0.9)


def steam_whistle(dst, t, d, pitches, amp, rng):
    """A steam whistle: a chord of blown pipes, each rich in overtones with steam rushing through it.
    The pressure swells the pitch up to tune at the start and lets it sag as the valve closes."""
    press = curve(d, [(0, 0.0), (0.07, 1.0), (d - 0.14, 0.92), (d, 0.0)])
    # the pitch wanders a little with the steam: slow smoothed noise, a few cents deep
    wander = lp(lp(white(d, rng), 8.0), 8.0)
    peak = max(abs(v) for v in wander) or 1.0
    pipe = ((1, 1.0), (2, 0.5), (3, 0.42), (4, 0.2), (5, 0.16), (6, 0.07), (7, 0.05))
    x = [0.0] * ns(d)
    for j, f in enumerate(pitches):
        fr = [f * (0.955 + 0.045 * min(1.0, p * 1.3)) * (1 + 0.005 * wander[i] / peak)
              for i, p in enumerate(press)]
        body = tone(fr, pipe, phase=1.3 * j)
        # breath in a narrow band over each pipe's note and its octave
        add(body, bp(white(d, rng), fr, 9.0), 0, 0.9)
        add(body, bp(white(d, rng), [2 * v for v in fr], 7.0), 0, 0.5)
        add(x, body, 0, 1.0 / len(pitches))
    # steam hissing out around the pipes, loudest as the valve opens
    hiss = mul(hp(white(d, rng), 2500), curve(d, [(0, 0.0), (0.02, 1.0), (0.15, 0.45), (d, 0.3)]))
    add(x, hiss, 0, 0.12)
    flutter = [1.0 + 0.04 * math.sin(math.tau * 7.3 * i / SR) for i in range(ns(d))]
    add(dst, mul(mul(x, press), flutter), t, amp)


def crack(dst, t, rng, amp=1.0, snaps=5, span=0.09):
    """The crack of a lightning bolt: a burst of sharp broadband snaps, the last the loudest, and a
    tearing tail whose brightness falls away into the roll."""
    for j in range(snaps):
        tt = t + span * (j / max(1, snaps - 1)) ** 0.7 + 0.004 * rng.random()
        a = amp * (0.4 + 0.6 * j / max(1, snaps - 1))
        d = 0.03 + 0.05 * (j == snaps - 1)
        snap = mul(hp(white(d, rng), 250), expdec(d, d / 5, 0.0004))
        add(dst, lp(snap, 11000), tt, a)
    d = 0.45
    tail = mul(hp(white(d, rng), 120), expdec(d, 0.09, 0.004))
    add(dst, filt(tail, "lp", glide(d, 9000, 400), 0.7), t + span, 0.8 * amp)
    return dst


def deep_rumble(d, rng, fc=120.0, swell=0.2, roll=3, amp=1.0):
    """A full thunder roll: a deep sub-bass swell under a body of low rumble, each rolling on its own."""
    sub = rumble(d, rng, fc=fc * 0.6, swell=swell * 1.4, roll=roll, amp=1.0)
    body = rumble(d, rng, fc=fc * 2.2, swell=swell, roll=roll + 1, amp=0.7)
    return gain(add(sub, body, 0, 1.0), amp)
