#!/usr/bin/env python3
"""Tests of the rig's own tools (no Ardour needed): WAV reading and writing, the comparison
program's alignment, tolerances and verdicts, and the session injection's file layout."""

import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, HERE)
import wavfile  # noqa: E402


def tone(n, freq=440.0, amp=0.5, rate=48000, phase=0.0):
    return [amp * math.sin(2 * math.pi * freq * i / rate + phase) for i in range(n)]


def write_extensible_float(path, rate, channels):
    """A WAVE_FORMAT_EXTENSIBLE 32-bit float file, written by hand."""
    nch, frames = len(channels), len(channels[0])
    data = struct.pack("<%df" % (nch * frames),
                       *[channels[c][i] for i in range(frames) for c in range(nch)])
    guid = struct.pack("<H", wavfile.WAVE_FORMAT_IEEE_FLOAT) + \
        b"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"
    fmt = struct.pack("<HHIIHHHHI", wavfile.WAVE_FORMAT_EXTENSIBLE, nch, rate, rate * nch * 4,
                      nch * 4, 32, 22, 32, 3) + guid
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"LIST" + struct.pack("<I", 3) + b"abc" + b"\x00"  # odd chunk with pad byte
    body += b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


class WavTests(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="rig-tools-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_float32_round_trip_is_exact_for_float32_values(self):
        left = [struct.unpack("<f", struct.pack("<f", v))[0] for v in tone(1000)]
        right = [-v for v in left]
        wavfile.write_float32(self.path("a.wav"), 44100, [left, right])
        w = wavfile.read(self.path("a.wav"))
        self.assertEqual((w.rate, w.nchannels, w.frames, w.fmt_tag, w.bits),
                         (44100, 2, 1000, wavfile.WAVE_FORMAT_IEEE_FLOAT, 32))
        self.assertEqual(w.channels[0], left)
        self.assertEqual(w.channels[1], right)

    def test_extensible_float_with_odd_chunk(self):
        left = [struct.unpack("<f", struct.pack("<f", v))[0] for v in tone(300)]
        write_extensible_float(self.path("x.wav"), 48000, [left])
        w = wavfile.read(self.path("x.wav"))
        self.assertEqual((w.fmt_tag, w.bits, w.nchannels, w.frames),
                         (wavfile.WAVE_FORMAT_IEEE_FLOAT, 32, 1, 300))
        self.assertEqual(w.channels[0], left)

    def test_pcm16_and_pcm24_against_the_standard_wave_module(self):
        for width, scale in ((2, 32768.0), (3, 8388608.0)):
            values = [0, 1, -1, 12345, -12345, int(scale) - 1, -int(scale)]
            raw = b"".join(v.to_bytes(width, "little", signed=True) for v in values)
            with wave.open(self.path("p.wav"), "wb") as f:
                f.setnchannels(1)
                f.setsampwidth(width)
                f.setframerate(22050)
                f.writeframes(raw)
            w = wavfile.read(self.path("p.wav"))
            self.assertEqual((w.rate, w.bits), (22050, 8 * width))
            self.assertEqual(w.channels[0], [v / scale for v in values])

    def test_not_a_wav(self):
        with open(self.path("n.wav"), "wb") as f:
            f.write(b"RIFF\x04\x00\x00\x00AVI ")
        with self.assertRaises(wavfile.WavError):
            wavfile.read(self.path("n.wav"))


class CompareTests(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="rig-cmp-")
        sig = [0.0] * 9600
        for start in range(100, 9000, 1500):  # clicks with decaying tails
            for i in range(300):
                sig[start + i] += 0.8 * math.exp(-i / 40.0) * math.sin(i * 0.3)
        self.sig = sig
        wavfile.write_float32(self.path("a.wav"), 48000, [sig, [0.5 * v for v in sig]])

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def cmp(self, *args):
        res = subprocess.run([sys.executable, os.path.join(HERE, "wavcmp.py")] + list(args),
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return res.returncode, res.stdout

    def write(self, name, channels):
        wavfile.write_float32(self.path(name), 48000, channels)
        return self.path(name)

    def test_identical_files_agree_at_zero_tolerance(self):
        rc, out = self.cmp(self.path("a.wav"), self.path("a.wav"), "--tol", "0")
        self.assertEqual(rc, 0, out)
        self.assertIn("offset +0", out)

    def test_finds_a_delay_and_fails_an_expected_zero_offset(self):
        d = 64
        b = self.write("b.wav", [[0.0] * d + self.sig[:-d], [0.0] * d + [0.5 * v for v in self.sig[:-d]]])
        rc, out = self.cmp(self.path("a.wav"), b, "--offset", "64", "--tol", "0")
        self.assertEqual(rc, 0, out)
        rc, out = self.cmp(self.path("a.wav"), b, "--tol", "0")
        self.assertEqual(rc, 1, out)
        self.assertIn("offset 64, expected 0", out)
        rc, out = self.cmp(b, self.path("a.wav"), "--offset", "-64")
        self.assertEqual(rc, 0, out)

    def test_tolerance_and_differ_verdicts(self):
        eps = 1e-4
        b = self.write("b.wav", [[v + (eps if i == 5000 else 0.0) for i, v in enumerate(self.sig)],
                                 [0.5 * v for v in self.sig]])
        self.assertEqual(self.cmp(self.path("a.wav"), b, "--tol", "2e-4")[0], 0)
        rc, out = self.cmp(self.path("a.wav"), b, "--tol", "1e-5")
        self.assertEqual(rc, 1, out)
        self.assertIn("exceeds tolerance", out)
        self.assertEqual(self.cmp(self.path("a.wav"), b, "--differ", "1e-5")[0], 0)
        rc, out = self.cmp(self.path("a.wav"), self.path("a.wav"), "--differ", "0")
        self.assertEqual(rc, 1, out)

    def test_quieter(self):
        b = self.write("b.wav", [[0.25 * v for v in self.sig], [0.125 * v for v in self.sig]])
        self.assertEqual(self.cmp(self.path("a.wav"), b, "--quieter", "11")[0], 0)  # -12.04 dB
        self.assertEqual(self.cmp(self.path("a.wav"), b, "--quieter", "13")[0], 1)
        self.assertEqual(self.cmp(b, self.path("a.wav"), "--quieter", "3")[0], 1)

    def test_length_and_channel_mismatch(self):
        b = self.write("b.wav", [self.sig[:-10], [0.5 * v for v in self.sig[:-10]]])
        rc, out = self.cmp(self.path("a.wav"), b, "--tol", "0")
        self.assertEqual(rc, 1, out)
        self.assertIn("lengths differ", out)
        self.assertEqual(self.cmp(self.path("a.wav"), b, "--tol", "0", "--any-length")[0], 0)
        m = self.write("m.wav", [self.sig])
        self.assertEqual(self.cmp(self.path("a.wav"), m)[0], 1)

    def test_missing_file_is_a_usage_error(self):
        self.assertEqual(self.cmp(self.path("a.wav"), self.path("none.wav"))[0], 2)


class InjectTests(unittest.TestCase):
    SESSION = """<?xml version="1.0" encoding="UTF-8"?>
<Session version="7002" name="rig" sample-rate="48000" id-counter="300">
  <Config><Option name="use-region-fades" value="1"/></Config>
  <Sources/>
  <Regions/>
  <Locations/>
  <Routes><Route id="125" name="In" audio-playlist="187"/></Routes>
  <Playlists><Playlist id="187" name="In" type="audio" orig-track-id="125"/></Playlists>
  <TempoMap superclocks-per-second="282240000"/>
</Session>
"""

    def test_sources_regions_and_range(self):
        import xml.etree.ElementTree as ET
        d = tempfile.mkdtemp(prefix="rig-inject-")
        try:
            sdir = os.path.join(d, "rig")
            os.makedirs(os.path.join(sdir, "interchange", "rig", "audiofiles"))
            with open(os.path.join(sdir, "rig.ardour"), "w") as f:
                f.write(self.SESSION)
            src = os.path.join(d, "in.wav")
            left, right = tone(480), tone(480, 220.0)
            wavfile.write_float32(src, 48000, [left, right])
            res = subprocess.run([sys.executable, os.path.join(HERE, "inject.py"), sdir, "rig",
                                  "In=" + src], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 text=True)
            self.assertEqual(res.returncode, 0, res.stdout)
            root = ET.parse(os.path.join(sdir, "rig.ardour")).getroot()
            sources = root.find("Sources").findall("Source")
            self.assertEqual([s.get("name") for s in sources], ["in-L.wav", "in-R.wav"])
            self.assertTrue(all(s.get("origin") == "" for s in sources))
            ids = [s.get("id") for s in sources]
            self.assertEqual(len(set(ids)), 2)
            self.assertTrue(all(int(i) > 300 for i in ids))
            region = root.find("Playlists").find("Playlist").find("Region")
            self.assertEqual((region.get("source-0"), region.get("source-1")), tuple(ids))
            self.assertEqual(region.get("length"), "a%d@a0" % (480 * 5880))
            self.assertEqual((region.get("fade-in-active"), region.get("fade-out-active")), ("0", "0"))
            loc = root.find("Locations").find("Location")
            self.assertEqual((loc.get("start"), loc.get("end")), ("a0", "a%d" % (480 * 5880)))
            self.assertGreater(int(root.get("id-counter")), max(int(i) for i in ids))
            files = os.path.join(sdir, "interchange", "rig", "audiofiles")
            self.assertEqual(wavfile.read(os.path.join(files, "in-R.wav")).channels[0],
                             wavfile.read(src).channels[1])
        finally:
            shutil.rmtree(d)


if __name__ == "__main__":
    unittest.main(verbosity=2)
