"""Small image tools for the GUI test, in plain Python (no imaging library needed).

Images are RGB: `Image(width, height, rows)`, each row a bytes object of width * 3 bytes.
  read_png(path)         8-bit PNGs without interlacing (grey, RGB, grey+alpha, RGBA; alpha is
                         dropped, which is right for opaque images such as the background)
  write_png(path, img)   RGB, 8-bit
  read_ppm(path)         binary PPM (P6), maxval 255 or 65535
  find_patch(img, patch, tol, min_fraction)
                         every place where the patch appears in the image: a pixel matches when
                         no channel differs by more than `tol`, a place when at least
                         `min_fraction` of the patch's pixels match
  compare_region(img, x, y, ref, rx, ry, w, h, tol)
                         how well a rectangle of the image matches one of a reference
"""

import struct
import zlib


class Image:
    def __init__(self, width, height, rows):
        if len(rows) != height or any(len(r) != width * 3 for r in rows):
            raise ValueError("rows do not fit %d x %d RGB" % (width, height))
        self.width, self.height, self.rows = width, height, rows

    def crop(self, x, y, w, h):
        if x < 0 or y < 0 or x + w > self.width or y + h > self.height:
            raise ValueError("crop %dx%d+%d+%d outside %dx%d" % (w, h, x, y, self.width, self.height))
        return Image(w, h, [bytes(r[x * 3:(x + w) * 3]) for r in self.rows[y:y + h]])

    def pixel(self, x, y):
        r = self.rows[y]
        return r[x * 3], r[x * 3 + 1], r[x * 3 + 2]


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG" % path)
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]:
            raise ValueError("%s: bad CRC in chunk %r" % (path, kind))
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        raise ValueError("%s: no IHDR" % path)
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        raise ValueError("%s: only 8-bit, non-interlaced grey/RGB(A) PNGs are read (depth %d, "
                         "colour type %d, interlace %d)" % (path, depth, colour, interlace))
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    if len(raw) != height * (stride + 1):
        raise ValueError("%s: image data of %d bytes, expected %d"
                         % (path, len(raw), height * (stride + 1)))
    rows, prev = [], bytearray(stride)
    bpp = channels
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                up_left = prev[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + _paeth(left, prev[i], up_left)) & 0xFF
        elif kind != 0:
            raise ValueError("%s: unknown filter %d in row %d" % (path, kind, y))
        prev = line
        if channels == 3:
            rows.append(bytes(line))
        elif channels == 4:
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[0::4], line[1::4], line[2::4]
            rows.append(bytes(rgb))
        else:
            grey = line[0::channels]
            rgb = bytearray(width * 3)
            rgb[0::3] = rgb[1::3] = rgb[2::3] = grey
            rows.append(bytes(rgb))
    return Image(width, height, rows)


def write_png(path, img):
    raw = b"".join(b"\x00" + r for r in img.rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", img.width, img.height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1  # the single white space after maxval
    if fields[0] != b"P6":
        raise ValueError("%s is not a binary PPM" % path)
    width, height, maxval = int(fields[1]), int(fields[2]), int(fields[3])
    pixels = data[pos:]
    if maxval == 255:
        need = width * height * 3
    elif maxval == 65535:
        need = width * height * 6
    else:
        raise ValueError("%s: maxval %d not supported" % (path, maxval))
    if len(pixels) < need:
        raise ValueError("%s: %d bytes of pixels, expected %d" % (path, len(pixels), need))
    if maxval == 65535:
        pixels = pixels[0:need:2]  # the high byte of each big-endian sample
    stride = width * 3
    return Image(width, height, [bytes(pixels[y * stride:(y + 1) * stride]) for y in range(height)])


def _near(c, tol):
    """A byte translation table: 1 for values within tol of c, else 0."""
    return bytes(1 if abs(v - c) <= tol else 0 for v in range(256))


def _anchors(patch, count=24):
    """Pixels of the patch to test a place with before comparing the whole patch: the ones
    that differ most from the patch's mean colour (text, edges), spread over its width."""
    n = patch.width * patch.height
    mean = [sum(sum(r[c::3]) for r in patch.rows) / n for c in range(3)]
    best = {}
    for y, r in enumerate(patch.rows):
        for x in range(patch.width):
            px = r[x * 3:x * 3 + 3]
            score = sum(abs(px[c] - mean[c]) for c in range(3))
            column = x * count // patch.width
            if column not in best or score > best[column][0]:
                best[column] = (score, x, y)
    picks = sorted(best.values(), reverse=True)
    return [(x, y, patch.pixel(x, y)) for _, x, y in picks]


def region_score(img, x, y, ref, rx, ry, w, h, tol):
    """(fraction of matching pixels, largest channel difference) of img's w x h rectangle at
    (x, y) against ref's at (rx, ry)."""
    matching, worst = 0, 0
    for j in range(h):
        a = img.rows[y + j]
        b = ref.rows[ry + j]
        sa = a[x * 3:(x + w) * 3]
        sb = b[rx * 3:(rx + w) * 3]
        if sa == sb:
            matching += w
            continue
        for i in range(w):
            d = max(abs(sa[i * 3] - sb[i * 3]), abs(sa[i * 3 + 1] - sb[i * 3 + 1]),
                    abs(sa[i * 3 + 2] - sb[i * 3 + 2]))
            if d <= tol:
                matching += 1
            worst = max(worst, d)
    return matching / float(w * h), worst


def compare_region(img, x, y, ref, rx, ry, w, h, tol):
    if x < 0 or y < 0 or x + w > img.width or y + h > img.height:
        return 0.0, 255
    return region_score(img, x, y, ref, rx, ry, w, h, tol)


def find_patch(img, patch, tol=8, min_fraction=0.99):
    """Returns (matches, tried): matches is a list of (x, y, fraction, worst) for every place
    where the patch matches, tried the number of places that passed the quick anchor test."""
    if patch.width > img.width or patch.height > img.height:
        return [], 0
    anchors = _anchors(patch)
    span = img.width - patch.width + 1
    # Anchors may miss by more than tol on a few pixels of a real match; allow the same share
    # of misses there as in the whole patch, at least one. The quick scan runs with each of
    # the first three anchors, so that one odd pixel cannot hide a match.
    allowed_misses = max(1, int(len(anchors) * (1.0 - min_fraction) + 0.999))
    candidates = set()
    for ax, ay, (r0, g0, b0) in anchors[:3]:
        tables = (_near(r0, tol), _near(g0, tol), _near(b0, tol))
        for y in range(img.height - patch.height + 1):
            seg = img.rows[y + ay][ax * 3:(ax + span) * 3]
            hits = (int.from_bytes(seg[0::3].translate(tables[0]), "big")
                    & int.from_bytes(seg[1::3].translate(tables[1]), "big")
                    & int.from_bytes(seg[2::3].translate(tables[2]), "big"))
            if not hits:
                continue
            flags = hits.to_bytes(span, "big")
            x = flags.find(1)
            while x >= 0:
                candidates.add((x, y))
                x = flags.find(1, x + 1)
    matches, tried = [], 0
    for x, y in sorted(candidates, key=lambda p: (p[1], p[0])):
        misses = 0
        for (px, py, c) in anchors:
            got = img.pixel(x + px, y + py)
            if max(abs(got[0] - c[0]), abs(got[1] - c[1]), abs(got[2] - c[2])) > tol:
                misses += 1
                if misses > allowed_misses:
                    break
        if misses > allowed_misses:
            continue
        tried += 1
        fraction, worst = region_score(img, x, y, patch, 0, 0, patch.width, patch.height, tol)
        if fraction >= min_fraction:
            matches.append((x, y, fraction, worst))
    return matches, tried
