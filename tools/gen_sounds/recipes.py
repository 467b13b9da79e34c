"""One recipe per sound of the bank. A recipe gets a seeded random source and its index within
its family (Bongos_1 is 0, Bongos_2 is 1, ...) and returns float samples."""
import math

from instruments import (boing, breath, bubble, buzz, celesta, chime, clank, click, crack, creak, deep_rumble,
                         drop, drum, glock, grains, horn, kalimba, knock, marimba, musicbox, pulse_times, puffs,
                         putt, roar, rumble, rustle, sparkle, splash, steam_whistle, swish, thud, tink, whistle)
from synth import (C4, C5, C6, MAJOR, SR, add, bell_env, bp, buf, curve, expdec, gain, glide, hp, lp,
                   mul, note, ns, sine, tone, vibrato, white)

RECIPES = {}  # name -> (function, family index, level in dB, loops seamlessly)


def sound(*names, level=0.0, loop=False):
    def deco(fn):
        for k, n in enumerate(names):
            RECIPES[n] = (fn, k, level, loop)
        return fn
    return deco


def scale(base, k):
    return note(base + MAJOR[k])


# ================================================================ tuned families

@sound(*[f"Bongos_{i}" for i in range(1, 7)])
def bongos(rng, k):
    # G3 A3 C4 D4 E4 G4: a pentatonic set, so any order of touches sounds fine
    f = note([55, 57, 60, 62, 64, 67][k])
    x = buf(0.7)
    drum(x, 0.0, f, 1.0, rng, tau=0.16 - 0.01 * k)
    return x


@sound("Sapin_0", *[f"Sapin_{i}" for i in range(1, 8)], level=-2)
def sapin(rng, k):
    x = buf(1.8)
    glock(x, 0.0, scale(C5, k), 1.0, rng)
    return x


@sound("Sapin_Total", level=-2)
def sapin_total(rng, k):
    x = buf(2.0)
    for j, m in enumerate([C6, C6 + 4, C6 + 7, C6 + 12, C6 + 16]):
        glock(x, 0.06 * j, note(m), 0.8, rng)
    for m in (C6, C6 + 4, C6 + 7):
        celesta(x, 0.36, note(m), 0.35)
    sparkle(x, 0.4, rng, count=6, span=0.5, amp=0.25)
    return x


@sound(*[f"Castle_A_0{i}" for i in range(7)])
def castle(rng, k):
    x = buf(1.4)
    marimba(x, 0.0, scale(C4, k), 1.0, rng)
    return x


@sound("Castle_A_Top")
def castle_top(rng, k):
    x = buf(1.8)
    for j, m in enumerate([C5, C5 + 4, C5 + 7, C6]):
        marimba(x, 0.07 * j, note(m), 0.8, rng)
    glock(x, 0.28, note(C6 + 12), 0.45, rng)
    glock(x, 0.28, note(C6 + 7), 0.3, rng)
    sparkle(x, 0.32, rng, count=4, span=0.3, amp=0.2)
    return x


@sound(*[f"Rainbow_{i}" for i in range(5)])
def rainbow(rng, k):
    x = buf(1.6)
    celesta(x, 0.0, scale(C5, k), 1.0)
    return x


@sound("Rainbow_Open", level=-2)
def rainbow_open(rng, k):
    x = buf(1.8)
    steps = 15
    for j in range(steps):
        celesta(x, 0.045 * j, scale(C5, j), 0.45 + 0.02 * j)
    sparkle(x, 0.5, rng, count=5, span=0.4, amp=0.2)
    return x


@sound("Rainbow_Close", level=-3)
def rainbow_close(rng, k):
    x = buf(1.6)
    steps = 15
    for j in range(steps):
        celesta(x, 0.045 * j, scale(C5, steps - 1 - j), 0.6 - 0.02 * j)
    return x


@sound(*[f"Tree_Touch_{i}" for i in range(1, 7)])
def tree_touch(rng, k):
    x = buf(1.2)
    kalimba(x, 0.0, scale(C5, k), 1.0, rng)
    return x


@sound(*[f"Fruit_Scale_{i}" for i in range(1, 4)])
def fruit_scale(rng, k):
    # a short stretchy rise that lands on E5, G5 or C6
    f = note([C5 + 4, C5 + 7, C6][k])
    x = buf(0.35)
    boing(x, 0.0, f * 0.75, f, 0.3, 0.9, wobble=10, depth=0.02)
    kalimba(x, 0.08, f, 0.5)
    return x


@sound("Bridge_1", "Bridge_2", "Bridge_3")
def bridge(rng, k):
    x = buf(0.6)
    knock(x, 0.0, note([C4 + 7, C5, C5 + 4][k]), 1.0, rng, decay=2.4)
    thud(x, 0.0, 120, 0.3, tau=0.05)
    return x


@sound("Hill_A", "Hill_B", "Hill_C")
def hill(rng, k):
    # a soft jelly bounce, low, middle and high
    f = note([C4 - 5, C4, C4 + 4][k])
    x = buf(0.7)
    boing(x, 0.0, f * 0.8, f * 1.25, 0.55, 1.0, wobble=9, depth=0.08)
    thud(x, 0.0, f * 0.5, 0.4, tau=0.06)
    return x


@sound("Light_A", "Light_B", "Light_C", level=-2)
def light(rng, k):
    x = buf(1.0)
    click(x, 0.0, 0.5, rng, f=3500, dur=0.003)
    click(x, 0.012, 0.35, rng, f=2500, dur=0.004)
    chime(x, 0.03, note([C5 + 4, C5 + 7, C6][k]), 0.8, maxdur=1.0)
    return x


@sound("Star_01", "Star_02", "Star_03", level=-3)
def star(rng, k):
    x = buf(1.4)
    ups = [[0, 4, 7, 12], [7, 4, 9, 12, 16], [12, 7, 4, 7, 12, 19]][k]
    for j, m in enumerate(ups):
        glock(x, 0.055 * j, note(C6 + m), 0.7, None, maxdur=1.0)
    sparkle(x, 0.1, rng, count=5 + k, span=0.45, amp=0.3)
    return x


@sound("Clou_Touch_1", "Clou_Touch_2", "Clou_Touch_3", level=-2)
def clou_touch(rng, k):
    # a little hammer on a nail: a metal tink over a wood tap, rising as it goes in
    x = buf(0.8)
    tink(x, 0.0, note([C6 + 7, C6 + 11, C6 + 14][k]), 0.6, rng, decay=0.8)
    knock(x, 0.0, 700, 0.5, rng)
    return x


# ================================================================ wood and mechanics

@sound("Wood_1", "Wood_2")
def wood(rng, k):
    x = buf(0.5)
    knock(x, 0.0, [620, 840][k], 1.0, rng)
    knock(x, 0.11, [620, 840][k] * 1.12, 0.5, rng)
    return x


@sound("Wood_Drop")
def wood_drop(rng, k):
    x = buf(0.45)
    knock(x, 0.0, 330, 0.8, rng, decay=1.6)
    thud(x, 0.0, 110, 0.9, tau=0.07)
    return x


@sound("Panneau_A")
def panneau(rng, k):
    # a wooden sign board: a hollow tock and its wobble
    x = buf(0.6)
    knock(x, 0.0, 520, 1.0, rng, decay=1.3)
    knock(x, 0.09, 490, 0.35, rng, decay=1.0)
    thud(x, 0.0, 180, 0.4, tau=0.08, drop=1.2)
    return x


@sound("House_A")
def house_a(rng, k):
    x = buf(0.4)
    knock(x, 0.0, 440, 1.0, rng, decay=1.3)
    knock(x, 0.13, 470, 0.8, rng, decay=1.3)
    return x


@sound("House_B")
def house_b(rng, k):
    x = buf(0.45)
    knock(x, 0.0, 300, 1.0, rng, decay=1.5)
    thud(x, 0.0, 95, 0.7, tau=0.06)
    knock(x, 0.1, 340, 0.5, rng)
    return x


@sound("Train_Station_Touch")
def station_touch(rng, k):
    # tick-tock
    x = buf(0.45)
    knock(x, 0.0, 2100, 0.8, rng, decay=0.6)
    knock(x, 0.22, 1500, 0.8, rng, decay=0.7)
    return x


@sound("Train_Station_Hour", level=-1)
def station_hour(rng, k):
    x = buf(2.6)
    for j, m in enumerate([C5 + 7, C5 + 4, C5]):
        chime(x, 0.38 * j, note(m), 0.9, maxdur=1.8)
        chime(x, 0.38 * j, note(m - 12), 0.25, maxdur=1.8)
    return x


@sound("Creaking_1", "Creaking_2", level=-2)
def creaking(rng, k):
    d = [0.9, 0.7][k]
    rates = curve(d, [(0, 25), (0.3, 90), (0.6, 55), (d, 70)] if k == 0 else
                  [(0, 60), (0.35, 140), (d, 90)])
    return creak(d, rates, [900, 1300][k], rng)


@sound("Rocking_Chair_1", "Rocking_Chair_2", level=-2)
def rocking(rng, k):
    d = 0.55
    rates = curve(d, [(0, 30), (d, 65)] if k == 0 else [(0, 65), (d, 30)])
    x = creak(d, rates, [520, 620][k], rng, bright=0.6)
    knock(x, d * 0.85, 260, 0.35, rng)
    return x


@sound("Rope_1", "Rope_2", level=-2)
def rope(rng, k):
    d = 0.65
    rates = curve(d, [(0, 20), (0.4, 55), (d, 35)] if k == 0 else [(0, 45), (d, 22)])
    x = creak(d, rates, [700, 820][k], rng, bright=0.5)
    add(x, swish(d, [600, 1400][k], [1600, 700][k], rng), 0, 0.6)
    return x


@sound("Gear_Drag", level=-2)
def gear_drag(rng, k):
    # a ratchet turning under the finger
    x = buf(0.45)
    for j in range(7):
        tink(x, 0.045 * j + 0.002 * rng.random(), 2300 + 120 * (j % 2), 0.5, rng, decay=0.12)
    add(x, swish(0.4, 900, 2200, rng), 0.0, 0.3)
    return x


@sound("Gear_Drop", level=-1)
def gear_drop(rng, k):
    x = buf(0.7)
    clank(x, 0.0, 620, 1.0, rng)
    clank(x, 0.08, 760, 0.4, rng)
    thud(x, 0.0, 100, 0.6)
    return lp(x, 6000)


@sound("Aiguillage_1", "Aiguillage_2", level=-1)
def aiguillage(rng, k):
    # a railway switch: the lever's clack, the blade sliding, the blade's clunk home
    x = buf(0.7)
    first, last = (1000, 560) if k == 0 else (560, 1000)
    clank(x, 0.0, first, 0.7, rng)
    add(x, swish(0.18, 1500, 2600, rng, q=2), 0.05, 0.4)
    clank(x, 0.25, last, 0.9, rng)
    thud(x, 0.25, 90, 0.5)
    return lp(x, 6500)


@sound("Clou_Spawn", level=-2)
def clou_spawn(rng, k):
    # the nail springs back: a metal twang that wobbles
    x = buf(0.7)
    boing(x, 0.0, 330, 420, 0.6, 1.0, wobble=16, depth=0.09)
    tink(x, 0.0, 1800, 0.25, rng, decay=0.5)
    return x


@sound("Tresor", level=-1)
def tresor(rng, k):
    x = buf(0.9)
    knock(x, 0.0, 280, 0.9, rng, decay=1.6)
    thud(x, 0.0, 100, 0.6)
    for j in range(4):
        tink(x, 0.05 + 0.05 * j + 0.02 * rng.random(), 2600 + 500 * rng.random(), 0.25, rng, decay=0.5)
    return x


@sound("Tresor_Close")
def tresor_close(rng, k):
    x = creak(0.3, curve(0.3, [(0, 70), (0.3, 35)]), 650, rng, bright=0.6)
    x = gain(x, 0.7)
    knock(x, 0.3, 240, 1.0, rng, decay=1.8)
    thud(x, 0.3, 90, 0.9)
    return x


@sound("Tresor_Open")
def tresor_open(rng, k):
    x = creak(0.45, curve(0.45, [(0, 30), (0.45, 80)]), 700, rng, bright=0.6)
    x = gain(x, 0.7)
    for j, m in enumerate([C5 + 7, C6, C6 + 4]):
        glock(x, 0.42 + 0.07 * j, note(m), 0.5, rng)
    sparkle(x, 0.62, rng, count=4, span=0.3, amp=0.2)
    return x


@sound("Tresor_Full", level=-2)
def tresor_full(rng, k):
    x = buf(1.8)
    for j in range(12):
        glock(x, 0.04 * j, scale(C5 + 7, j), 0.4 + 0.03 * j, rng, maxdur=1.2)
    for m in (C6, C6 + 4, C6 + 7, C6 + 12):
        celesta(x, 0.5, note(m), 0.35)
    sparkle(x, 0.55, rng, count=8, span=0.7, amp=0.2)
    return x


# ================================================================ coins, bells, signals

def coin(x, t, rng, amp=1.0, f=None):
    f = f or 2400 + 600 * rng.random()
    tink(x, t, f, amp, rng, decay=0.7)
    tink(x, t, f * 1.335, 0.45 * amp, None, decay=0.5)


@sound("Coin_Drag", level=-3)
def coin_drag(rng, k):
    x = buf(0.7)
    coin(x, 0.0, rng, 0.8, 2500)
    coin(x, 0.075, rng, 1.0, 3340)
    return x


@sound("Coin_Drop", level=-3)
def coin_drop(rng, k):
    x = buf(0.9)
    t, a = 0.0, 1.0
    for gap in (0.16, 0.11, 0.08, 0.055, 0.04, 0.03):
        coin(x, t, rng, a, 2700)
        t += gap
        a *= 0.7
    return x


@sound("Coin_Drop_Tresor", level=-3)
def coin_drop_tresor(rng, k):
    x = buf(1.2)
    coin(x, 0.0, rng, 1.0, 2900)
    knock(x, 0.05, 260, 0.6, rng, decay=1.6)
    for j in range(6):
        coin(x, 0.08 + 0.3 * rng.random(), rng, 0.35)
    sparkle(x, 0.25, rng, count=4, span=0.3, amp=0.25)
    return x


@sound("Crossing_closed", level=-3)
def crossing_closed(rng, k):
    x = buf(1.5)
    for j in range(4):
        chime(x, 0.3 * j, note(C6 + (4 if j % 2 == 0 else 0)), 0.8, maxdur=0.7)
    return x


@sound("Crossing_opened", level=-3)
def crossing_opened(rng, k):
    x = buf(1.2)
    clank(x, 0.0, 500, 0.3, rng)
    chime(x, 0.05, note(C6), 0.8, maxdur=0.9)
    chime(x, 0.25, note(C6 + 7), 0.9, maxdur=0.9)
    return x


@sound("Lamp_A", level=-2)
def lamp_a(rng, k):
    x = buf(0.35)
    click(x, 0.0, 0.7, rng, f=3000, dur=0.003)
    click(x, 0.01, 0.4, rng, f=1800, dur=0.005)
    tink(x, 0.0, 3800, 0.15, None, decay=0.3)
    return x


@sound("Lamp_ON", level=-2)
def lamp_on(rng, k):
    x = buf(0.9)
    click(x, 0.0, 0.6, rng, f=3000, dur=0.003)
    hum = tone([120.0] * ns(0.8), ((1, 1.0), (2, 0.5), (3, 0.2)))
    add(x, mul(lp(hum, 500), bell_env(0.8, 0.3, 1.5)), 0.02, 0.25)
    chime(x, 0.05, note(C6 + 4), 0.7, maxdur=0.8)
    return x


@sound("LightHouse_LightOn", level=-2)
def lighthouse_on(rng, k):
    x = buf(1.7)
    click(x, 0.0, 0.5, rng, f=2500, dur=0.004)
    hum = tone([110.0] * ns(1.5), ((1, 1.0), (2, 0.6), (3, 0.3)))
    add(x, mul(lp(hum, 600), bell_env(1.5, 0.5, 1.5)), 0.02, 0.3)
    chime(x, 0.15, note(C5 + 7), 0.7, maxdur=1.4)
    chime(x, 0.45, note(C6), 0.8, maxdur=1.2)
    return x


@sound("LightHouse_LightOff", level=-2)
def lighthouse_off(rng, k):
    x = buf(1.4)
    click(x, 0.0, 0.5, rng, f=2200, dur=0.004)
    hum = tone(glide(1.2, 110, 80), ((1, 1.0), (2, 0.6), (3, 0.3)))
    add(x, mul(lp(hum, 600), curve(1.2, [(0, 1), (1.2, 0)])), 0.0, 0.3)
    chime(x, 0.05, note(C6), 0.7, maxdur=1.0)
    chime(x, 0.35, note(C5 + 7), 0.6, maxdur=1.0)
    return x


@sound("Towel_Color", level=-2)
def towel_color(rng, k):
    # ta-da: a dominant chord resolving to C
    x = buf(1.6)
    for m in (C5 + 7, C5 + 11, C6 + 2):
        marimba(x, 0.0, note(m), 0.6, rng)
    for m in (C6, C6 + 4, C6 + 7):
        marimba(x, 0.18, note(m), 0.7, rng)
        glock(x, 0.18, note(m + 12), 0.25, None)
    sparkle(x, 0.25, rng, count=5, span=0.4, amp=0.2)
    return x


@sound("Bridge_ChangeColor", level=-2)
def bridge_change(rng, k):
    x = buf(1.5)
    for j, m in enumerate([C5 + 4, C5 + 7, C6, C6 + 4]):
        celesta(x, 0.06 * j, note(m), 0.6)
    sparkle(x, 0.22, rng, count=6, span=0.5, amp=0.25)
    return x


@sound("Tourniquet_01", level=-3)
def tourniquet_01(rng, k):
    # a music-box turn, short enough to repeat on every lap
    x = buf(0.75)
    for j, m in enumerate([C6, C6 + 4, C6 + 7, C6 + 4]):
        musicbox(x, 0.1 * j, note(m), 0.8)
    add(x, swish(0.5, 700, 1500, rng), 0.0, 0.12)
    return x


@sound("Tourniquet_02", level=-3)
def tourniquet_02(rng, k):
    # the merry-go-round winding down
    x = buf(1.2)
    for j, m in enumerate([C6 + 7, C6 + 4, C6, C5 + 7]):
        musicbox(x, 0.13 * j + 0.02 * j * j, note(m), 0.8)
    add(x, creak(0.6, curve(0.6, [(0, 60), (0.6, 25)]), 700, rng, bright=0.4), 0.1, 0.3)
    return x


# ================================================================ balls, balloons, bubbles

@sound("Ball_Bounce01", "Ball_Bounce02", "Ball_Bounce03")
def ball_bounce(rng, k):
    f = [170, 210, 250][k]
    x = buf(0.4)
    thud(x, 0.0, f, 1.0, tau=0.06, drop=1.7)
    boing(x, 0.0, f * 2, f * 2.3, 0.2, 0.25, wobble=20, depth=0.03)
    click(x, 0.0, 0.2, rng, f=1200, dur=0.005)
    return x


@sound("Ball_Catch_01")
def ball_catch(rng, k):
    x = buf(0.6)
    thud(x, 0.0, 130, 1.0, tau=0.06, drop=1.5)
    add(x, mul(lp(white(0.06, rng), 900), expdec(0.06, 0.015, 0.002)), 0.0, 0.6)
    kalimba(x, 0.05, note(C6), 0.3)
    return x


@sound("Baloon_A_inflate", level=-3)
def balloon_inflate(rng, k):
    # three puffs of air, the rubber squeaking a little higher each time
    x = buf(1.4)
    for j in range(3):
        d = 0.34
        t = 0.42 * j
        env = bell_env(d, 0.35, 1.5)
        add(x, breath(d, 700 + 250 * j, rng, env, q=1.2), t, 0.5)
        fr = vibrato(glide(d, 300 + 140 * j, 420 + 160 * j), 9, 0.03)
        sq = bp(tone(fr, ((1, 1.0), (2, 0.6), (3, 0.4), (4, 0.3), (5, 0.2))), 1200, 1.5)
        add(x, mul(sq, env), t, 0.9)
    return x


@sound("Baloon_A_pop")
def balloon_pop(rng, k):
    # a bang of air and the snap of torn rubber, the shreds flapping, the air rushing out: gone in a
    # tenth of a second, with body enough in it to be heard over a busy park
    x = buf(0.15)
    burst = mul(hp(white(0.04, rng), 180), expdec(0.04, 0.006, 0.0002))
    add(x, lp(burst, 9000), 0.0, 0.6)
    snap = mul(bp(white(0.025, rng), 2200, 1.2), expdec(0.025, 0.004, 0.0003))
    add(x, snap, 0.002, 0.5)
    thud(x, 0.0, 140, 0.5, tau=0.015, drop=1.5)
    for j in range(3):
        flap = mul(bp(white(0.03, rng), 900 + 250 * j, 1.5), expdec(0.03, 0.007, 0.001))
        add(x, flap, 0.02 + 0.02 * j, 0.7 - 0.15 * j)
    whoosh = mul(bp(white(0.12, rng), 1200, 0.7), expdec(0.12, 0.02, 0.003))
    add(x, whoosh, 0.004, 0.8)
    return x


@sound("Bubble_Pop_1", "Bubble_Pop_2", "Bubble_Pop_3", level=-1)
def bubble_pop(rng, k):
    x = buf(0.3)
    f = [450, 640, 900][k]
    bubble(x, 0.0, f, 1.0, dur=0.045, rise=2.2)
    click(x, 0.09, 0.2, rng, f=2500, dur=0.003)
    return x


@sound("Bouee")
def bouee(rng, k):
    # a rubber ring: a squeak and a bloop in the water
    x = buf(0.6)
    fr = vibrato(glide(0.2, 550, 850), 14, 0.03)
    sq = bp(tone(fr, ((1, 1.0), (2, 0.5), (3, 0.3), (4, 0.2))), 1400, 1.4)
    add(x, mul(sq, bell_env(0.2, 0.3, 1.5)), 0.0, 0.6)
    drop(x, 0.18, 420, 0.8, rng)
    add(x, mul(lp(white(0.3, rng), 1000), bell_env(0.3, 0.2, 2)), 0.15, 0.2)
    return x


# ================================================================ birds, sky, weather

def chirp(x, t, f0, f1, d, amp):
    fr = glide(d, f0, f1, shape=0.8)
    add(x, mul(tone(fr, ((1, 1.0), (2, 0.08))), bell_env(d, 0.3, 1.2)), t, amp)


@sound("Bird_1", "Bird_2", "Bird_3", level=-4)
def bird(rng, k):
    x = buf(0.8)
    if k == 0:  # tweet-tweet
        for t in (0.0, 0.16):
            chirp(x, t, 2600, 3900, 0.07, 1.0)
            chirp(x, t + 0.07, 3900, 3300, 0.05, 0.6)
    elif k == 1:  # a quick warble
        for j in range(6):
            chirp(x, 0.06 * j, 3000 + 300 * (j % 2), 3600 - 200 * (j % 3), 0.05, 0.9 - 0.08 * j)
    else:  # a two-note call and a trill
        chirp(x, 0.0, 2400, 2700, 0.12, 1.0)
        chirp(x, 0.16, 2100, 1900, 0.14, 0.9)
        for j in range(4):
            chirp(x, 0.34 + 0.04 * j, 3200, 3700, 0.035, 0.5)
    return lp(x, 7000)


@sound("Thunder_1", "Thunder_2", "Thunder_3", level=-1)
def thunder(rng, k):
    # a crack overhead, then the roll: deep, full and long, rolling away
    d = [2.4, 2.8, 2.2][k]
    x = deep_rumble(d, rng, fc=[120, 100, 140][k], swell=[0.25, 0.3, 0.2][k], roll=[3, 4, 2][k])
    # its body in the middle of the range, which a phone's speaker plays to the end of the roll
    add(x, roar(d, rng, swell=[0.25, 0.3, 0.2][k], roll=[3, 4, 2][k], lo=[300, 260, 340][k]), 0.0, 3.0)
    # the boom of the air closing behind the bolt
    thud(x, 0.08, 55, 0.5, tau=0.25, drop=1.6)
    crack(x, 0.0, rng, amp=[1.6, 1.4, 1.8][k], snaps=[5, 6, 4][k], span=[0.09, 0.12, 0.07][k])
    return x


@sound("Cloud_Dark", level=-2)
def cloud_dark(rng, k):
    x = rumble(1.8, rng, fc=160, swell=0.4, roll=2, amp=0.8)
    pad = add(sine([110.0] * ns(1.6)), sine([164.8] * ns(1.6)), 0, 0.6)
    add(x, mul(pad, bell_env(1.6, 0.4, 2)), 0.05, 0.08)
    return x


@sound("Cloud_Touch_1", "Cloud_Touch_2", "Cloud_Touch_3", level=-1)
def cloud_touch(rng, k):
    # a puff of cloud with a soft note inside
    x = buf(0.6)
    n = mul(lp(white(0.45, rng), 900, 0.8), curve(0.45, [(0, 0), (0.03, 1), (0.45, 0)]))
    add(x, n, 0.0, 0.7)
    f = note([C5, C5 + 4, C5 + 7][k])
    boing(x, 0.0, f * 0.7, f, 0.4, 0.5, wobble=6, depth=0.02)
    return x


@sound("Lune_Day", level=-2)
def lune_day(rng, k):
    x = buf(1.8)
    for j, m in enumerate([C5, C5 + 4, C5 + 7, C6, C6 + 4]):
        celesta(x, 0.09 * j, note(m), 0.7)
    sparkle(x, 0.45, rng, count=5, span=0.4, amp=0.2)
    return x


@sound("Lune_Night", level=-2)
def lune_night(rng, k):
    x = buf(2.2)
    for j, m in enumerate([C5 + 7, C5 + 4, C5, C4 + 7]):
        celesta(x, 0.22 * j, note(m), 0.7)
        chime(x, 0.22 * j, note(m - 12), 0.15, maxdur=1.5)
    return x


@sound("FireWorks_Start_1", "FireWorks_Start_2", "FireWorks_Start_3", level=-3)
def fireworks_start(rng, k):
    d = [0.9, 1.0, 0.8][k]
    x = buf(d)
    fr = vibrato(glide(d, [600, 500, 700][k], [2200, 2600, 2000][k], shape=0.8), 7, 0.01)
    whistle(x, 0.0, fr, 0.35, rng)
    add(x, swish(d, 500, 3000, rng, q=1.0, peak=0.7), 0.0, 0.9)
    return x


@sound("FireWorks_Blow_1", "FireWorks_Blow_2", "FireWorks_Blow_3", level=-2)
def fireworks_blow(rng, k):
    d = 1.5
    x = buf(d)
    # soft bang: rounded, lowpassed, no sharp crack
    body = mul(lp(white(0.5, rng), glide(0.5, 1400, 250), 0.8), expdec(0.5, 0.09, 0.004))
    add(x, body, 0.0, 1.0)
    thud(x, 0.0, [70, 80, 62][k], 0.9, tau=0.12, drop=1.5)
    # the sparkle falling: crackles thinning out
    env = curve(d, [(0, 0), (0.15, 1.0), (d, 0.0)])
    cr = hp(grains(d, rng, [90, 130, 70][k], (0.0005, 0.002), env), 3000)
    add(x, cr, 0.0, 0.5)
    sparkle(x, 0.2, rng, count=5, span=0.8, base=C6 + 12, amp=0.12)
    return x


@sound("Rocket_On", level=-2)
def rocket_on(rng, k):
    d = 1.8
    x = rumble(d, rng, fc=300, swell=0.6, roll=1, amp=0.7)
    add(x, swish(d, 300, 2200, rng, q=0.9, peak=0.75), 0.0, 0.6)
    fr = glide(d, 200, 800, shape=1.2)
    add(x, mul(tone(fr, ((1, 1.0), (2, 0.3))), bell_env(d, 0.7, 1.5)), 0.0, 0.25)
    return x


@sound("Rocket_Off", level=-2)
def rocket_off(rng, k):
    d = 1.3
    x = buf(d)
    fr = glide(d, 800, 150, shape=0.8)
    add(x, mul(tone(fr, ((1, 1.0), (2, 0.3))), curve(d, [(0, 0), (0.04, 1), (d, 0)])), 0.0, 0.35)
    add(x, swish(d, 2000, 300, rng, q=0.9, peak=0.15), 0.0, 0.6)
    return x


# ================================================================ parasol, towel, sleepers, characters

@sound("Parasol_Open", level=-1)
def parasol_open(rng, k):
    x = swish(0.2, 400, 1800, rng, q=0.8, peak=0.8)
    snap = mul(lp(white(0.06, rng), 3000), expdec(0.06, 0.012, 0.001))
    add(x, snap, 0.18, 0.9)
    click(x, 0.2, 0.3, rng, f=2000)
    return x


@sound("Parasol_Close", level=-1)
def parasol_close(rng, k):
    x = swish(0.3, 1600, 400, rng, q=0.8, peak=0.3)
    knock(x, 0.28, 900, 0.4, rng)
    return x


@sound("Towel_Touch", level=-1)
def towel_touch(rng, k):
    # a cloth flap: two soft puffs of air
    x = buf(0.35)
    for t, a in ((0.0, 1.0), (0.09, 0.6)):
        n = mul(lp(white(0.12, rng), 1600, 0.8), curve(0.12, [(0, 0), (0.01, 1), (0.12, 0)]))
        add(x, n, t, a)
    return x


@sound(*[f"Perso_Sleep_{i}" for i in range(1, 6)], level=-5)
def sleep(rng, k):
    # a gentle snore: a low breathy inhale and a soft whistling sigh out
    t_in = [1.0, 1.1, 0.9, 1.2, 1.0][k]
    t_out = [1.0, 0.9, 1.1, 1.0, 1.2][k]
    buzz_f = [62, 70, 56, 66, 74][k]
    x = buf(t_in + t_out + 0.2)
    env_in = bell_env(t_in, 0.6, 1.5)
    add(x, breath(t_in, [600, 700, 550, 650, 750][k], rng, env_in, q=1.3), 0.0, 0.6)
    # the soft snoring buzz: a pulse train, heavily lowpassed
    pulses = [1.0 if (i % int(SR / buzz_f)) == 0 else 0.0 for i in range(ns(t_in))]
    rasp = lp(bp(pulses, 300, 1.2), 600)
    add(x, mul(rasp, env_in), 0.0, 3.0)
    env_out = bell_env(t_out, 0.25, 1.5)
    t0 = t_in + 0.12
    add(x, breath(t_out, [1100, 1250, 1000, 1150, 1300][k], rng, env_out, q=1.0), t0, 0.45)
    fw = glide(t_out, [900, 1000, 850, 950, 1050][k], [700, 760, 660, 720, 800][k])
    add(x, mul(sine(fw), env_out), t0, 0.06)
    return x


@sound("Perso_Drag", level=-1)
def perso_drag(rng, k):
    # picked up: a happy upward bloop
    x = buf(0.35)
    fr = glide(0.2, 300, 760, shape=0.7)
    add(x, mul(tone(fr, ((1, 1.0), (2, 0.2))), curve(0.2, [(0, 0), (0.01, 1), (0.14, 0.8), (0.2, 0)])), 0, 1.0)
    kalimba(x, 0.13, note(C6 + 7), 0.25)
    return x


@sound("Perso_Drop", level=-1)
def perso_drop(rng, k):
    x = buf(0.4)
    fr = glide(0.16, 640, 260, shape=0.8)
    add(x, mul(tone(fr, ((1, 1.0), (2, 0.2))), curve(0.16, [(0, 0), (0.01, 1), (0.16, 0)])), 0, 0.8)
    thud(x, 0.14, 120, 0.8, tau=0.05)
    return x


# ================================================================ plants

@sound("Bush", level=-2)
def bush(rng, k):
    return rustle(0.65, rng, fc=2400, density=260, shake=9)


@sound("Leave", level=-3)
def leave(rng, k):
    return rustle(0.4, rng, fc=4200, density=160)


@sound("PalmTree_1", "PalmTree_2", "PalmTree_3", level=-2)
def palm(rng, k):
    d = [0.8, 0.9, 0.7][k]
    x = rustle(d, rng, fc=[1600, 1900, 1400][k], density=200, shake=[6, 7, 5][k], peak=0.25)
    add(x, swish(d, 500, 1400, rng, q=0.8, peak=0.3), 0.0, 0.5)
    return x


@sound("Tree_Shake_1", level=-2)
def tree_shake(rng, k):
    d = 1.1
    x = rustle(d, rng, fc=2100, density=320, shake=7, peak=0.2)
    add(x, creak(0.35, curve(0.35, [(0, 30), (0.35, 50)]), 450, rng, bright=0.4), 0.05, 0.25)
    return x


@sound("Sapin_Touch", level=-2)
def sapin_touch(rng, k):
    x = rustle(0.45, rng, fc=3600, density=200)
    for j in range(3):
        tink(x, 0.04 + 0.08 * j, [3100, 3700, 3400][j], 0.12, None, decay=0.5)
    return x


@sound("Sand_Touch_1", "Sand_Touch_2", "Sand_Touch_3", level=-2)
def sand(rng, k):
    d = [0.35, 0.3, 0.42][k]
    env = bell_env(d, [0.3, 0.2, 0.4][k], 1.0)
    g = grains(d, rng, [900, 1100, 800][k], (0.0008, 0.003), env)
    return lp(hp(g, [2500, 3000, 2200][k]), 8000)


@sound("Flower_Grow", level=-2)
def flower_grow(rng, k):
    x = buf(1.1)
    fr = vibrato(glide(0.6, 400, 1000, shape=0.8), 6, 0.01)
    add(x, mul(sine(fr), bell_env(0.6, 0.6, 1.5)), 0, 0.35)
    for j, m in enumerate([C5, C5 + 4, C5 + 7, C6]):
        kalimba(x, 0.12 * j, note(m), 0.6)
    sparkle(x, 0.5, rng, count=3, span=0.2, amp=0.2)
    return x


@sound("Flower_Shrink", level=-2)
def flower_shrink(rng, k):
    x = buf(1.0)
    fr = vibrato(glide(0.55, 950, 380, shape=0.8), 6, 0.01)
    add(x, mul(sine(fr), bell_env(0.55, 0.3, 1.5)), 0, 0.35)
    for j, m in enumerate([C6, C5 + 7, C5 + 4, C5]):
        kalimba(x, 0.12 * j, note(m), 0.6)
    return x


@sound("Flower_Touch", level=-1)
def flower_touch(rng, k):
    x = buf(0.6)
    kalimba(x, 0.0, note(C6 + 4), 0.8, rng)
    boing(x, 0.0, note(C5 + 4), note(C5 + 7), 0.35, 0.35, wobble=11, depth=0.04)
    return x


@sound("Fruit_1", "Fruit_2", "Fruit_3", level=-1)
def fruit_bite(rng, k):
    # munch: crunchy bites and a little 'nom'
    x = buf(0.5)
    bites = [(0.0, 0.13), (0.0, 0.1, 0.2), (0.0, 0.16)][k]
    for t in bites:
        g = grains(0.06, rng, 700, (0.001, 0.004), curve(0.06, [(0, 1), (0.06, 0.2)]))
        add(x, bp(g, [1800, 2200, 1600][k], 0.9), t, 1.0)
    fr = glide(0.12, [300, 340, 280][k], [240, 270, 220][k])
    add(x, mul(tone(fr, ((1, 1.0), (2, 0.4), (3, 0.15))), bell_env(0.12, 0.3, 1.5)), bites[-1] + 0.04, 0.35)
    return x


@sound("Fruit_Grow", level=-1)
def fruit_grow(rng, k):
    x = buf(0.7)
    boing(x, 0.0, 250, 620, 0.6, 1.0, wobble=8, depth=0.05)
    kalimba(x, 0.45, note(C6), 0.3)
    return x


@sound("Fruit_Touch", level=-1)
def fruit_touch(rng, k):
    x = buf(0.5)
    kalimba(x, 0.0, note(C5 + 7), 0.9, rng)
    thud(x, 0.0, 200, 0.3, tau=0.04)
    return x


@sound("Groseille_Impact", level=-1)
def groseille(rng, k):
    x = buf(0.35)
    bubble(x, 0.0, 700, 0.9, dur=0.03, rise=2.0)
    add(x, mul(lp(white(0.07, rng), 3000), expdec(0.07, 0.015, 0.001)), 0.0, 0.35)
    thud(x, 0.0, 180, 0.4, tau=0.03)
    return x


@sound("Tree_Groseilles_Fallen", level=-1)
def groseilles_fallen(rng, k):
    x = buf(1.1)
    for j in range(7):
        t = 0.12 * j + 0.04 * rng.random()
        bubble(x, t, 550 + 350 * rng.random(), 0.7 * (1 - 0.07 * j), dur=0.03, rise=2.0)
        thud(x, t, 170 + 40 * rng.random(), 0.3, tau=0.03)
    return x


# ================================================================ water

@sound("Water_Big_Splash_1", "Water_Big_Splash_2", "Water_Big_Splash_3", level=-1)
def big_splash(rng, k):
    d = [1.4, 1.6, 1.3][k]
    x = splash(d, 1.0, rng, bubbles=[16, 20, 14][k], low=[600, 500, 700][k])
    thud(x, 0.0, 70, 0.5, tau=0.1)
    return x


@sound(*[f"Water_Splash_{i}" for i in range(1, 6)], level=-1)
def water_splash(rng, k):
    d = [0.7, 0.6, 0.8, 0.55, 0.75][k]
    return splash(d, 0.6, rng, bubbles=[8, 7, 10, 6, 9][k], low=[800, 900, 750, 1000, 850][k])


@sound("Water_Splash_Puddle", level=-1)
def puddle(rng, k):
    x = splash(0.5, 0.4, rng, bubbles=5, low=500)
    thud(x, 0.0, 90, 0.5, tau=0.05)
    return lp(x, 3500)


@sound(*[f"Water_Drop_{i}" for i in range(1, 5)], level=-1)
def water_drop(rng, k):
    x = buf(0.3)
    drop(x, 0.0, [620, 760, 900, 1100][k], 1.0, rng)
    return x


# ================================================================ vehicles

@sound("Car_klaxon_A", "Car_klaxon_B", "Car_klaxon_C", level=-3)
def car_klaxon(rng, k):
    x = buf(0.6)
    if k == 0:  # beep-beep
        for t in (0.0, 0.19):
            horn(x, t, (415.3, 523.3), 0.13)
    elif k == 1:  # a rising two-tone
        horn(x, 0.0, (370.0, 466.2), 0.17)
        horn(x, 0.21, (466.2, 587.3), 0.22)
    else:  # three little toots
        for t in (0.0, 0.13, 0.26):
            horn(x, t, (587.3, 740.0), 0.09)
    return x


@sound("Truck_klaxon_A", level=-3)
def truck_klaxon(rng, k):
    x = buf(0.8)
    horn(x, 0.0, (196.0, 246.9), 0.2)
    horn(x, 0.26, (233.1, 293.7), 0.42, bend=-0.01)
    return x


@sound("Car_Stop_A", "Car_Stop_B", "Car_Stop_C", level=-3)
def car_stop(rng, k):
    # soft brakes: a falling squeak over the tyres, then the car settles with a bump
    x = buf(0.7)
    f = [900, 1050, 800][k]
    fr = vibrato(glide(0.35, f, f * 0.8), 11, 0.01)
    add(x, mul(sine(fr), bell_env(0.35, 0.2, 1.5)), 0.0, 0.25)
    add(x, swish(0.4, 1800, 700, rng, q=0.7, peak=0.15), 0.0, 0.6)
    thud(x, 0.38, [100, 120, 90][k], 0.8, tau=0.06)
    return x


@sound("Truck_Stop_A", level=-2)
def truck_stop(rng, k):
    # air brakes: a soft hiss, then the truck settles
    x = buf(0.9)
    hiss = mul(bp(white(0.6, rng), 4500, 0.7), curve(0.6, [(0, 0), (0.03, 1), (0.6, 0)]))
    add(x, hiss, 0.1, 0.5)
    thud(x, 0.0, 80, 0.9, tau=0.08)
    knock(x, 0.02, 200, 0.3, rng)
    return x


@sound("Train_Choo", level=-2)
def train_choo(rng, k):
    # choo-choo, then the whistle: three pipes in a major chord, blown by steam
    x = buf(1.3)
    puffs(x, 0.0, rng, 0.2, 1100, 1.0)
    puffs(x, 0.24, rng, 0.2, 1000, 0.9)
    steam_whistle(x, 0.48, 0.78, [note(70), note(74), note(77)], 0.7, rng)
    return x


@sound("Train_In_Station", level=-2)
def train_in_station(rng, k):
    x = buf(1.6)
    hiss = mul(bp(white(0.7, rng), 3800, 0.8), curve(0.7, [(0, 0), (0.05, 1), (0.7, 0)]))
    add(x, hiss, 0.0, 0.35)
    chime(x, 0.3, note(C6 + 4), 0.7, maxdur=0.8)
    chime(x, 0.65, note(C6), 0.7, maxdur=0.9)
    return x


@sound("Train_Stop", level=-2)
def train_stop(rng, k):
    x = buf(1.7)
    t = 0.0
    for j, gap in enumerate((0.25, 0.3, 0.38, 0.5)):
        puffs(x, t, rng, 0.18, 1000 - 60 * j, 1.0 - 0.18 * j)
        t += gap
    hiss = mul(bp(white(0.5, rng), 4200, 0.8), curve(0.5, [(0, 0), (0.04, 1), (0.5, 0)]))
    add(x, hiss, t - 0.1, 0.3)
    return x


@sound("Train_Under_Bridge", level=-2)
def train_under_bridge(rng, k):
    d = 1.3
    x = rumble(d, rng, fc=220, swell=0.35, roll=1, amp=0.5)
    for t in (0.1, 0.22, 0.6, 0.72):
        clank(x, t, 420, 0.35, None)
        thud(x, t, 95, 0.6, tau=0.04)
    return lp(x, 4000)


@sound("Wagon_A", level=-1)
def wagon_a(rng, k):
    x = buf(0.5)
    knock(x, 0.0, 450, 0.8, rng, decay=1.4)
    clank(x, 0.0, 900, 0.2, None)
    knock(x, 0.12, 380, 0.7, rng, decay=1.4)
    thud(x, 0.0, 110, 0.5, tau=0.05)
    return x


@sound("Wagon_Inside_A", level=-2)
def wagon_inside(rng, k):
    x = buf(0.8)
    knock(x, 0.0, 360, 0.8, rng, decay=1.4)
    thud(x, 0.0, 110, 0.6, tau=0.05)
    whistle(x, 0.12, glide(0.12, 780, 790), 0.25, rng)
    whistle(x, 0.27, glide(0.25, 1046, 1040), 0.25, rng)
    return x


@sound("Boat_Inside", level=-1)
def boat_inside(rng, k):
    x = buf(0.7)
    knock(x, 0.0, 260, 0.8, rng, decay=1.8)
    thud(x, 0.0, 100, 0.6)
    add(x, mul(lp(white(0.4, rng), 1000), bell_env(0.4, 0.3, 2)), 0.05, 0.25)
    bubble(x, 0.12, 400, 0.5, dur=0.05)
    return x


@sound("Boat_Start", level=-2)
def boat_start(rng, k):
    x = buf(1.9)
    horn(x, 0.0, (261.6, 329.6), 0.28)
    putt(x, [0.35 + t for t in pulse_times(1.4, 5, 13)], rng, 85, 0.9)
    return x


@sound("Boat_Stop", level=-2)
def boat_stop(rng, k):
    x = buf(1.6)
    putt(x, pulse_times(1.1, 13, 4), rng, 85, 0.9)
    add(x, mul(lp(white(0.5, rng), 900), bell_env(0.5, 0.4, 2)), 1.0, 0.2)
    return x


@sound("Montgolfiere_Drag", level=-2)
def balloon_burner(rng, k):
    d = 0.9
    n = lp(white(d, rng), 900, 0.8)
    flick = [0.7 + 0.3 * math.sin(2 * math.pi * 13 * i / SR + 2 * math.sin(2 * math.pi * 3 * i / SR))
             for i in range(ns(d))]
    x = mul(mul(n, flick), bell_env(d, 0.25, 1.2))
    return add(x, rumble(d, rng, fc=150, swell=0.2, roll=1), 0, 0.4)


@sound("Montgolfiere_Drop", level=-1)
def balloon_land(rng, k):
    x = buf(0.6)
    knock(x, 0.0, 230, 0.7, rng, decay=1.6)
    thud(x, 0.0, 90, 0.9, tau=0.07)
    add(x, creak(0.25, curve(0.25, [(0, 70), (0.25, 40)]), 1100, rng, bright=0.5), 0.06, 0.3)
    return x


@sound("Montgolfiere_Nacelle", level=-2)
def nacelle(rng, k):
    # climbing into the wicker basket
    x = creak(0.35, curve(0.35, [(0, 80), (0.35, 110)]), 1150, rng, jitter=0.3, bright=0.7)
    knock(x, 0.3, 300, 0.6, rng, decay=1.4)
    return x


@sound("Plane_Drag", level=-3)
def plane_drag(rng, k):
    d = 1.2
    fr = glide(d, 110, 160, shape=0.7)
    x = buzz(fr, am_rate=28, am_depth=0.4, cutoff=1300)
    x = mul(x, bell_env(d, 0.3, 1.2))
    return add(x, swish(d, 600, 1200, rng, q=0.7), 0, 0.3)


@sound("Plane_Drop", level=-3)
def plane_drop(rng, k):
    d = 0.9
    x = mul(buzz(glide(d, 150, 90), am_rate=22, am_depth=0.4, cutoff=1100),
            curve(d, [(0, 0), (0.05, 1), (d, 0)]))
    thud(x, d - 0.1, 100, 0.9, tau=0.06)
    return x


@sound("Plane_Inside", level=-3)
def plane_inside(rng, k):
    # the engine coughs twice, then catches
    x = buf(1.0)
    for t in (0.0, 0.18):
        add(x, mul(buzz(glide(0.08, 90, 80), cutoff=900), bell_env(0.08, 0.2, 1)), t, 0.8)
    d = 0.6
    add(x, mul(buzz(glide(d, 95, 140), am_rate=26, am_depth=0.4, cutoff=1200),
               curve(d, [(0, 0), (0.05, 1), (d - 0.15, 0.9), (d, 0)])), 0.36, 1.0)
    return x


@sound("Rocket_Drag", level=-2)
def rocket_drag(rng, k):
    d = 0.8
    x = swish(d, 400, 2000, rng, q=1.0, peak=0.6)
    add(x, mul(sine(glide(d, 300, 900)), bell_env(d, 0.6, 1.5)), 0, 0.2)
    return x


@sound("Rocket_Drop", level=-2)
def rocket_drop(rng, k):
    d = 0.9
    x = buf(d + 0.3)
    whistle(x, 0.0, glide(d, 1200, 300, shape=1.3), 0.5, rng)
    thud(x, d - 0.05, 95, 0.9, tau=0.07)
    return x


@sound("Rocket_Inside", level=-4)
def rocket_inside(rng, k):
    x = buf(0.9)
    for j, f in enumerate((880.0, 1174.7, 1568.0)):
        fr = vibrato([f] * ns(0.12), 30, 0.01)
        add(x, mul(tone(fr, ((1, 1.0), (3, 0.1))), curve(0.12, [(0, 0), (0.005, 1), (0.1, 0.8), (0.12, 0)])),
            0.15 * j, 0.8)
    add(x, swish(0.4, 800, 2400, rng), 0.42, 0.4)
    return x


# ================================================================ buildings and machines

@sound("House_Max", level=-1)
def house_max(rng, k):
    x = buf(0.7)
    boing(x, 0.0, 200, 620, 0.6, 1.0, wobble=11, depth=0.06)
    return x


@sound("House_Min", level=-1)
def house_min(rng, k):
    x = buf(0.7)
    boing(x, 0.0, 620, 200, 0.6, 1.0, wobble=11, depth=0.06)
    return x


@sound("Factory_On", level=-2)
def factory_on(rng, k):
    # the machine wakes: a motor spinning up, a chugging beat speeding up, a happy ding
    d = 1.6
    x = mul(buzz(glide(d, 40, 110, shape=0.8), cutoff=600), bell_env(d, 0.85, 1.0))
    x = gain(x, 0.6)
    for t in pulse_times(d, 3, 9):
        knock(x, t, 350, 0.5, rng, decay=0.9)
        clank(x, t, 800, 0.1, None)
    chime(x, d, note(C6), 0.6, maxdur=0.8)
    chime(x, d, note(C6 + 7), 0.3, maxdur=0.8)
    return x


@sound("WindMill_On", level=-2)
def windmill_on(rng, k):
    x = buf(2.3)
    t = 0.0
    for j, gap in enumerate((0.75, 0.6, 0.5)):
        add(x, swish(0.6, 300, 900, rng, q=0.9, peak=0.5), t, 0.7)
        add(x, creak(0.3, curve(0.3, [(0, 35 + 8 * j), (0.3, 55 + 8 * j)]), 480, rng, bright=0.5), t, 0.5)
        t += gap
    return x


@sound("WindMill_Off", level=-2)
def windmill_off(rng, k):
    x = buf(2.2)
    t = 0.0
    for j, gap in enumerate((0.55, 0.75)):
        add(x, swish(0.6, 900, 300, rng, q=0.9, peak=0.4), t, 0.7 - 0.2 * j)
        add(x, creak(0.35, curve(0.35, [(0, 55), (0.35, 30)]), 470, rng, bright=0.5), t, 0.5)
        t += gap
    knock(x, t, 240, 0.8, rng, decay=1.6)
    return x


# ================================================================ slide, swishes

@sound("Toboggan", level=-3)
def toboggan(rng, k):
    # wheee down the slide: a slide whistle falling over a soft rush of air
    d = 0.95
    x = buf(d + 0.1)
    fr = vibrato(glide(d, 1400, 480, shape=0.9), 6, 0.012)
    whistle(x, 0.0, fr, 0.5, rng, breathy=0.1)
    add(x, swish(d, 1800, 600, rng, q=0.7, peak=0.3), 0.0, 0.35)
    return x


@sound("Swishes_1", "Swishes_2", "Swishes_3", "Swishes_4", level=-2)
def swishes(rng, k):
    d, f0, f1, f2, peak = [(0.4, 700, 3000, None, 0.55), (0.45, 3000, 800, None, 0.35),
                           (0.3, 1000, 2500, None, 0.5), (0.55, 600, 2000, 900, 0.45)][k]
    return swish(d, f0, f1, rng, q=1.1, peak=peak, f2=f2)


# ================================================================ the title tune

@sound("Main_Title", level=-4, loop=True)
def main_title(rng, k):
    bpm = 132
    beat = 60.0 / bpm
    bars = 8
    total = bars * 4 * beat
    x = buf(total + 2.0)
    # melody (MIDI, beats); 0 is a rest
    mel = [
        [(76, 1), (79, 0.5), (81, 0.5), (79, 1), (76, 1)],
        [(77, 1), (81, 0.5), (84, 0.5), (81, 1), (77, 1)],
        [(74, 0.5), (76, 0.5), (77, 0.5), (79, 0.5), (83, 1), (79, 1)],
        [(84, 1.5), (79, 0.5), (76, 1), (72, 1)],
        [(81, 1), (84, 0.5), (81, 0.5), (76, 1), (81, 1)],
        [(77, 0.5), (79, 0.5), (81, 0.5), (77, 0.5), (84, 1), (81, 1)],
        [(83, 0.5), (81, 0.5), (79, 0.5), (77, 0.5), (76, 0.5), (74, 0.5), (79, 1)],
        [(84, 1), (79, 0.5), (76, 0.5), (72, 1), (0, 1)],
    ]
    chords = [(48, [60, 64, 67]), (41, [60, 65, 69]), (43, [59, 62, 67]), (48, [60, 64, 67]),
              (45, [60, 64, 69]), (41, [60, 65, 69]), (43, [59, 62, 67]), (48, [60, 64, 67])]
    for b in range(bars):
        t0 = b * 4 * beat
        t = t0
        for m, n in mel[b]:
            if m:
                marimba(x, t, note(m), 0.55, rng)
                glock(x, t, note(m + 12), 0.12, None, maxdur=0.8)
            t += n * beat
        root, tri = chords[b]
        # oom-pah: bass on 1 and 3, chord on 2 and 4
        for bt, bn in ((0, root), (2, root + 7)):
            kalimba(x, t0 + bt * beat, note(bn), 0.5)
            thud(x, t0 + bt * beat, note(bn), 0.25, tau=0.12, drop=1.05)
        for bt in (1, 3):
            for m in tri:
                kalimba(x, t0 + bt * beat, note(m), 0.14)
        # soft shaker on the off-beats and a light kick on 1 and 3
        for e in range(8):
            sh = mul(hp(white(0.05, rng), 5000), expdec(0.05, 0.012, 0.004))
            add(x, sh, t0 + e * 0.5 * beat, 0.05 if e % 2 == 0 else 0.09)
        for bt in (0, 2):
            thud(x, t0 + bt * beat, 60, 0.35, tau=0.08, drop=2.0)
    # the tune repeats: what rings past the end continues over the start
    n = ns(total)
    out = x[:n]
    for i in range(n, len(x)):
        out[i - n] += x[i]
    return out
