"""Hostile files made on demand, never committed: a PNG decompression bomb, an MP3 of hours at
the lowest bitrate, and SVG pictures that crash or stall a rasteriser. Used by run.py (fed to
the real toy), the art check's tests and the fuzzing seeds (tools/fuzz/make_seeds.py)."""
import base64
import struct
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_header(w, h, depth=8, colour=6):
    """A PNG's signature and IHDR chunk: all a reader needs for the size."""
    return PNG_SIGNATURE + _chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, 0))


def png_bomb(w=30000, h=30000, depth=8, colour=6):
    """A valid PNG of w x h pixels, all zero: 30000 x 30000 RGBA is 3.6 GB decoded, 3.5 MB here.

    Every row is a filter byte and zeros, so the whole image data is zeros: one compressed
    megabyte of them, flushed so that it can be repeated, stands for every megabyte."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    total = h * (1 + (w * channels * depth + 7) // 8)
    mb = 1 << 20
    c = zlib.compressobj(9)
    first = c.compress(bytes(mb)) + c.flush(zlib.Z_FULL_FLUSH)
    again = c.compress(bytes(mb)) + c.flush(zlib.Z_FULL_FLUSH)
    parts = [first]
    whole, rest = divmod(total, mb)
    parts.extend([again] * (whole - 1))
    if rest:
        parts.append(c.compress(bytes(rest)))
    parts.append(c.flush())
    # adler32 of n zeros: a = 1, b = n mod 65521; the compressor's own ends with a partial one.
    stream = b"".join(parts)[:-4] + struct.pack(">I", ((total % 65521) << 16) | 1)
    return png_header(w, h, depth, colour) + _chunk(b"IDAT", stream) + _chunk(b"IEND", b"")


def long_mp3(size):
    """`size` bytes of silent MPEG 2.5 layer III frames at 8 kbit/s, 8 kHz, mono: 72 bytes and
    72 ms each, so that 8 MB holds 2.3 hours."""
    frame = bytes([0xFF, 0xE3, 0x18, 0xC0]) + bytes(68)
    return frame * (size // len(frame))


def _wrap(body, defs=""):
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="100" height="100" viewBox="0 0 100 100"><defs>%s</defs>%s</svg>' % (defs, body))


def hostile_svgs(points=1000000):
    """(name, SVG text, the limit it is over) for each construct the loader must refuse; the
    dashed path has `points` points."""
    n = 2000
    masks = "".join('<mask id="m%d"><rect width="100" height="100" fill="#fff" mask="url(#m%d)"/></mask>'
                    % (i, i + 1) for i in range(n)) + '<mask id="m%d"><rect width="9" height="9"/></mask>' % n
    uses = '<g id="u0"><rect width="1" height="1"/></g>' + "".join(
        '<g id="u%d">%s</g>' % (i, '<use xlink:href="#u%d"/>' % (i - 1) * 10) for i in range(1, 8))
    path = "M0,0 " + " ".join("L%d,%d" % (i % 100, (i * 7) % 100) for i in range(points))
    embedded = base64.b64encode(png_header(20000, 20000)).decode()
    return [
        ("text at font size 1e8", _wrap('<text x="10" y="50" font-size="1e8">Romp</text>'), "FontSize"),
        ("a font size in a style", _wrap('<text style="font-size: 5000px">Romp</text>'), "FontSize"),
        ("2,000 chained masks", _wrap('<rect width="100" height="100" mask="url(#m0)"/>', masks), "ReferenceChain"),
        ("uses of uses, ten each, seven deep", _wrap('<use xlink:href="#u7"/>', uses), "Referenced"),
        ("numOctaves=1e9", _wrap('<rect width="100" height="100" filter="url(#f)"/>',
                                 '<filter id="f"><feTurbulence baseFrequency="0.05" numOctaves="1e9"/></filter>'),
         "FilterOctaves"),
        ("a blur of 1e5", _wrap('<rect width="100" height="100" filter="url(#f)"/>',
                                '<filter id="f"><feGaussianBlur stdDeviation="1e5"/></filter>'), "FilterRadius"),
        ("a dashed path of %d points" % points,
         _wrap('<path d="%s" stroke="#000" stroke-dasharray="0.5 0.5" fill="none"/>' % path), "PathPoints"),
        ("dashes of 0.0001 in a sheet",
         _wrap('<style>path { stroke-dasharray: 0.0001 }</style><path d="M0,0 L1000,1000" stroke="#000"/>'),
         "Dashes"),
        ("a 20000 x 20000 data: picture",
         _wrap('<image width="100" height="100" xlink:href="data:image/png;base64,%s"/>' % embedded),
         "EmbeddedPixels"),
        ("a data: picture of no readable size",
         _wrap('<image width="100" height="100" href="data:image/svg+xml,%3Csvg/%3E"/>'), "EmbeddedPixels"),
        ("groups 200 deep", _wrap("<g>" * 200 + "</g>" * 200), "Depth"),
        ("30,000 circles", _wrap('<circle r="1"/>' * 30000), "Elements"),
        ("an entity declaration", '<!DOCTYPE svg [<!ENTITY a "aaaaaaaaaa">]>' + _wrap("<text>&a;</text>"),
         "Entities"),
        ("a scale of 1e9", _wrap('<g transform="scale(1e9)"><rect width="1" height="1"/></g>'), "Number"),
    ]


def write_all(folder):
    """Writes every hostile file into `folder` (a separate process keeps the memory they take
    to make out of the runner's, whose children would count it in their peaks) and an index,
    hostile.json: {"banners": {case: file}, "picture_bomb": file, "mp3": {bytes: file},
    "svgs": [[name, file, limit], ...]}."""
    import json
    import os
    index = {"banners": {}, "mp3": {}, "svgs": []}

    def put(name, data):
        path = os.path.join(folder, name)
        with open(path, "wb") as fh:
            fh.write(data)
        return path

    for case, args in (("rgba", (30000, 30000, 8, 6)), ("bits", (65535, 65535, 1, 0)), ("grey", (30000, 30000, 8, 0))):
        index["banners"][case] = put("bomb_%s.png" % case, png_bomb(*args))
    # Cairo refuses pictures over 32767 a side: this one it would decode, 1.6 GB of it.
    index["picture_bomb"] = put("bomb_picture.png", png_bomb(20000, 20000, 8, 6))
    for size in (3 << 20, 8 << 20):
        index["mp3"][str(size)] = put("long_%d.mp3" % size, long_mp3(size))
    for i, (name, text, limit) in enumerate(hostile_svgs()):
        index["svgs"].append([name, put("hostile_%02d.svg" % i, text.encode()), limit])
    with open(os.path.join(folder, "hostile.json"), "w", encoding="utf-8") as fh:
        json.dump(index, fh)


if __name__ == "__main__":
    import sys
    write_all(sys.argv[1])
