#!/usr/bin/env python3
"""Compares two WAV files: alignment, difference, levels; asserts what it is asked to.

usage: wavcmp.py A.wav B.wav [--tol T] [--differ T] [--offset N] [--max-lag L]
                 [--quieter DB] [--any-length] [--label TEXT]

Finds the offset of B against A by cross-correlation (FFT, on the channels' sum, lags
within +-L samples, default 4096; positive: B lags A), then reports for every channel the
largest absolute difference over the overlap at that offset, the RMS of A, B and of the
difference, and the sample-exact count of differing samples.

Assertions (exit status 1 when one fails, 2 on a usage or file error):
  --tol T       largest absolute difference at the found offset <= T
  --differ T    largest absolute difference at the found offset > T
  --offset N    the found offset equals N (default, when --tol is given: 0)
  --quieter DB  RMS of B at least DB decibels below RMS of A
  --any-length  accept files of different lengths (otherwise they must be equal)
"""

import argparse
import cmath
import math
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wavfile  # noqa: E402


def fft(a, invert=False):
    """In-place iterative radix-2 FFT of a list of complex numbers (length a power of 2)."""
    n = len(a)
    j = 0
    for i in range(1, n):
        bit = n >> 1
        while j & bit:
            j ^= bit
            bit >>= 1
        j ^= bit
        if i < j:
            a[i], a[j] = a[j], a[i]
    length = 2
    while length <= n:
        step = cmath.exp(complex(0.0, (2 * math.pi / length) * (1 if invert else -1)))
        half = length // 2
        ws = [complex(1.0, 0.0)] * half
        for k in range(1, half):
            ws[k] = ws[k - 1] * step
        for i in range(0, n, length):
            for k in range(half):
                u = a[i + k]
                v = a[i + k + half] * ws[k]
                a[i + k] = u + v
                a[i + k + half] = u - v
        length <<= 1
    if invert:
        for i in range(n):
            a[i] /= n
    return a


def best_offset(x, y, max_lag):
    """Lag d in [-max_lag, max_lag] maximising sum x[i] * y[i + d]; with its normalised peak."""
    n = min(len(x), len(y), 1 << 17)
    x = x[:n]
    y = y[:n]
    size = 1
    while size < 2 * n:
        size <<= 1
    fx = fft([complex(v, 0.0) for v in x] + [0j] * (size - n))
    fy = fft([complex(v, 0.0) for v in y] + [0j] * (size - n))
    corr = fft([a.conjugate() * b for a, b in zip(fx, fy)], invert=True)
    best, best_val = 0, -math.inf
    for d in range(-min(max_lag, n - 1), min(max_lag, n - 1) + 1):
        v = corr[d % size].real
        if v > best_val:
            best, best_val = d, v
    ex = math.sqrt(sum(v * v for v in x))
    ey = math.sqrt(sum(v * v for v in y))
    norm = best_val / (ex * ey) if ex > 0 and ey > 0 else 0.0
    return best, norm


def rms(v):
    return math.sqrt(sum(s * s for s in v) / len(v)) if v else 0.0


def db(v):
    return 20 * math.log10(v) if v > 0 else -math.inf


def main(argv):
    p = argparse.ArgumentParser(description="compare two WAV files")
    p.add_argument("a")
    p.add_argument("b")
    p.add_argument("--tol", type=float)
    p.add_argument("--differ", type=float)
    p.add_argument("--offset", type=int)
    p.add_argument("--max-lag", type=int, default=4096)
    p.add_argument("--quieter", type=float)
    p.add_argument("--any-length", action="store_true")
    p.add_argument("--label", default="")
    args = p.parse_args(argv[1:])
    try:
        a = wavfile.read(args.a)
        b = wavfile.read(args.b)
    except (OSError, wavfile.WavError) as e:
        print("wavcmp: %s" % e, file=sys.stderr)
        return 2
    tag = ("[%s] " % args.label) if args.label else ""
    failures = []
    print("%sA: %s  %d Hz, %d ch, %d frames, format 0x%04x/%d bit"
          % (tag, args.a, a.rate, a.nchannels, a.frames, a.fmt_tag, a.bits))
    print("%sB: %s  %d Hz, %d ch, %d frames, format 0x%04x/%d bit"
          % (tag, args.b, b.rate, b.nchannels, b.frames, b.fmt_tag, b.bits))
    if a.rate != b.rate:
        failures.append("sample rates differ (%d, %d)" % (a.rate, b.rate))
    if a.nchannels != b.nchannels:
        print("%sFAIL channel counts differ (%d, %d)" % (tag, a.nchannels, b.nchannels))
        return 1
    if a.frames != b.frames and not args.any_length:
        failures.append("lengths differ (%d, %d frames)" % (a.frames, b.frames))
    if a.frames == 0 or b.frames == 0:
        print("%sFAIL empty file" % tag)
        return 1

    mono_a = [sum(ch[i] for ch in a.channels) for i in range(a.frames)]
    mono_b = [sum(ch[i] for ch in b.channels) for i in range(b.frames)]
    offset, peak = best_offset(mono_a, mono_b, args.max_lag)
    print("%salignment: offset %+d samples (B lags A when positive), correlation peak %.6f"
          % (tag, offset, peak))

    worst = 0.0
    for c in range(a.nchannels):
        xa, xb = a.channels[c], b.channels[c]
        start_a = max(0, -offset)
        start_b = max(0, offset)
        n = min(len(xa) - start_a, len(xb) - start_b)
        if n <= 0:
            failures.append("no overlap at offset %d" % offset)
            break
        diff = [xb[start_b + i] - xa[start_a + i] for i in range(n)]
        mad = max(abs(d) for d in diff)
        worst = max(worst, mad)
        differing = sum(1 for d in diff if d != 0.0)
        print("%sch%d: max|B-A| %.3e (%.1f dB)  rms A %.6f (%.2f dBFS)  rms B %.6f (%.2f dBFS)"
              "  rms(B-A) %.3e  differing %d/%d"
              % (tag, c, mad, db(mad), rms(xa), db(rms(xa)), rms(xb), db(rms(xb)), rms(diff),
                 differing, n))

    rms_a = math.sqrt(sum(rms(ch) ** 2 for ch in a.channels) / a.nchannels)
    rms_b = math.sqrt(sum(rms(ch) ** 2 for ch in b.channels) / b.nchannels)
    print("%slevels: rms A %.2f dBFS, rms B %.2f dBFS, B-A %.2f dB"
          % (tag, db(rms_a), db(rms_b), db(rms_b) - db(rms_a)))

    expect_offset = args.offset
    if expect_offset is None and args.tol is not None:
        expect_offset = 0
    if expect_offset is not None and offset != expect_offset:
        failures.append("offset %d, expected %d" % (offset, expect_offset))
    if args.tol is not None and not worst <= args.tol:
        failures.append("max difference %.3e exceeds tolerance %.3e" % (worst, args.tol))
    if args.differ is not None and not worst > args.differ:
        failures.append("max difference %.3e not above %.3e: files agree" % (worst, args.differ))
    if args.quieter is not None and not db(rms_b) <= db(rms_a) - args.quieter:
        failures.append("B is %.2f dB against A, expected at most -%.2f dB"
                        % (db(rms_b) - db(rms_a), args.quieter))
    for f in failures:
        print("%sFAIL %s" % (tag, f))
    if not failures:
        print("%sPASS" % tag)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
