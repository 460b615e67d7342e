"""Reading and writing WAV files with the standard library only.

Reads PCM (8, 16, 24, 32 bit), IEEE float (32, 64 bit), plain or WAVE_FORMAT_EXTENSIBLE,
and RIFF as well as RF64 headers. Samples come back as lists of floats per channel.
Writes 32-bit float WAV.
"""

import struct

WAVE_FORMAT_PCM = 0x0001
WAVE_FORMAT_IEEE_FLOAT = 0x0003
WAVE_FORMAT_EXTENSIBLE = 0xFFFE


class WavError(Exception):
    pass


class Wav:
    def __init__(self, rate, channels, fmt_tag, bits):
        self.rate = rate
        self.channels = channels  # list of lists of floats, one per channel
        self.fmt_tag = fmt_tag
        self.bits = bits

    @property
    def frames(self):
        return len(self.channels[0]) if self.channels else 0

    @property
    def nchannels(self):
        return len(self.channels)


def _decode(data, fmt_tag, bits, nch):
    width = bits // 8
    if width == 0 or len(data) % (width * nch):
        data = data[: len(data) - len(data) % (max(width, 1) * nch)]
    count = len(data) // width
    if fmt_tag == WAVE_FORMAT_IEEE_FLOAT:
        if bits == 32:
            flat = struct.unpack("<%df" % count, data)
        elif bits == 64:
            flat = struct.unpack("<%dd" % count, data)
        else:
            raise WavError("float WAV with %d bits" % bits)
    elif fmt_tag == WAVE_FORMAT_PCM:
        if bits == 8:
            flat = [(b - 128) / 128.0 for b in data]
        elif bits == 16:
            flat = [v / 32768.0 for v in struct.unpack("<%dh" % count, data)]
        elif bits == 24:
            flat = []
            for i in range(0, len(data), 3):
                v = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16)
                if v & 0x800000:
                    v -= 0x1000000
                flat.append(v / 8388608.0)
        elif bits == 32:
            flat = [v / 2147483648.0 for v in struct.unpack("<%di" % count, data)]
        else:
            raise WavError("PCM WAV with %d bits" % bits)
    else:
        raise WavError("unsupported WAV format tag 0x%04x" % fmt_tag)
    return [list(flat[c::nch]) for c in range(nch)]


def read(path):
    with open(path, "rb") as f:
        blob = f.read()
    if len(blob) < 12 or blob[8:12] != b"WAVE" or blob[0:4] not in (b"RIFF", b"RF64"):
        raise WavError("%s: not a RIFF/RF64 WAVE file" % path)
    rf64_data_size = None
    pos = 12
    fmt = None
    data = None
    while pos + 8 <= len(blob):
        cid = blob[pos : pos + 4]
        size = struct.unpack("<I", blob[pos + 4 : pos + 8])[0]
        body_start = pos + 8
        if cid == b"ds64":
            rf64_data_size = struct.unpack("<Q", blob[body_start + 8 : body_start + 16])[0]
        elif cid == b"fmt ":
            fmt = blob[body_start : body_start + size]
        elif cid == b"data":
            if size == 0xFFFFFFFF and rf64_data_size is not None:
                size = rf64_data_size
            data = blob[body_start : min(len(blob), body_start + size)]
            if fmt is not None:
                break
        pos = body_start + size + (size & 1)
    if fmt is None or data is None:
        raise WavError("%s: missing fmt or data chunk" % path)
    tag, nch, rate, _byte_rate, _align, bits = struct.unpack("<HHIIHH", fmt[:16])
    if tag == WAVE_FORMAT_EXTENSIBLE:
        if len(fmt) < 40:
            raise WavError("%s: short WAVE_FORMAT_EXTENSIBLE header" % path)
        valid_bits = struct.unpack("<H", fmt[18:20])[0]
        sub = struct.unpack("<H", fmt[24:26])[0]  # first two bytes of the sub-format GUID
        if fmt[26:40] != b"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71":
            raise WavError("%s: unknown sub-format GUID" % path)
        tag = sub
        del valid_bits  # container width decides the decoding
    if nch < 1:
        raise WavError("%s: no channels" % path)
    return Wav(rate, _decode(data, tag, bits, nch), tag, bits)


def write_float32(path, rate, channels):
    """Writes a 32-bit IEEE float WAV (plain WAVE_FORMAT_IEEE_FLOAT with a fact chunk)."""
    nch = len(channels)
    frames = len(channels[0])
    for c in channels:
        if len(c) != frames:
            raise WavError("channels of unequal length")
    interleaved = [channels[c][i] for i in range(frames) for c in range(nch)]
    payload = struct.pack("<%df" % len(interleaved), *interleaved)
    fmt = struct.pack("<HHIIHHH", WAVE_FORMAT_IEEE_FLOAT, nch, rate, rate * nch * 4, nch * 4, 32, 0)
    fact = struct.pack("<I", frames)
    body = b"WAVE"
    body += b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"fact" + struct.pack("<I", len(fact)) + fact
    body += b"data" + struct.pack("<I", len(payload)) + payload
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)
