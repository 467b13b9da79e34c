#!/usr/bin/env python3
"""A mutation pass: does the suite catch each plausible one-line bug of mutations.py?

    python3 tools/mutate/mutate.py [--jobs N] [--only TEXT] [--list]

The worktree's files are copied once into build/mutate/src (later runs copy only what
changed) and built there with the release preset; each mutation is then written into that
copy, rebuilt incrementally, and the suite run on it (ctest -j, stopping at the first
failure). A mutation the suite passes is a survivor: a missing test, or an equivalent
mutation to be marked as such in the table. Run on demand; CI does not run it.

Each mutant is tested as it would be committed: with assets/contract.json written again from
its classes, as the suite asks after any change of a contract. The committed contract's own
check would otherwise fail every mutant that moves a frame action, whether or not any test
of behaviour notices.
"""
import argparse
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
import mutations  # noqa: E402

SCRATCH = os.path.join(ROOT, "build", "mutate", "src")
# The sound bank's own tests neither read the toy's code nor change with it.
EXCLUDE = r"^sound\."


def run(cmd, cwd, timeout=None):
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=timeout)
    return p.returncode, p.stdout


def worktree_files():
    _, out = run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "-z"], ROOT)
    return [f for f in out.split("\0") if f and os.path.isfile(os.path.join(ROOT, f))]


def sync():
    """Copies the worktree's files into the scratch copy, touching only those that differ."""
    changed = 0
    for rel in worktree_files():
        src, dst = os.path.join(ROOT, rel), os.path.join(SCRATCH, rel)
        with open(src, "rb") as fh:
            data = fh.read()
        if os.path.exists(dst):
            with open(dst, "rb") as fh:
                if fh.read() == data:
                    continue
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        with open(dst, "wb") as fh:
            fh.write(data)
        os.chmod(dst, os.stat(src).st_mode)
        changed += 1
    return changed


def build(jobs):
    if not os.path.exists(os.path.join(SCRATCH, "build", "release", "build.ninja")):
        rc, out = run(["cmake", "--preset", "release"], SCRATCH)
        if rc:
            return rc, out
    return run(["cmake", "--build", "--preset", "release", "-j", str(jobs)], SCRATCH)


def failures(out):
    """The names of the failed tests in ctest's output."""
    names = re.findall(r"^\s*\d+ - (\S+) \((?:Failed|Timeout|SEGFAULT|Subprocess aborted|Exception|Child aborted)",
                       out, re.M)
    names += re.findall(r"Test\s+#\d+: (\S+) \.+\*+(?:Failed|Timeout|Exception)", out)
    return list(dict.fromkeys(names))


def suite(jobs):
    rc, out = run(["ctest", "--preset", "release", "-j", str(jobs), "--stop-on-failure", "--timeout", "120",
                   "-E", EXCLUDE], SCRATCH, timeout=900)
    return rc, failures(out), out


def write(path, text):
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--only", default="", help="run only the mutations whose file or description contain this")
    ap.add_argument("--list", action="store_true", help="list the table and stop")
    args = ap.parse_args()
    table = [m for m in mutations.MUTATIONS if args.only in m[0] or args.only in m[3]]
    if args.list:
        for file, _, _, what in table:
            print("%-32s %s" % (file, what))
        return 0

    start = time.time()
    os.makedirs(SCRATCH, exist_ok=True)
    print("scratch copy %s: %d files copied" % (SCRATCH, sync()), flush=True)
    rc, out = build(args.jobs)
    if rc:
        print(out[-4000:])
        print("the unchanged copy does not build")
        return 2
    rc, failed, out = suite(args.jobs)
    if rc:
        print(out[-4000:])
        print("the unchanged copy fails its suite: %s" % " ".join(failed))
        return 2
    print("unchanged copy built and passed in %.0f s" % (time.time() - start), flush=True)

    contract = os.path.join(SCRATCH, "assets", "contract.json")
    with open(contract, encoding="utf-8") as fh:
        committed = fh.read()
    results = []
    for i, (file, pattern, replacement, what) in enumerate(table, 1):
        t0 = time.time()
        path = os.path.join(SCRATCH, file)
        with open(path, encoding="utf-8") as fh:
            original = fh.read()
        count = original.count(pattern)
        if count != 1:
            status, detail = "STALE", "pattern found %d times" % count
        else:
            write(path, original.replace(pattern, replacement))
            try:
                rc, out = build(args.jobs)
                if rc:
                    status, detail = "NOBUILD", next((line for line in out.splitlines() if "error" in line), "")[:160]
                else:
                    run([os.path.join("build", "release", "romp-contract"), contract], SCRATCH)
                    rc, failed, _ = suite(args.jobs)
                    status = "killed" if rc else "SURVIVED"
                    detail = ", ".join(failed[:3]) if rc else ""
            finally:
                write(path, original)  # rebuilt with the next mutation's build
                write(contract, committed)
        results.append((status, file, what, detail))
        print("[%2d/%d] %-8s %4.0f s  %s: %s%s" % (i, len(table), status, time.time() - t0, file, what,
                                                  "  <- " + detail if detail else ""), flush=True)

    build(args.jobs)  # the copy as the worktree has it again
    bad = [r for r in results if r[0] != "killed"]
    print("\n%d mutations, %d killed, %d survived, %d not built or stale, in %.0f s" % (
        len(results), len(results) - len(bad), sum(r[0] == "SURVIVED" for r in results),
        sum(r[0] in ("NOBUILD", "STALE") for r in results), time.time() - start))
    for status, file, what, detail in bad:
        print("  %s %s: %s %s" % (status, file, what, detail))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
