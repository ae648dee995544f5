#!/usr/bin/env python3
"""Writes the serialisation test fixtures from the NBT format itself.

Level.nbt is built field by field with struct (big-endian), Level.nbt.gz is the
same bytes through Python's gzip module, and Level.snbt spells the same document
in the text form. The tests and the fuzzers' seed corpora read these files.
Run from this folder; the output is deterministic.
"""
import gzip
import struct


def name(text):
    data = text.encode()
    return struct.pack(">H", len(data)) + data


def entry(tag, key):
    return bytes([tag]) + name(key)


def compound(*members):
    return b"".join(members) + b"\x00"


level = entry(10, "") + compound(
    entry(3, "version") + struct.pack(">i", 3),
    entry(8, "name") + name("Arena One"),
    entry(4, "seed") + struct.pack(">q", 1234567890123),
    entry(5, "gravity") + struct.pack(">f", 9.5),
    entry(6, "scale") + struct.pack(">d", 0.25),
    entry(1, "flags") + struct.pack(">b", 5),
    entry(2, "count") + struct.pack(">h", -2),
    entry(9, "tiles") + bytes([10]) + struct.pack(">i", 2)
    + compound(entry(3, "x") + struct.pack(">i", 1), entry(3, "y") + struct.pack(">i", 2),
               entry(8, "type") + name("wall"))
    + compound(entry(3, "x") + struct.pack(">i", 3), entry(3, "y") + struct.pack(">i", 4),
               entry(8, "type") + name("spawn")),
    entry(11, "layer") + struct.pack(">i", 3) + struct.pack(">3i", 1, 2, 3),
    entry(9, "modes") + bytes([8]) + struct.pack(">i", 2) + name("deathmatch") + name("oddball"),
    entry(10, "meta") + compound(entry(1, "locked") + struct.pack(">b", 1)),
    entry(9, "grid") + bytes([9]) + struct.pack(">i", 2)
    + bytes([3]) + struct.pack(">i", 2) + struct.pack(">2i", 1, 2)
    + bytes([3]) + struct.pack(">i", 1) + struct.pack(">i", 3),
    entry(7, "mask") + struct.pack(">i", 2) + struct.pack(">2b", 1, -1),
    entry(12, "stamps") + struct.pack(">i", 2) + struct.pack(">2q", 5, -6),
    entry(8, "theme") + name("dusk"),
)

text = """{
  'version' : 3,
  'name' : 'Arena One',
  'seed' : 1234567890123L,
  'gravity' : 9.5f,
  'scale' : 0.25,
  'flags' : 5b,
  'count' : -2s,
  'tiles' : [ { 'x' : 1, 'y' : 2, 'type' : 'wall' }, { 'x' : 3, 'y' : 4, "type" : "spawn" } ],
  'layer' : [I; 1, 2, 3],
  'modes' : [ 'deathmatch', 'oddball' ],
  'meta' : { 'locked' : true },
  'grid' : [ [1, 2], [3] ],
  'mask' : [B; 1b, -1b],
  'stamps' : [L; 5L, -6L],
  'theme' : dusk
}
"""

with open("Level.nbt", "wb") as out:
    out.write(level)
with open("Level.nbt.gz", "wb") as out:
    out.write(gzip.compress(level, mtime=0))
with open("Level.snbt", "w", newline="\n") as out:
    out.write(text)
