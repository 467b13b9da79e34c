#!/usr/bin/env python3
"""Generates every sound of the bank into assets/son/<folder>/<Name>.mp3.

The list of sounds and their mix tiers are read from sound/sounds.def, so the files and the bank
cannot drift apart.
Output is deterministic: every sound has its own fixed random seed and lame adds no dated tag.
"""
import argparse
import array
import math
import os
import re
import subprocess
import sys
import tempfile
import wave
from multiprocessing import Pool

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep the source tree free of __pycache__

import recipes  # noqa: E402
from synth import SR, finish, rng_for  # noqa: E402

# Mono CBR keeps the files small; the resample flag stops lame from picking a lower rate itself.
LAME = ["lame", "--quiet", "--noreplaygain", "-q", "2", "-m", "m", "-b", "64", "--resample", "44.1"]


SOUNDS_DEF = os.path.join(ROOT, "sound", "sounds.def")


def read_def(path=SOUNDS_DEF):
    """(folder, name, tier) rows in bank order, and each tier's playback level in dB."""
    with open(path) as f:
        text = f.read()
    tiers = {t: float(db) for t, db in re.findall(r"^ROMP_TIER\((\w+), (-?[\d.]+)\)", text, re.M)}
    rows = re.findall(r"^ROMP_SOUND\((\w+), (\w+), (\w+)\)", text, re.M)
    unknown = sorted({t for _, _, t in rows} - set(tiers))
    if unknown:
        sys.exit(f"sounds.def: tiers without a ROMP_TIER line: {unknown}")
    return rows, tiers


def render(name):
    fn, k, level, loop = recipes.RECIPES[name]
    x = finish(fn(rng_for(name), k), level, loop)
    pcm = array.array("h", (max(-32767, min(32767, int(round(v * 32767)))) for v in x))
    if sys.byteorder != "little":
        pcm.byteswap()
    return pcm.tobytes()


def write_wav(path, data):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(data)


def build(job):
    folder, name, out_dir, wav_dir = job
    data = render(name)
    dst_dir = os.path.join(out_dir, folder)
    os.makedirs(dst_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(wav_dir or tmp, name + ".wav")
        write_wav(wav, data)
        subprocess.run(LAME + [wav, os.path.join(dst_dir, name + ".mp3")], check=True)
    return name, len(data) // 2 / SR


def check(out_dir, rows, tiers, verbose=False):
    """Measures every file with sox: none may be silent, clipped or outside the length budget.

    With verbose, each file's line also gives its tier and its RMS at that tier's level."""
    bad = 0
    tmp = tempfile.TemporaryDirectory()
    for folder, name, tier in rows:
        path = os.path.join(out_dir, folder, name + ".mp3")
        # this sox has no MP3 reader, so lame decodes first
        wav = os.path.join(tmp.name, "check.wav")
        subprocess.run(["lame", "--quiet", "--decode", path, wav], check=False)
        r = subprocess.run(["sox", wav, "-n", "stat"], capture_output=True, text=True)
        stats = dict((k.strip(), v.strip()) for k, v in
                     (line.split(":", 1) for line in r.stderr.splitlines() if ":" in line))
        try:
            length = float(stats["Length (seconds)"])
            peak = max(abs(float(stats["Maximum amplitude"])), abs(float(stats["Minimum amplitude"])))
            rms = float(stats["RMS     amplitude"])
        except (KeyError, ValueError):
            print(f"{folder}/{name}: unreadable\n{r.stderr}")
            bad += 1
            continue
        limit = 16.0 if name == "Main_Title" else 3.0
        problems = []
        if rms < 0.01:
            problems.append("silent")
        if peak >= 0.99:
            problems.append("clipped")
        if not 0.1 <= length <= limit:
            problems.append("length")
        if problems or verbose:
            played = 20 * math.log10(rms) + tiers[tier]
            print(f"{folder}/{name}: {length:.2f} s peak {peak:.3f} rms {rms:.3f}, {tier} {played:.1f} dBFS "
                  f"{' '.join(problems)}")
        bad += bool(problems)
    print(f"{len(rows)} files checked, {bad} with problems")
    return bad == 0


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--out", default=os.path.join(ROOT, "assets", "son"), help="destination folder")
    ap.add_argument("--only", nargs="*", help="names to build (default: all)")
    ap.add_argument("--wav", help="also keep the WAV files in this folder")
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--check", action="store_true", help="only measure the existing files")
    ap.add_argument("-v", "--verbose", action="store_true", help="with --check, list every file")
    args = ap.parse_args()

    rows, tiers = read_def()
    table = [(f, n) for f, n, _ in rows]
    names = [n for _, n in table]
    missing = sorted(set(names) - set(recipes.RECIPES))
    extra = sorted(set(recipes.RECIPES) - set(names))
    if missing or extra:
        sys.exit(f"recipes out of step with sounds.def: missing {missing}, extra {extra}")
    if args.check:
        sys.exit(0 if check(args.out, rows, tiers, args.verbose) else 1)
    if args.wav:
        os.makedirs(args.wav, exist_ok=True)
    jobs = [(f, n, args.out, args.wav) for f, n in table if not args.only or n in args.only]
    with Pool(args.jobs) as pool:
        # longest first keeps all workers busy to the end
        jobs.sort(key=lambda j: j[1] != "Main_Title")
        total = sum(d for _, d in pool.imap_unordered(build, jobs))
    print(f"{len(jobs)} sounds, {total:.1f} s of audio")


if __name__ == "__main__":
    main()
