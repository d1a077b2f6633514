#!/usr/bin/env python3
"""Rewrites a 4-bit BMP (first argument) run-length encoded (BI_RLE4) into the
second: same palette, same pixels (checked by unpacking the runs again)."""
import struct, sys

def rows_of(data):
    off = struct.unpack_from('<I', data, 10)[0]
    w, h, planes, bpp, comp = struct.unpack_from('<iiHHI', data, 18)
    assert bpp == 4 and comp == 0 and h > 0
    stride = ((w * 4 + 31) // 32) * 4
    rows = []
    for y in range(h):  # bottom row first, as stored
        line = data[off + y * stride: off + (y + 1) * stride]
        rows.append([(line[x // 2] >> (4 if x % 2 == 0 else 0)) & 15 for x in range(w)])
    return w, h, off, rows

def encode(rows):
    out = bytearray()
    for row in rows:
        x = 0
        while x < len(row):
            n = 1
            while x + n < len(row) and n < 255 and row[x + n] == row[x]:
                n += 1
            out += bytes([n, row[x] << 4 | row[x]])
            x += n
        out += b'\0\0'  # end of line
    out[-2:] = b'\0\1'  # end of bitmap
    return bytes(out)

def decode(bits, w, h):
    rows, row, i = [], [], 0
    while True:
        n, c = bits[i], bits[i + 1]; i += 2
        if n:
            row += [(c >> 4) if k % 2 == 0 else (c & 15) for k in range(n)]
        elif c in (0, 1):
            rows.append(row + [0] * (w - len(row))); row = []
            if c == 1: break
        else:
            raise ValueError('unexpected escape')
    return rows

src = open(sys.argv[1], 'rb').read()
w, h, off, rows = rows_of(src)
bits = encode(rows)
assert decode(bits, w, h) == rows
header = bytearray(src[14:off])
struct.pack_into('<II', header, 16, 2, len(bits))  # biCompression, biSizeImage
body = bytes(header) + bits
out = b'BM' + struct.pack('<IHHI', 14 + len(body), 0, 0, 14 + len(header)) + body
open(sys.argv[2], 'wb').write(out)
