#!/usr/bin/python3
"""Writes vendors.dbf, a dBASE III table (the published file layout: a
32-byte header, 32 bytes per field, 0x0D, then records that begin with the
deletion flag, then 0x1A), and lists what python3-dbfread (Debian package)
reads from it into vendors-dbfread.txt: one line per record, "D" for a
deleted one and " " for a live one, then the record's fields."""
import struct
import dbfread

fields = [("CODE", "C", 5), ("NAME", "C", 12), ("CITY", "C", 8)]
rows = [
    (" ", "V0001", "Acme Supply", "Boston"),
    ("*", "V0002", "Gone Away", "Nowhere"),
    (" ", "V0003", "Smith & Co", "Salem"),
    (" ", "V0004", "smith bros", "Lynn"),
    ("*", "V0005", "Old Vendor", "Dover"),
]
record_length = 1 + sum(f[2] for f in fields)
header_length = 32 + 32 * len(fields) + 1
out = bytearray()
out += struct.pack("<BBBBIHH20x", 0x03, 126, 12, 27, len(rows), header_length, record_length)
for name, kind, length in fields:
    out += struct.pack("<11sc4xBB14x", name.encode(), kind.encode(), length, 0)
out += b"\r"
for flag, *values in rows:
    out += flag.encode()
    for (name, kind, length), v in zip(fields, values):
        out += v.ljust(length).encode()
out += b"\x1a"
open("vendors.dbf", "wb").write(out)

with open("vendors-dbfread.txt", "w") as listing:
    table = dbfread.DBF("vendors.dbf", load=True)
    for r in table.records:
        listing.write(" " + "|".join(r[n] for n, _, _ in fields) + "\n")
    for r in table.deleted:
        listing.write("D" + "|".join(r[n] for n, _, _ in fields) + "\n")
