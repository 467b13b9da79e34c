"""What the toy's classes need of the artwork, as the classes themselves declare it.

The file is written by `romp-contract` from the C++ classes (assets/contract.json, kept up to
date by the suite); the environment variable ROMP_CONTRACT names another copy, such as the
one each build writes beside its binaries. The generator's layouts take their labels and
frame counts from here, and check.py checks every symbol made as a class against it.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "contract.json"))

_cache = {}


def path():
    return os.environ.get("ROMP_CONTRACT") or DEFAULT


def classes(file=None):
    """class name -> {"labels": {label: frame or 0}, "children": [...], "actions": [...], "minFrames": N}"""
    file = file or path()
    if file not in _cache:
        with open(file, encoding="utf-8") as fh:
            data = json.load(fh)
        if data.get("format") != "romp-contract/1":
            raise ValueError("%s is not a romp-contract/1 file" % file)
        _cache[file] = data["classes"]
    return _cache[file]


def of(cls):
    found = classes().get(cls)
    if found is None:
        raise KeyError("no class %s in %s" % (cls, path()))
    return found


def labels(cls):
    """The labels of a class on the frames its code needs them (a layout must place them all)."""
    return dict(of(cls)["labels"])


def frames(cls):
    """The frames a symbol of the class needs at least."""
    return of(cls)["minFrames"]


def _children_problem(syms, sym, child):
    """What is missing of a child path "A.B" in a symbol (any placement of A), or None."""
    level = [sym]
    parts = child.split(".")
    for i, part in enumerate(parts):
        found, below = False, []
        for s in level:
            for L in s.get("layers", []):
                if L.get("instance") == part:
                    found = True
                    if L.get("symbol") in syms:
                        below.append(syms[L["symbol"]])
        if not found:
            return part
        if i + 1 < len(parts) and not below:
            return parts[i + 1]
        level = below
    return None


def problems(syms, declared=None):
    """Every symbol made as a class of the contract against what that class declares."""
    declared = classes() if declared is None else declared
    out = []
    for name, s in syms.items():
        cls = s.get("class", name)
        c = declared.get(cls)
        if c is None:
            continue
        # a symbol made as another class names both: the artwork's name and the code's
        who = name if cls == name else "%s (class %s)" % (name, cls)
        if s["frames"] < c["minFrames"]:
            out.append("%s has %d frames, needs at least %d" % (who, s["frames"], c["minFrames"]))
        for label, fr in c["labels"].items():
            at = s.get("labels", {}).get(label)
            if at is None:
                out.append("%s: label %s is missing" % (who, label))
            elif fr and at != fr:
                out.append("%s: label %s is on frame %d, not %d" % (who, label, at, fr))
        for child in c["children"]:
            missing = _children_problem(syms, s, child)
            if missing is not None:
                out.append("%s: no child %s%s" % (who, child, "" if missing == child else " (no %s)" % missing))
    return out
