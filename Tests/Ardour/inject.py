#!/usr/bin/env python3
"""Puts audio files onto the tracks of a saved, not yet loaded Ardour 7 session.

The headless Lua interpreter has no import call, so this writes what an import would
leave behind: one mono 32-bit float file per channel in the session's audio folder,
a <Source> per file, a whole-file <Region> and a copy of it in the track's playlist at
position 0, with region fades off, and the session range set to the longest region.

usage: inject.py SESSION_DIR SESSION_NAME TRACK=FILE.wav [TRACK=FILE.wav ...]
"""

import os
import sys
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wavfile  # noqa: E402


def region_element(tag_name, name, rid, length_sc, source_ids, whole_file):
    attrs = {
        "name": name, "muted": "0", "opaque": "1", "locked": "0", "video-locked": "0",
        "automatic": "1" if whole_file else "0", "whole-file": "1" if whole_file else "0",
        "import": "1", "external": "0", "sync-marked": "0", "left-of-split": "0",
        "right-of-split": "0", "hidden": "0", "position-locked": "0", "valid-transients": "0",
        "start": "a0", "length": "a%d@a0" % length_sc, "sync-position": "a0",
        "ancestral-start": "a0", "ancestral-length": "a0@a0", "stretch": "1", "shift": "1",
        "layering-index": "0", "tags": "", "contents": "0", "envelope-active": "0",
        "default-fade-in": "0", "default-fade-out": "0", "fade-in-active": "0",
        "fade-out-active": "0", "scale-amplitude": "1", "id": str(rid), "type": "audio",
        "first-edit": "nothing", "channels": str(len(source_ids)),
    }
    for i, sid in enumerate(source_ids):
        attrs["source-%d" % i] = str(sid)
        attrs["master-source-%d" % i] = str(sid)
    return ET.Element(tag_name, attrs)


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    sdir, sname = argv[1], argv[2]
    path = os.path.join(sdir, sname + ".ardour")
    tree = ET.parse(path)
    root = tree.getroot()
    rate = int(root.get("sample-rate"))
    tempo = root.find("TempoMap")
    sc_per_sec = int(tempo.get("superclocks-per-second")) if tempo is not None else 282240000
    if sc_per_sec % rate:
        raise SystemExit("superclock rate %d not a multiple of %d" % (sc_per_sec, rate))
    sc_per_sample = sc_per_sec // rate
    next_id = int(root.get("id-counter"))

    def new_id():
        nonlocal next_id
        next_id += 1
        return next_id

    # Ardour names the audio folder after the session folder.
    audio_dirs = [os.path.join(sdir, "interchange", d, "audiofiles")
                  for d in sorted(os.listdir(os.path.join(sdir, "interchange")))]
    audio_dirs = [d for d in audio_dirs if os.path.isdir(d)]
    if len(audio_dirs) != 1:
        raise SystemExit("expected one interchange audio folder, found %r" % audio_dirs)
    audio_dir = audio_dirs[0]

    sources = root.find("Sources")
    regions = root.find("Regions")
    playlists = root.find("Playlists")
    routes = {r.get("name"): r for r in root.find("Routes").findall("Route")}
    longest = 0
    for item in argv[3:]:
        track, _, wav_path = item.partition("=")
        if track not in routes:
            raise SystemExit("no track named %r in %s" % (track, path))
        pl_id = routes[track].get("audio-playlist")
        playlist = next((p for p in playlists.findall("Playlist") if p.get("id") == pl_id), None)
        if playlist is None:
            raise SystemExit("track %r has no playlist %s" % (track, pl_id))
        wav = wavfile.read(wav_path)
        if wav.rate != rate:
            raise SystemExit("%s: %d Hz, session runs at %d Hz" % (wav_path, wav.rate, rate))
        if wav.nchannels != 2:
            raise SystemExit("%s: the rig's tracks are stereo, file has %d channels"
                             % (wav_path, wav.nchannels))
        base = os.path.splitext(os.path.basename(wav_path))[0]
        source_ids = []
        for c, samples in enumerate(wav.channels):
            fname = "%s-%s.wav" % (base, "LR"[c])
            wavfile.write_float32(os.path.join(audio_dir, fname), rate, [samples])
            sid = new_id()
            source_ids.append(sid)
            ET.SubElement(sources, "Source", {
                "name": fname, "type": "audio", "flags": "", "id": str(sid),
                "natural-position": "a0", "channel": "0", "origin": "", "gain": "1"})
        length_sc = wav.frames * sc_per_sample
        regions.append(region_element("Region", base, new_id(), length_sc, source_ids, True))
        playlist.append(region_element("Region", base + ".1", new_id(), length_sc, source_ids,
                                       False))
        longest = max(longest, wav.frames)
        print("RIG injected %s: %d frames onto track %s" % (wav_path, wav.frames, track))

    locations = root.find("Locations")
    for loc in list(locations):
        if "IsSessionRange" in loc.get("flags", ""):
            locations.remove(loc)
    ET.SubElement(locations, "Location", {
        "id": str(new_id()), "name": "session", "start": "a0",
        "end": "a%d" % (longest * sc_per_sample), "flags": "IsSessionRange", "locked": "0",
        "timestamp": "0", "cue": "0"})
    config = root.find("Config")
    for opt in config.findall("Option"):
        if opt.get("name") == "use-region-fades":
            opt.set("value", "0")
    root.set("id-counter", str(next_id + 1))
    tree.write(path, encoding="UTF-8", xml_declaration=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
