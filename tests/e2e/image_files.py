"""Image files made byte by byte, so that a test knows every pixel they hold, and
hostile ones that claim more than they carry."""

import struct
import zlib
from pathlib import Path

JPEG = Path(__file__).resolve().parent / "images" / "orange.jpg"  # 8x8 of one colour

# Three by two pixels as RGBA, alpha included.
PIXELS = bytes([255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                1, 2, 3, 4, 250, 251, 252, 253, 17, 34, 51, 255])
# The same without transparency, for the formats that have none.
OPAQUE = bytes(byte if i % 4 != 3 else 255 for i, byte in enumerate(PIXELS))
WIDTH, HEIGHT = 3, 2


def rows_of(pixels, width, bytes_per_pixel=4):
    step = width * bytes_per_pixel
    return [pixels[i:i + step] for i in range(0, len(pixels), step)]


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, rows, colour_type=6, extra_chunks=b""):
    """A PNG of 8-bit rows (RGBA unless told), each filtered with filter type none."""
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    pixels = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + extra_chunks
            + png_chunk(b"IDAT", zlib.compress(pixels)) + png_chunk(b"IEND", b""))


def gif(width, height, pixels):
    """A GIF of opaque RGBA pixels, at most eight colours, its codes uncompressed:
    a clear code before every two pixels keeps them four bits long."""
    colours = list(dict.fromkeys(pixels[i:i + 3] for i in range(0, len(pixels), 4)))
    assert len(colours) <= 8
    table = b"".join(colours) + bytes(3 * (8 - len(colours)))
    indexes = [colours.index(pixels[i:i + 3]) for i in range(0, len(pixels), 4)]
    clear, end = 8, 9
    codes = []
    for i in range(0, len(indexes), 2):
        codes += [clear, *indexes[i:i + 2]]
    codes.append(end)
    bits = sum(code << (4 * i) for i, code in enumerate(codes))
    data = bits.to_bytes((4 * len(codes) + 7) // 8, "little")
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255))
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF2, 0, 0) + table
            + b"," + struct.pack("<HHHHB", 0, 0, width, height, 0) + b"\x03" + blocks + b"\0;")


def ico(width, height, pixels):
    """An icon file holding one 32-bit bitmap of RGBA pixels."""
    bgra = b"".join(bytes([p[2], p[1], p[0], p[3]]) for p in (pixels[i:i + 4] for i in range(0, len(pixels), 4)))
    bottom_up = b"".join(reversed(rows_of(bgra, width)))
    mask = bytes(((width + 31) // 32) * 4 * height)
    bitmap = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0, len(bottom_up + mask), 0, 0, 0, 0)
    image = bitmap + bottom_up + mask
    return (struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", width, height, 0, 0, 1, 32, len(image), 22)
            + image)


def svg(width, height, pixels):
    """An SVG of opaque pixels, one square each, on whole pixels so nothing blends."""
    squares = "".join(
        f'<rect x="{(i // 4) % width}" y="{(i // 4) // width}" width="1" height="1" '
        f'fill="#{pixels[i]:02x}{pixels[i + 1]:02x}{pixels[i + 2]:02x}"/>'
        for i in range(0, len(pixels), 4))
    return (f'<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'shape-rendering="crispEdges">{squares}</svg>').encode()


def transparent_png(side):
    """A side x side PNG of one transparent palette colour: its pixels take
    side x side x 4 bytes once decoded, its file hardly any."""
    compressor = zlib.compressobj(9)
    row = bytes(side + 1)
    data = b"".join(compressor.compress(row) for _ in range(side)) + compressor.flush()
    header = struct.pack(">IIBBBBB", side, side, 8, 3, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"PLTE", bytes(3))
            + png_chunk(b"tRNS", b"\0") + png_chunk(b"IDAT", data) + png_chunk(b"IEND", b""))


def one_colour_png(side, colour):
    """A side x side PNG of one opaque palette colour: a few KB of file for
    side x side x 4 bytes of pixels."""
    compressor = zlib.compressobj(9)
    row = bytes(side + 1)
    data = b"".join(compressor.compress(row) for _ in range(side)) + compressor.flush()
    header = struct.pack(">IIBBBBB", side, side, 8, 3, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"PLTE", bytes(colour))
            + png_chunk(b"IDAT", data) + png_chunk(b"IEND", b""))


def serve_good_images(web, page_url):
    """Serves what pages/images.html decodes first, under page_url's "good/"."""
    rows = rows_of(PIXELS, WIDTH)
    for name, body in {
        "pixels.png": png(WIDTH, HEIGHT, rows),
        "pixels.gif": gif(WIDTH, HEIGHT, OPAQUE),
        "pixels.ico": ico(WIDTH, HEIGHT, PIXELS),
        "pixels.svg": svg(WIDTH, HEIGHT, OPAQUE),
        "orange.jpg": JPEG.read_bytes(),
    }.items():
        web.serve(page_url + "good/" + name, body, "application/octet-stream")
