"""Writes transactions.bin, the kind-14 transaction file of the view's golden
test: per record a length byte, then the record (the type letter first).
Amounts are 32-bit little-endian with the top bit inverted (value + 2^31)."""
import struct

def biased(v):
    return struct.pack("<I", (v + 2**31) & 0xFFFFFFFF)

def long_record(letter, amount, text, tail_amount):
    # Offsets below are of the record (buffer offset - 2).
    r = bytearray(b" " * 78)
    r[0] = ord(letter)
    r[2:6] = biased(amount)            # buffer 4-7
    r[6:18] = b"INV-%08d" % abs(amount)  # buffer 8-19
    r[13:33] = text.ljust(20)[:20].encode()  # buffer 15-34 (the N/Q/R/S text)
    r[24] = ord("*")                   # buffer 26
    r[63:67] = biased(tail_amount)     # buffer 65-68 ... the total at offset 65 + 2
    r[65:69] = biased(tail_amount)     # buffer 67-70
    return bytes(r)

def short_record(letter, amount):
    r = bytearray(b" " * 25)
    r[0] = ord(letter)
    r[2:6] = biased(amount)
    r[6:18] = b"SHORT%07d" % abs(amount)
    r[24] = ord("#")
    return bytes(r)

records = []
for letter, amount in zip("NQRS", (100, -100, 2500, 7)):
    records.append(long_record(letter, amount, "ITEM %s" % letter, amount * 2))
records.append(b"M" + b"A note of the month, kept whole in the long text field.".ljust(77))
for i, letter in enumerate("ABCDEF"):
    records.append(long_record(letter, 1000 + i, "ignored", 10 + i))
for letter, amount in zip("PXYZ", (5, 40, -3, 12)):
    records.append(long_record(letter, amount, "balance", 0))
records.append(long_record("K", 99, "unknown letter", 99))
records.append(short_record("C", 321))
records.append(short_record("X", 64))
records.append(short_record("M", 0))
records.append(b"N" + b"forty bytes long, reported as it stands".ljust(39)[:39])

with open("transactions.bin", "wb") as out:
    for r in records:
        out.write(bytes([len(r)]) + r)
