"""Hand-assembles the Lotus 1-2-3 worksheets (.wk1) the report writer's
worksheet reader is tested on, from the published record layout: u16 opcode,
u16 data length, data; cells start with a format byte, u16 column, u16 row.

rowmajor.wk1  headings in row 0, three data rows, cells written row by row
colmajor.wk1  the same cells written column by column
markers.wk1   cells whose bytes hold three 0xFE bytes in a row, a record of
              an unknown type whose header starts with them, and a last row
              written after them
"""
import struct
import sys

def rec(opcode, data):
    return struct.pack("<HH", opcode, len(data)) + data

def bof():
    return rec(0x0000, struct.pack("<H", 0x0406))

def eof():
    return rec(0x0001, b"")

def integer(col, row, v):
    return rec(0x000D, struct.pack("<BHHh", 0xFF, col, row, v))

def number(col, row, v):
    return rec(0x000E, struct.pack("<BHHd", 0x82, col, row, v))

def label(col, row, text):
    return rec(0x000F, struct.pack("<BHH", 0xFF, col, row) + b"'" + text + b"\0")

def formula(col, row, cached):
    # The formula is the constant itself (opcode 0, a double, then end 3).
    code = b"\x00" + struct.pack("<d", cached) + b"\x03"
    return rec(0x0010, struct.pack("<BHHdH", 0x82, col, row, cached, len(code)) + code)

# (column, row, maker, value)
CELLS = [
    (0, 0, label, b"NAME"), (1, 0, label, b"QTY"), (2, 0, label, b"PRICE"), (3, 0, label, b"TOTAL"),
    (0, 1, label, b"Bolts"), (1, 1, integer, 12), (2, 1, number, 0.25), (3, 1, formula, 3.0),
    (0, 2, label, b"Nuts"), (1, 2, integer, -7), (2, 2, number, 1234.5), (3, 2, formula, -8641.5),
    # Row 3 has no cell in column B, and a label where numbers stand above.
    (0, 3, label, b"Washers"), (2, 3, label, b"n/a"), (3, 3, formula, 0.0),
]

def unknown(col, row, value):
    # A record of a type no reader knows, whose header starts FE FE FE.
    return rec(0xFEFE, b"\xfe" * 0xFE)

def write(name, cells):
    with open(name, "wb") as out:
        out.write(bof())
        for col, row, maker, value in cells:
            out.write(maker(col, row, value))
        out.write(eof())

def main():
    write("rowmajor.wk1", CELLS)
    write("colmajor.wk1", sorted(CELLS, key=lambda c: (c[0], c[1])))
    # 0xFEFEFE inside a cell: a label of such bytes and a double whose low
    # bytes are FE FE FE; the row after them must still be read.
    fe_double = struct.unpack("<d", b"\xfe\xfe\xfe\x00\x00\x00\xf0\x3f")[0]
    write("markers.wk1", [
        (0, 0, label, b"\xfe\xfe\xfe"), (1, 0, number, fe_double),
        (0, 0, unknown, None),
        (0, 1, label, b"after"), (1, 1, integer, 5),
    ])

if __name__ == "__main__":
    main()
