"""What one SVG picture may hold, as the toy's picture loader counts it: the limits come from
platform/svg_limits.def, which the loader reads too, and the counting here follows the
loader's own (platform/svg_limits.cpp) step by step, so that what the art check lets through
the toy draws.

    python3 tools/art/svg_limits.py FILE.svg...   # one line per picture over a limit
"""
import base64
import functools
import math
import os
import re
import struct
import sys
import urllib.parse

DEF = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform", "svg_limits.def")
_LIMIT = re.compile(r'^ROMP_SVG_LIMIT\((\w+), ([0-9]+), "([^"]*)"\)', re.M)


def _read_limits():
    with open(DEF, encoding="utf-8") as fh:
        return {m.group(1): (int(m.group(2)), m.group(3)) for m in _LIMIT.finditer(fh.read())}


LIMITS = _read_limits()

_NUMBER = re.compile(r"[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?")
# Spaces, letters and digits are ASCII ones only, as the loader's are.
_WS = " \t\n\r\f\v"
_DECL = re.compile(r"([A-Za-z-]+)[ \t\n\r\f\v]*:[ \t\n\r\f\v]*([^;}]*)")
_URL = re.compile(r"url\([ \t\n\r\f\v]*['\"]?#([^)'\" \t\n\r\f\v]+)")
_NAME_END = re.compile(r"[ \t\n\r\f\v/>]")
_ALNUM = frozenset("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
_SHAPE_SIZES = ("width", "height", "r", "rx", "ry", "x1", "y1", "x2", "y2")
_FILTER_SIZES = ("stdDeviation", "radius", "order")
# Attributes whose text is a name or an address, not numbers.
_NOT_NUMBERS = ("id", "class", "href", "xlink:href", "font-family", "xmlns", "xmlns:xlink", "version")


def numbers(text):
    """The numbers in an attribute's value, colours and references (#...) left out."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "#":
            i += 1
            while i < n and (text[i] in _ALNUM or text[i] in "_-"):
                i += 1
            continue
        m = _NUMBER.match(text, i)
        if m and m.end() > i:
            try:
                out.append(float(m.group(0)))
            except ValueError:
                pass
            i = m.end()
        else:
            i += 1
    return out


def _finite_abs(v):
    return abs(v) if math.isfinite(v) else math.inf


def embedded_pixels(href):
    """Pixels of a data: picture, from its header; None when its size cannot be read."""
    head, sep, payload = href[5:].partition(",")
    if not sep:
        return None
    if head.endswith(";base64"):
        # Whole groups of four of the alphabet's characters among the first 87,400, up to any "=".
        chars = re.sub(r"[^A-Za-z0-9+/=]", "", payload[:87400]).split("=")[0]
        data = base64.b64decode(chars[: len(chars) // 4 * 4])
    else:
        data = urllib.parse.unquote_to_bytes(payload[:65536])
    if data[:2] == b"\x89P":
        if data[:16] != b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR" or len(data) < 24:
            return None
        w, h = struct.unpack(">II", data[16:24])
        return w * h if 0 < w <= 0x7FFFFFFF and 0 < h <= 0x7FFFFFFF else None
    if data[:6] in (b"GIF87a", b"GIF89a") and len(data) >= 10:
        w, h = struct.unpack("<HH", data[6:10])
        return w * h if w and h else None
    if data[:2] == b"\xff\xd8":
        i = 2
        while i + 4 <= len(data):
            if data[i] != 0xFF:
                return None
            marker = data[i + 1]
            if marker in (0xD8, 0x01) or 0xD0 <= marker <= 0xD7:
                i += 2
                continue
            length = data[i + 2] << 8 | data[i + 3]
            if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
                if i + 9 > len(data):
                    return None
                h, w = struct.unpack(">HH", data[i + 5:i + 9])
                return w * h if w and h else None
            if length < 2:
                return None
            i += 2 + length
    return None


class _Scan:
    def __init__(self):
        self.found = {}  # limit name -> the largest count seen
        self.ids = {}  # id -> [elements in its subtree, ids it refers to]
        self.open_ids = []  # the ids of the open elements, innermost last
        self.doc_refs = []
        self.unreadable_picture = False
        self.length = 0.0  # an upper bound of the stroked lines' length, in user units
        self.period = math.inf  # the shortest dash pattern

    def most(self, name, value):
        if value > self.found.get(name, -math.inf):
            self.found[name] = value

    def refer(self, target):
        self.doc_refs.append(target)
        for i in self.open_ids:
            self.ids[i][1].append(target)

    def value(self, name, text):
        """One property (attribute or style declaration) of an element."""
        if name in ("href", "xlink:href"):
            text = text.strip(_WS)
            if text.startswith("#"):
                self.refer(text[1:])
            elif text.startswith("data:"):
                pixels = embedded_pixels(text)
                if pixels is None:
                    self.unreadable_picture = True
                else:
                    self.most("EmbeddedPixels", pixels)
            return
        if name == "style":
            for m in _DECL.finditer(text):
                self.value(m.group(1), m.group(2))
            return
        for m in _URL.finditer(text):
            self.refer(m.group(1))
        if name in _NOT_NUMBERS:
            return
        nums = numbers(text)
        if nums:
            self.most("Number", max(_finite_abs(v) for v in nums))
        if name in ("d", "points"):
            self.most("PathPoints", (len(nums) + 1) // 2)
            self.length += 4 * sum(_finite_abs(v) for v in nums)
        elif name in _SHAPE_SIZES:
            self.length += 8 * max((_finite_abs(v) for v in nums), default=0)
        elif name == "pathLength":
            self.length += sum(_finite_abs(v) for v in nums)
        elif name == "stroke-dasharray":
            period = sum(_finite_abs(v) for v in nums) * (2 if len(nums) % 2 else 1)
            if period > 0:
                self.period = min(self.period, period)
        elif name == "numOctaves":
            self.most("FilterOctaves", max((_finite_abs(v) for v in nums), default=0))
        elif name in _FILTER_SIZES:
            self.most("FilterRadius", max((_finite_abs(v) for v in nums), default=0))
        elif name in ("font-size", "font"):
            self.most("FontSize", max((_finite_abs(v) for v in nums), default=0))

    def css(self, text):
        for m in _DECL.finditer(text):
            self.value(m.group(1), m.group(2))


def _follow(scan, target, depth, memo):
    """(chain, elements) behind one reference, both saturating past their limits."""
    chain_most, referenced_most = LIMITS["ReferenceChain"][0], LIMITS["Referenced"][0]
    node = scan.ids.get(target)
    if node is None:
        return 0, 0
    if depth > chain_most:
        return math.inf, math.inf
    if target in memo:
        return memo[target]
    memo[target] = (math.inf, math.inf)  # a cycle while this one is followed
    chain, elements = 1, node[0]
    for t in node[1]:
        c, e = _follow(scan, t, depth + 1, memo)
        chain = max(chain, 1 + c)
        elements = min(elements + e, referenced_most + 1)
    memo[target] = (chain, elements)
    return chain, elements


def scan(text):
    """The counts of one SVG text, by limit name."""
    s = _Scan()
    s.most("Entities", text.count("<!ENTITY"))
    i, n = 0, len(text)
    elements, stack = 0, []  # stack: (name, has id)
    while i < n:
        lt = text.find("<", i)
        if lt < 0:
            break
        if stack and stack[-1][0] == "style":
            s.css(text[i:lt])
        if text.startswith("<!--", lt):
            end = text.find("-->", lt + 4)
            i = n if end < 0 else end + 3
            continue
        if text.startswith("<![CDATA[", lt):
            end = text.find("]]>", lt + 9)
            if stack and stack[-1][0] == "style":
                s.css(text[lt + 9:n if end < 0 else end])
            i = n if end < 0 else end + 3
            continue
        if text.startswith("<!", lt) or text.startswith("<?", lt):
            end = text.find(">", lt)
            i = n if end < 0 else end + 1
            continue
        if text.startswith("</", lt):
            end = text.find(">", lt)
            i = n if end < 0 else end + 1
            if stack:
                if stack[-1][1]:
                    s.open_ids.pop()
                stack.pop()
            continue
        m = _NAME_END.search(text, lt + 1)
        j = n if m is None else m.start()
        name = text[lt + 1:j]
        attrs = []
        closed = False
        while j < n:
            while j < n and text[j] in _WS:
                j += 1
            if j >= n:
                break
            if text[j] == ">":
                j += 1
                break
            if text.startswith("/>", j):
                j += 2
                closed = True
                break
            start = k = j
            while k < n and text[k] not in _WS and text[k] not in "=/>":
                k += 1
            attr = text[j:k]
            j = k
            while j < n and text[j] in _WS:
                j += 1
            value = ""
            if j < n and text[j] == "=":
                j += 1
                while j < n and text[j] in _WS:
                    j += 1
                if j < n and text[j] in "\"'":
                    end = text.find(text[j], j + 1)
                    end = n if end < 0 else end
                    value = text[j + 1:end]
                    j = end + 1
                else:
                    k = j
                    while k < n and text[k] not in _WS and text[k] != ">":
                        k += 1
                    value = text[j:k]
                    j = k
            if j == start:
                j += 1  # a stray character
                continue
            attrs.append((attr, value))
        i = j
        elements += 1
        s.most("Elements", elements)
        s.most("Depth", len(stack) + 1)
        if s.found["Depth"] > LIMITS["Depth"][0] or elements > LIMITS["Elements"][0]:
            break  # over already: nothing deeper is read
        element_id = next((v for a, v in attrs if a == "id"), None)
        for oid in s.open_ids:
            s.ids[oid][0] += 1
        if element_id is not None and element_id not in s.ids:
            s.ids[element_id] = [1, []]
        else:
            element_id = None
        if not closed:
            stack.append((name, element_id is not None))
            if element_id is not None:
                s.open_ids.append(element_id)
        # A self-closing element's references are its own: they count for its id too.
        if closed and element_id is not None:
            s.open_ids.append(element_id)
        for a, v in attrs:
            s.value(a, v)
        if closed and element_id is not None:
            s.open_ids.pop()
    # The references, followed.
    memo = {}
    chain, referenced = 0, elements
    for t in s.doc_refs:
        c, e = _follow(s, t, 1, memo)
        chain = max(chain, c)
        referenced = min(referenced + e, LIMITS["Referenced"][0] + 1)
    s.most("ReferenceChain", chain)
    s.most("Referenced", referenced)
    if s.period < math.inf:
        s.most("Dashes", s.length / s.period)
    if s.unreadable_picture:
        s.most("EmbeddedPixels", math.inf)
    return s.found


def _show(v):
    if v == math.inf:
        return "unbounded"
    return "%d" % v if v == int(v) and abs(v) < 1e15 else "%g" % v


@functools.lru_cache(maxsize=4096)  # the art check looks at the same pictures again and again
def problems(text):
    """One line per limit the SVG text is over: '<what>: <found>, over the limit of <most>'."""
    found = scan(text)
    return tuple("%s: %s, over the limit of %d" % (what, _show(found[name]), most)
            for name, (most, what) in LIMITS.items() if found.get(name, 0) > most)


def main(argv):
    bad = 0
    for f in argv:
        with open(f, encoding="utf-8", errors="replace") as fh:
            for p in problems(fh.read()):
                print("%s: %s" % (f, p))
                bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
