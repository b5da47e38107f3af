#!/usr/bin/env python3
"""Writes small seed files for fuzz_bmp and fuzz_pcx (one per header version, depth and
compression the decoders know, so that the fuzzer starts from every branch), for fuzz_ini
(presets and INI oddities) and for fuzz_commatext (caption lines).

usage: make-seeds.py OUTDIR   (creates OUTDIR/bmp, pcx, ini and commatext)
"""
import os
import struct
import sys

W, H = 5, 3


def bmp(bits, compression=0, header=40, top_down=False, masks=(), pixels=None, palette=None):
    if palette is None and bits <= 8:
        palette = [(i * 40 % 256, i * 90 % 256, i * 15 % 256) for i in range(1 << bits)]
    entry = 3 if header == 12 else 4
    pal = b"".join(bytes((b, g, r)) + (b"" if entry == 3 else b"\0") for r, g, b in palette or [])
    if pixels is None:
        stride = (W * bits + 31) // 32 * 4
        pixels = bytes((i * 37 + 11) % 256 for i in range(stride * H))
    if header == 12:
        info = struct.pack("<IHHHH", 12, W, H, 1, bits)
    else:
        height = -H if top_down else H
        info = struct.pack("<IiiHHIIiiII", header, W, height, 1, bits, compression, len(pixels),
                           2835, 2835, 0, 0)
        if header >= 56:
            info += struct.pack("<4I", *(list(masks) + [0] * 4)[:4])
        info = (info + bytes(header))[:header]
    extra = struct.pack("<%dI" % len(masks), *masks) if masks and header == 40 else b""
    offset = 14 + len(info) + len(extra) + len(pal)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + extra + pal + pixels


def pcx(bits, planes, encoding=1, version=5, lines=None, trailer=False):
    bpl = ((W * bits + 7) // 8 + 1) // 2 * 2
    header = struct.pack("<BBBBHHHHHH", 0x0A, version, encoding, bits, 0, 0, W - 1, H - 1, 72, 72)
    header += bytes((i * 16) % 256 for i in range(48)) + b"\0" + bytes((planes,))
    header += struct.pack("<HHHH", bpl, 1, 0, 0)
    header = (header + bytes(128))[:128]
    raw = bytes((i * 29 + 3) % 256 for i in range(bpl * planes * H))
    if encoding:
        data = b""
        for byte in raw:  # every byte as a run of one, plus a few real runs
            data += bytes((0xC1, byte)) if byte >= 0xC0 or byte % 5 == 0 else bytes((byte,))
        data += bytes((0xC3, 7))
    else:
        data = raw
    if trailer:
        data += b"\x0c" + bytes((i * 7) % 256 for i in range(768))
    return header + data


def main():
    out = sys.argv[1]
    bmp_seeds = {
        "v3-1bit": bmp(1), "v3-4bit": bmp(4), "v3-8bit": bmp(8), "v3-24bit": bmp(24),
        "v3-16bit-555": bmp(16), "v3-32bit-alpha": bmp(32),
        "v3-16bit-565": bmp(16, 3, masks=(0xF800, 0x07E0, 0x001F)),
        "v5-32bit-bitfields": bmp(32, 3, header=124, masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000)),
        "v4-24bit-topdown": bmp(24, header=108, top_down=True),
        "os2v1-8bit": bmp(8, header=12), "os2v2-4bit": bmp(4, header=64),
        "os2v2short-24bit": bmp(24, header=16),
        "rle8": bmp(8, 1, pixels=bytes((3, 1, 0, 3, 4, 5, 6, 0, 0, 0, 0, 2, 1, 1, 5, 9, 0, 0, 0, 1))),
        "rle4": bmp(4, 2, pixels=bytes((5, 0x12, 0, 0, 0, 3, 0x45, 0x60, 0, 2, 2, 1, 0, 1))),
    }
    pcx_seeds = {
        "mono": pcx(1, 1), "ega-planar": pcx(1, 4), "ega-v3": pcx(1, 4, version=3),
        "packed-4bit": pcx(4, 1), "vga-8bit": pcx(8, 1, trailer=True),
        "gray-8bit": pcx(8, 1, encoding=0), "rgb-24bit": pcx(8, 3), "rgb-raw": pcx(8, 3, encoding=0),
    }
    ini_seeds = {
        "preset": b"[General]\r\nDescription=Web\r\nSaveFormat=1\r\nOutFolder=<SrcFolder>Small\r\n"
                  b"AskOverwrite=0\r\n[ImageProc]\r\nRotate=1\r\nRotateidx=0\r\n[PRM_Rotate]\r\n"
                  b"Rotate=True\r\nAngle=90\r\n[JPEGSettings]\r\nQuality=85\r\n",
        "quirks": b"; comment\n  [ s ]  \n k = ' quoted ' \nK=dup\n=no name\nno equals\n[S]\nx=\"a\"\r\n"
                  b"hex=0xFFFFFFFF\n[\n]\n",
        "empty": b"",
    }
    commatext_seeds = {
        "plain": b"one,two,three", "quoted": b'"a b","say ""hi""",,""', "blanks": b"  a  ,\tb ,",
        "unclosed": b'"never closed, at all', "control": b"a\x01b\x1fc\xffd",
    }
    for folder, seeds in (("bmp", bmp_seeds), ("pcx", pcx_seeds), ("ini", ini_seeds),
                          ("commatext", commatext_seeds)):
        os.makedirs(os.path.join(out, folder), exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(out, folder, name + "." + folder), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
