#!/usr/bin/env python3
"""Synthesises the rig's small test recordings (nothing large is committed).

usage: fixtures.py OUT_DIR [SECONDS]
writes, at 48 kHz, stereo 32-bit float:
  drums.wav      a drum loop (kick, snare, hi-hat) peaking near -3 dBFS, left and right differ
  key-loud.wav   a key signal: a steady 0 dBFS-ish 220 Hz tone bursting every beat
  key-silent.wav all zeros
"""

import math
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wavfile  # noqa: E402

RATE = 48000


class Lcg:
    """A fixed pseudo-random sequence, the same on every machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def drums(seconds):
    n = int(seconds * RATE)
    left = [0.0] * n
    right = [0.0] * n
    beat = RATE // 4  # a step every quarter second, eight steps to the pattern
    noise = Lcg(12345)
    for start in range(0, n, beat):
        step = (start // beat) % 8
        for i in range(min(int(0.25 * RATE), n - start)):
            t = i / RATE
            v_l = v_r = 0.0
            if step in (0, 3, 4):  # kick: falling pitch, fast decay
                f = 50.0 + 120.0 * math.exp(-t * 30.0)
                k = 0.9 * math.exp(-t * 9.0) * math.sin(2 * math.pi * f * t)
                v_l += k
                v_r += k
            if step in (2, 6):  # snare: noise and a body tone
                s = noise.next() * 0.5 * math.exp(-t * 22.0)
                s += 0.3 * math.exp(-t * 30.0) * math.sin(2 * math.pi * 190.0 * t)
                v_l += s * 0.8
                v_r += s
            hat = noise.next() * 0.15 * math.exp(-t * 120.0)  # hat on every step
            v_l += hat
            v_r += hat * 0.6
            left[start + i] += v_l
            right[start + i] += v_r
    peak = max(max(abs(x) for x in left), max(abs(x) for x in right))
    scale = 0.7 / peak
    return [[x * scale for x in left], [x * scale for x in right]]


def key_loud(seconds):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = 1.0 if (t % 0.5) < 0.4 else 0.0
        out.append(0.9 * env * math.sin(2 * math.pi * 220.0 * t))
    return [out, list(out)]


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    out_dir = argv[1]
    seconds = float(argv[2]) if len(argv) > 2 else 2.0
    os.makedirs(out_dir, exist_ok=True)
    wavfile.write_float32(os.path.join(out_dir, "drums.wav"), RATE, drums(seconds))
    wavfile.write_float32(os.path.join(out_dir, "key-loud.wav"), RATE, key_loud(seconds))
    n = int(seconds * RATE)
    wavfile.write_float32(os.path.join(out_dir, "key-silent.wav"), RATE, [[0.0] * n, [0.0] * n])
    print("RIG fixtures: %s (%g s at %d Hz)" % (out_dir, seconds, RATE))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
