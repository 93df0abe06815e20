"""Writes the IEEE singles and doubles of the report writer's extraction
tests: for each value a little-endian single, then a little-endian double."""
import struct
import sys

VALUES = [1.0, -1.0, 10.0, 0.5, 1234.5625, -0.125, 0.0, 99999.75, 12.34]

with open(sys.argv[1], "wb") as out:
    for v in VALUES:
        out.write(struct.pack("<f", v))
        out.write(struct.pack("<d", v))
