#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into corpus/<target>/ (run once; the output is
kept in the tree). Inputs that once made a target fail are added beside them by hand as
"crash-<what>" and stay for good."""
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def png(w, h):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\0" + bytes((x * 40) & 255 for x in range(w * 3)) for _ in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def bmp(w, h):
    stride = (w * 3 + 3) & ~3
    pixels = b"".join(bytes((x * 30) & 255 for x in range(w * 3)).ljust(stride, b"\0") for _ in range(h))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54) + info + pixels


def ico(w, h):
    stride = (w * 4 + 3) & ~3
    mask = ((w + 31) // 32) * 4
    dib = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, 0, 0, 0, 0, 0)
    dib += bytes([0x40, 0x80, 0xC0, 0xFF]) * (w * h) + b"\0" * (mask * h)
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", w, h, 0, 0, 1, 32, len(dib), 22) + dib


def gif(w, h, frames=1, screen=None):
    sw, sh = screen or (w, h)
    out = b"GIF89a" + struct.pack("<HHBBB", sw, sh, 0x80, 0, 0) + b"\xff\x00\x00\x00\x00\xff"
    out += b"!\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for f in range(frames):
        out += b"!\xf9\x04" + bytes([0x05 | (f % 2) << 3, 10, 0, 1, 0])
        out += b"," + struct.pack("<HHHHB", 0, 0, w, h, 0x40 if f else 0)
        out += b"\x02\x04\x84\x8f\xa9\xcb\x00"
    return out + b";"


def tiff(w, h, claimed=None, held=None):
    entries = [(256, 4, w), (257, 4, h), (258, 3, 8), (259, 3, 1), (262, 3, 1), (273, 4, 0),
               (277, 3, 1), (278, 4, h), (279, 4, claimed if claimed is not None else w * h)]
    data_at = 8 + 2 + len(entries) * 12 + 4
    out = b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", len(entries))
    for tag, kind, value in entries:
        if tag == 273:
            value = data_at
        packed = struct.pack("<HH", value & 0xFFFF, 0) if kind == 3 else struct.pack("<I", value)
        out += struct.pack("<HHI", tag, kind, 1) + packed
    out += struct.pack("<I", 0)
    return out + bytes([0x80]) * (held if held is not None else w * h)


def jpeg():
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "seed.jpg")
        subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=16x16:rate=1",
                        "-frames:v", "1", "-q:v", "8", path], check=True)
        with open(path, "rb") as f:
            return f.read()


def main():
    put("image_png", "seed-8x8", png(8, 8))
    put("image_bmp", "seed-7x5", bmp(7, 5))
    put("image_ico", "seed-16", ico(16, 16))
    put("image_gif", "seed-two-frames", gif(4, 4, frames=2))
    put("image_gif", "crash-frame-of-65000x37000", gif(65000, 37000, screen=(16, 16)))
    put("image_tiff", "seed-8x8", tiff(8, 8))
    put("image_tiff", "crash-64064x4099-without-data", tiff(64064, 4099, 64064 * 4099, 16))
    put("image_jpeg", "seed-16x16", jpeg())

    put("http_date", "rfc1123", "Sun, 06 Nov 1994 08:49:37 GMT")
    put("http_date", "rfc850", "Sunday, 06-Nov-94 08:49:37 GMT")
    put("http_date", "asctime", "Sun Nov  6 08:49:37 1994")
    put("http_date", "offset", "Sun, 06 Nov 1994 08:49:37 +0130")
    put("cookie", "domain", "www.example.co.uk\nsid=42; Domain=.example.co.uk; Path=/; Secure")
    put("cookie", "expires", "h.test\na=b; expires=Sun, 06 Nov 1994 08:49:37 GMT; path=/a")
    put("url", "full", "https://user@host.example:8443/a b/c?q=1#x")
    put("url", "relative", "/path/only?x=%20y")
    put("url", "ipv6", "http://[::1]:80/")
    body = zlib.compress(b"hello hello hello")
    gz = zlib.compressobj(9, zlib.DEFLATED, 31)
    gzbody = gz.compress(b"The quick brown fox") + gz.flush()
    put("compressed_body", "gzip", gzbody)
    put("compressed_body", "zlib", body)
    put("http_response", "length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nSet-Cookie: a=b; path=/\r\n\r\nhello")
    put("http_response", "chunked",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n0\r\nT: 1\r\n\r\n")
    put("http_response", "gzip", b"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
        str(len(gzbody)).encode() + b"\r\n\r\n" + gzbody)
    put("http_response", "close", "HTTP/1.0 200 OK\r\nConnection: close\r\n\r\nuntil the end")
    put("http_response", "two-lengths", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 10\r\n\r\n0123456789")
    put("http_response", "redirect", "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n")

    put("ini", "sections", "; comment\n[System]\nMC=MC\nFullName = \"Video Converter\"\n\n[Empty]\n[Other]\nk=v=w\n")
    put("xml_document", "simple", '<?xml version="1.0"?>\n<root Id="1"><a x="y">text<b/></a><c Id="2"/></root>\n')
    put("xml_document", "entities", '<!DOCTYPE r [<!ENTITY e "x">]><r>&e;&e;</r>')
    put("language_file", "resource",
        '<?xml version="1.0" encoding="UTF-8"?>\n<LanguageResource Id="ENU" name="English" LocaleName="en-US" '
        'LangID="1033" CodePage="1252">\n<Strings><Caption>Hello</Caption></Strings>\n'
        '<Form1><Button1 Caption="OK"/></Form1>\n</LanguageResource>\n')
    put("xform_file", "form",
        '<?xml version="1.0"?>\n<xform><object name="Form1" class="TComponent" Tag="5">'
        '<object name="Child" class="TComponent"/></object></xform>\n')
    put("form_stream", "component", b"TPF0\x0aTComponent\x05Form1\x03Tag\x02\x05\x00\x00")
    put("form_stream", "nested",
        b"TPF0\x0aTComponent\x05Form1\x03Tag\x03\x10\x27\x00\x0aTComponent\x05Child\x00\x00\x00")
    put("dvd_structure", "one-title",
        "DVD 0 0 1 r\nT 1 1 3600000000 1 720 576 25000000 16 9 2 1 1 1 1\nC 0 600000000\n"
        "L 0 1000 600000000\nA 128 0 0 en 6 48000 16\nS 32 0 en\nP" + " 0" * 16 + "\nEND\n")

if __name__ == "__main__":
    main()
