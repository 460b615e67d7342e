#!/usr/bin/env python3
"""Checks the GUI test's image tools without Ardour: PNG reading with every row filter and
colour type, PNG writing, PPM reading, and the patch search (found where planted, also with
small colour changes and a few odd pixels; not found when moved, changed beyond the tolerance
or absent; found twice when planted twice)."""

import os
import random
import struct
import sys
import tempfile
import unittest
import zlib

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import image  # noqa: E402


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def encode_png(path, width, height, channels, data, filters):
    """A PNG of raw 8-bit samples, each row filtered with filters[y % len(filters)]."""
    colour = {1: 0, 2: 4, 3: 2, 4: 6}[channels]
    stride = width * channels
    out, prev = bytearray(), bytes(stride)
    for y in range(height):
        line = data[y * stride:(y + 1) * stride]
        kind = filters[y % len(filters)]
        enc = bytearray(stride)
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up_left = prev[i - channels] if i >= channels else 0
            pred = [0, left, prev[i], (left + prev[i]) >> 1, paeth(left, prev[i], up_left)][kind]
            enc[i] = (line[i] - pred) & 0xFF
        out += bytes([kind]) + enc
        prev = line

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(out))))
        f.write(chunk(b"IEND", b""))


def noise_image(width, height, seed):
    rnd = random.Random(seed)
    return image.Image(width, height, [bytes(rnd.randrange(256) for _ in range(width * 3))
                                       for _ in range(height)])


def plant(img, patch, x, y):
    rows = list(img.rows)
    for j, r in enumerate(patch.rows):
        row = bytearray(rows[y + j])
        row[x * 3:(x + patch.width) * 3] = r
        rows[y + j] = bytes(row)
    return image.Image(img.width, img.height, rows)


def shifted(img, delta):
    return image.Image(img.width, img.height, [bytes(max(0, min(255, v + delta)) for v in r)
                                               for r in img.rows])


class PngTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="gui-image-test-")

    def tearDown(self):
        for f in os.listdir(self.dir):
            os.remove(os.path.join(self.dir, f))
        os.rmdir(self.dir)

    def test_every_filter_and_colour_type(self):
        rnd = random.Random(7)
        w, h = 13, 10
        for channels in (1, 2, 3, 4):
            data = bytes(rnd.randrange(256) for _ in range(w * h * channels))
            path = os.path.join(self.dir, "c%d.png" % channels)
            encode_png(path, w, h, channels, data, [0, 1, 2, 3, 4])
            img = image.read_png(path)
            self.assertEqual((img.width, img.height), (w, h))
            for y in range(h):
                for x in range(w):
                    px = data[(y * w + x) * channels:(y * w + x + 1) * channels]
                    want = tuple(px[:3]) if channels >= 3 else (px[0],) * 3
                    self.assertEqual(img.pixel(x, y), want, "channels %d at %d,%d" % (channels, x, y))

    def test_write_then_read(self):
        img = noise_image(17, 9, 3)
        path = os.path.join(self.dir, "rt.png")
        image.write_png(path, img)
        self.assertEqual(image.read_png(path).rows, img.rows)

    def test_bad_files_refused(self):
        path = os.path.join(self.dir, "bad.png")
        image.write_png(path, noise_image(4, 4, 1))
        with open(path, "r+b") as f:
            f.seek(40)
            byte = f.read(1)
            f.seek(40)
            f.write(bytes([byte[0] ^ 0xFF]))
        with self.assertRaises(ValueError):
            image.read_png(path)
        with open(path, "wb") as f:
            f.write(b"GIF89a")
        with self.assertRaises(ValueError):
            image.read_png(path)

    def test_ppm_8_and_16_bit(self):
        img = noise_image(5, 3, 9)
        p8 = os.path.join(self.dir, "a.ppm")
        with open(p8, "wb") as f:
            f.write(b"P6\n# comment\n5 3\n255\n" + b"".join(img.rows))
        self.assertEqual(image.read_ppm(p8).rows, img.rows)
        p16 = os.path.join(self.dir, "b.ppm")
        with open(p16, "wb") as f:
            f.write(b"P6 5 3 65535\n" + b"".join(bytes(v for s in r for v in (s, 0x7F))
                                                 for r in img.rows))
        self.assertEqual(image.read_ppm(p16).rows, img.rows)


class SearchTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.patch = noise_image(60, 12, 11)
        cls.screen = noise_image(200, 90, 12)

    def test_found_where_planted(self):
        img = plant(self.screen, self.patch, 37, 51)
        matches, _ = image.find_patch(img, self.patch, tol=8, min_fraction=0.99)
        self.assertEqual([(m[0], m[1]) for m in matches], [(37, 51)])
        self.assertEqual(matches[0][2:], (1.0, 0))

    def test_found_at_the_edges(self):
        for x, y in ((0, 0), (140, 78), (0, 78), (140, 0)):
            img = plant(self.screen, self.patch, x, y)
            matches, _ = image.find_patch(img, self.patch)
            self.assertEqual([(m[0], m[1]) for m in matches], [(x, y)])

    def test_small_colour_change_tolerated(self):
        img = plant(self.screen, shifted(self.patch, 5), 20, 30)
        matches, _ = image.find_patch(img, self.patch, tol=8)
        self.assertEqual([(m[0], m[1]) for m in matches], [(20, 30)])
        self.assertEqual(matches[0][3], 5)

    def test_colour_change_beyond_tolerance_refused(self):
        img = plant(self.screen, shifted(self.patch, 12), 20, 30)
        matches, _ = image.find_patch(img, self.patch, tol=8)
        self.assertEqual(matches, [])

    def test_a_few_odd_pixels_tolerated_many_not(self):
        def spoil(count):
            rows = [bytearray(r) for r in self.patch.rows]
            rnd = random.Random(count)
            for x, y in rnd.sample([(x, y) for x in range(60) for y in range(12)], count):
                rows[y][x * 3:x * 3 + 3] = bytes(255 - v for v in rows[y][x * 3:x * 3 + 3])
            return image.Image(60, 12, [bytes(r) for r in rows])
        few = plant(self.screen, spoil(5), 70, 10)  # 0.7 % of 720 pixels
        self.assertEqual([(m[0], m[1]) for m in image.find_patch(few, self.patch)[0]], [(70, 10)])
        many = plant(self.screen, spoil(20), 70, 10)  # 2.8 %
        self.assertEqual(image.find_patch(many, self.patch)[0], [])

    def test_absent_or_cut(self):
        self.assertEqual(image.find_patch(self.screen, self.patch)[0], [])
        # Only the left half of the patch on the screen: no match.
        half = self.patch.crop(0, 0, 30, 12)
        img = plant(self.screen, half, 170, 40)
        self.assertEqual(image.find_patch(img, self.patch)[0], [])

    def test_twice(self):
        img = plant(plant(self.screen, self.patch, 5, 5), self.patch, 120, 60)
        self.assertEqual([(m[0], m[1]) for m in image.find_patch(img, self.patch)[0]],
                         [(5, 5), (120, 60)])

    def test_compare_region(self):
        img = plant(self.screen, self.patch, 10, 20)
        self.assertEqual(image.compare_region(img, 10, 20, self.patch, 0, 0, 60, 12, 0), (1.0, 0))
        frac, _ = image.compare_region(img, 11, 20, self.patch, 0, 0, 60, 12, 8)
        self.assertLess(frac, 0.2)
        self.assertEqual(image.compare_region(img, 150, 20, self.patch, 0, 0, 60, 12, 8), (0.0, 255))


if __name__ == "__main__":
    unittest.main(verbosity=2)
