#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_zlib: zlib chunks of the compressed-file
format (the 32-byte header, then a zlib stream) with every kind of deflate
block: stored (level 0), fixed Huffman codes (strategy Z_FIXED), dynamic
codes (levels 1 and 9), a stream that mixes the three, and streams the
decoder must refuse (cut short, a wrong checksum, a preset dictionary).

    python3 tests/fuzz/seeds/make_zlib_seeds.py tests/fuzz/corpus/fuzz_zlib
"""
import os
import random
import struct
import sys
import zlib

HEADER = b"GFCOMPRESSIONHEADER "


def chunk(stream, uncompressed_size):
    return HEADER + struct.pack("<iii", 32, len(stream), uncompressed_size) + stream


def deflate(data, level=zlib.Z_DEFAULT_COMPRESSION, strategy=zlib.Z_DEFAULT_STRATEGY, flush_every=None, zdict=None):
    args = dict(level=level, method=zlib.DEFLATED, wbits=zlib.MAX_WBITS, memLevel=8, strategy=strategy)
    if zdict is not None:
        args["zdict"] = zdict
    c = zlib.compressobj(**args)
    out = b""
    step = flush_every or len(data) or 1
    for i in range(0, len(data), step):
        out += c.compress(data[i:i + step])
        if flush_every:
            out += c.flush(zlib.Z_FULL_FLUSH)
    return out + c.flush()


def main(folder):
    # What installations carry: a text file, an install script's lines, a
    # program image with tables of small numbers, and random (incompressible) bytes.
    text = (b"Wonder App 1.0\r\n\r\nThank you for installing Wonder App. Start it from the Start menu "
            b"or from the desktop shortcut. The help lies in the help folder below the installation folder.\r\n") * 6
    script = b"".join(b'file "" "%%userdir%%\\\\help\\\\page%02d.htm" remove\n' % i for i in range(24))
    rng = random.Random(18)
    image = b"MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff" + bytes(
        (i * 7 + (i >> 5)) & 0x3F if i % 3 else 0 for i in range(1200))
    noise = bytes(rng.getrandbits(8) for _ in range(700))

    seeds = {
        "stored_level0": chunk(deflate(text, 0), len(text)),
        "stored_blocks": chunk(deflate(script, 0, flush_every=300), len(script)),
        "fixed_text": chunk(deflate(text, 6, zlib.Z_FIXED), len(text)),
        "fixed_image": chunk(deflate(image, 9, zlib.Z_FIXED), len(image)),
        "dynamic_level1": chunk(deflate(script, 1), len(script)),
        "dynamic_level9": chunk(deflate(text + script, 9), len(text + script)),
        "dynamic_image": chunk(deflate(image, 9), len(image)),
        "huffman_only": chunk(deflate(image, 9, zlib.Z_HUFFMAN_ONLY), len(image)),
        "rle": chunk(deflate(image, 9, zlib.Z_RLE), len(image)),
        # Random bytes come out as stored blocks, short flushed pieces as
        # fixed ones and the text as dynamic ones, all in one stream.
        "mixed_blocks": chunk(deflate(noise[:300] + text[:40] + script + noise[300:], 9, flush_every=97),
                              len(noise) + 40 + len(script)),
    }
    whole = deflate(text, 9)
    seeds["cut_short"] = chunk(whole[:len(whole) // 2], len(text))
    seeds["wrong_adler"] = chunk(whole[:-1] + bytes([whole[-1] ^ 1]), len(text))
    seeds["too_small_size"] = chunk(whole, len(text) - 1)
    seeds["preset_dictionary"] = chunk(deflate(text, 9, zdict=text[:64]), len(text))

    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
