"""A small deterministic synthesizer: plain Python lists of float samples at 44.1 kHz."""
import math
import random

SR = 44100
TAU = 2.0 * math.pi


def ns(d):
    """Sample count of a duration in seconds."""
    return max(0, int(round(d * SR)))


def buf(d):
    return [0.0] * ns(d)


def note(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


# Semitone offsets of the major scale over two octaves.
MAJOR = [0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23, 24]
C4, C5, C6, C7 = 60, 72, 84, 96


def rng_for(name):
    # crc32 rather than hash(): Python randomises str hashes per process.
    import zlib
    return random.Random(zlib.crc32(name.encode()))


# ---------------------------------------------------------------- buffers

def ensure(dst, n):
    if len(dst) < n:
        dst.extend([0.0] * (n - len(dst)))


def add(dst, src, t=0.0, g=1.0):
    """Mixes src into dst starting at time t, growing dst as needed."""
    o = ns(t)
    ensure(dst, o + len(src))
    for i, v in enumerate(src):
        dst[o + i] += g * v
    return dst


def gain(x, g):
    return [v * g for v in x]


def mul(x, e):
    n = min(len(x), len(e))
    return [x[i] * e[i] for i in range(n)]


def concat(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


# ---------------------------------------------------------------- curves and envelopes

def curve(d, pts, exp=False):
    """Breakpoint curve over d seconds: pts = [(t, v), ...], linear (or exponential) between points."""
    n = ns(d)
    out = [0.0] * n
    pts = sorted(pts)
    j = 0
    for i in range(n):
        t = i / SR
        while j < len(pts) - 2 and t > pts[j + 1][0]:
            j += 1
        t0, v0 = pts[j]
        t1, v1 = pts[min(j + 1, len(pts) - 1)]
        if t <= t0:
            out[i] = v0
        elif t >= t1:
            out[i] = v1
        else:
            a = (t - t0) / (t1 - t0)
            out[i] = v0 * (v1 / v0) ** a if exp else v0 + (v1 - v0) * a
    return out


def expdec(d, tau, attack=0.002):
    """Fast linear attack, then exponential decay with time constant tau."""
    n = ns(d)
    na = max(1, ns(attack))
    k = math.exp(-1.0 / (tau * SR))
    out = [0.0] * n
    v = 1.0
    for i in range(n):
        if i < na:
            out[i] = i / na
        else:
            out[i] = v
            v *= k
    return out


def bell_env(d, peak=0.4, power=2.0):
    """Smooth rise to a peak at fraction `peak` of d, then smooth fall to zero."""
    n = ns(d)
    out = [0.0] * n
    p = max(1, int(n * peak))
    for i in range(n):
        if i < p:
            a = i / p
        else:
            a = 1.0 - (i - p) / max(1, n - p)
        out[i] = math.sin(0.5 * math.pi * a) ** power
    return out


def glide(d, f0, f1, exp=True, shape=1.0):
    """Frequency list from f0 to f1; shape > 1 moves late, < 1 early."""
    n = max(1, ns(d))
    out = [0.0] * n
    for i in range(n):
        a = (i / n) ** shape
        out[i] = f0 * (f1 / f0) ** a if exp else f0 + (f1 - f0) * a
    return out


def vibrato(freqs, rate, depth, phase=0.0):
    return [f * (1.0 + depth * math.sin(TAU * rate * i / SR + phase)) for i, f in enumerate(freqs)]


# ---------------------------------------------------------------- sources

def tone(freqs, harm=((1, 1.0),), phase=0.0):
    """Phase-accumulating oscillator; harm = ((multiple, amplitude), ...), skipped above 18 kHz."""
    out = [0.0] * len(freqs)
    ph = phase
    inv = TAU / SR
    for i, f in enumerate(freqs):
        s = 0.0
        for k, a in harm:
            if f * k < 18000:
                s += a * math.sin(k * ph)
        out[i] = s
        ph += f * inv
    return out


def sine(freqs):
    out = [0.0] * len(freqs)
    ph = 0.0
    inv = TAU / SR
    sin = math.sin
    for i, f in enumerate(freqs):
        out[i] = sin(ph)
        ph += f * inv
    return out


def saw_harm(n=10, tilt=1.0):
    return tuple((k, 1.0 / k ** tilt) for k in range(1, n + 1))


def fm(freqs, ratio, index_env, carrier_harm=1.0):
    """Two-operator FM: carrier at f*carrier_harm, modulator at f*ratio with a time-varying index."""
    out = [0.0] * len(freqs)
    pc = pm = 0.0
    inv = TAU / SR
    sin = math.sin
    for i, f in enumerate(freqs):
        idx = index_env[i] if i < len(index_env) else 0.0
        out[i] = sin(pc + idx * sin(pm))
        pc += f * carrier_harm * inv
        pm += f * ratio * inv
    return out


def white(d, rng):
    r = rng.random
    return [2.0 * r() - 1.0 for _ in range(ns(d))]


def brown(d, rng, leak=0.995):
    out = []
    v = 0.0
    r = rng.random
    for _ in range(ns(d)):
        v = leak * v + (2.0 * r() - 1.0) * 0.1
        out.append(v)
    return out


def ring(dst, t, f, amp, tau, maxdur=None):
    """Adds a decaying sinusoid (sine phase, so no click) starting at t: a damped two-pole recursion."""
    if f <= 0 or f >= 18000 or amp == 0:
        return dst
    w = TAU * f / SR
    r = math.exp(-1.0 / (tau * SR))
    c = 2.0 * r * math.cos(w)
    r2 = r * r
    life = tau * math.log(abs(amp) / 3e-4) if abs(amp) > 3e-4 else 0.0
    if maxdur is not None:
        life = min(life, maxdur)
    o = ns(t)
    n = ns(life)
    ensure(dst, o + n)
    y2 = 0.0
    y1 = amp * r * math.sin(w)
    if n > 1:
        dst[o + 1] += y1
    for i in range(o + 2, o + n):
        y = c * y1 - r2 * y2
        dst[i] += y
        y2 = y1
        y1 = y
    if maxdur is not None and n > 0:
        # short release so a cut-off ring does not click
        m = min(n, ns(0.01))
        for j in range(m):
            dst[o + n - m + j] *= 1.0 - (j + 1) / m
    return dst


def modal(dst, t, f, modes, amp=1.0, decay_scale=1.0, maxdur=None):
    """Struck object: modes = [(ratio, amplitude, tau), ...]."""
    for ratio, a, tau in modes:
        ring(dst, t, f * ratio, amp * a, tau * decay_scale, maxdur)
    return dst


# ---------------------------------------------------------------- filters

def _coefs(kind, f, q):
    f = min(max(f, 10.0), SR * 0.45)
    w = TAU * f / SR
    cw, sw = math.cos(w), math.sin(w)
    al = sw / (2.0 * q)
    if kind == "lp":
        b0, b1, b2 = (1 - cw) / 2, 1 - cw, (1 - cw) / 2
    elif kind == "hp":
        b0, b1, b2 = (1 + cw) / 2, -(1 + cw), (1 + cw) / 2
    else:  # band-pass with 0 dB peak
        b0, b1, b2 = al, 0.0, -al
    a0, a1, a2 = 1 + al, -2 * cw, 1 - al
    return b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0


def filt(x, kind, f, q=0.707, step=16):
    """RBJ biquad; f may be a constant or a per-sample list (a sweep)."""
    out = [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    sweep = isinstance(f, list)
    b0, b1, b2, a1, a2 = _coefs(kind, f[0] if sweep else f, q)
    for i, v in enumerate(x):
        if sweep and i % step == 0:
            b0, b1, b2, a1, a2 = _coefs(kind, f[min(i, len(f) - 1)], q)
        y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, y
        out[i] = y
    return out


def lp(x, f, q=0.707):
    return filt(x, "lp", f, q)


def hp(x, f, q=0.707):
    return filt(x, "hp", f, q)


def bp(x, f, q=1.0):
    return filt(x, "bp", f, q)


# ---------------------------------------------------------------- finishing

def fade(x, fin=0.002, fout=0.01):
    n = len(x)
    a, b = min(n, ns(fin)), min(n, ns(fout))
    for i in range(a):
        x[i] *= i / a
    for i in range(b):
        x[n - 1 - i] *= i / b
    return x


def trim_tail(x, floor=1e-3):
    """Drops the inaudible end of a decaying sound."""
    peak = max((abs(v) for v in x), default=0.0)
    if peak == 0:
        return x
    lim = peak * floor
    end = len(x)
    while end > 1 and abs(x[end - 1]) < lim:
        end -= 1
    return x[: min(len(x), end + ns(0.01))]


def loud_rms(x, win=0.1):
    """RMS of the loudest window: short clicks and long swells then sound about equally loud."""
    w = max(1, ns(win))
    if len(x) <= w:
        return math.sqrt(sum(v * v for v in x) / max(1, len(x)))
    sq = [v * v for v in x]
    s = sum(sq[:w])
    best = s
    for i in range(w, len(sq)):
        s += sq[i] - sq[i - w]
        if s > best:
            best = s
    return math.sqrt(max(best, 0.0) / w)


TARGET_RMS = 0.18   # about -15 dBFS over the loudest 100 ms
PEAK_LIMIT = 0.84   # headroom for the MP3 coder's overshoot


def finish(x, level_db=0.0, loop=False):
    """DC removal, click-free edges, and level matching."""
    if loop:
        # filter two periods and keep the second, so the end runs on into the start
        x = hp(x + x, 25.0)[len(x):]
    else:
        x = fade(trim_tail(hp(x, 25.0)), 0.002, 0.03)
    r = loud_rms(x)
    peak = max((abs(v) for v in x), default=0.0)
    if r == 0 or peak == 0:
        raise ValueError("silent sound")
    g = min(TARGET_RMS * 10 ** (level_db / 20.0) / r, PEAK_LIMIT / peak)
    return [v * g for v in x]
