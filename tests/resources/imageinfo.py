#!/usr/bin/env python3
"""Prints what an .ico or .png holds, one line per image, as read from the
bytes themselves: "WxH Nbpp" and, for icons, "alpha" when the image has both
opaque and mostly see-through pixels (a 32-bit icon whose alpha channel is
flat shows as a solid square, or not at all, on Windows)."""

import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_info(data):
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    return f"{width}x{height} {depth * channels}bpp"


def bmp_info(data, entry_width, entry_height):
    size, width, height, _planes, bpp, compression = struct.unpack("<IiiHHI", data[:20])
    # The height counts the AND mask below the colour pixels too.
    if size != 40 or compression != 0 or (width, height) != (entry_width, 2 * entry_height):
        return f"bad header: {size} {width}x{height} compression {compression}"
    line = f"{width}x{height // 2} {bpp}bpp"
    if bpp == 32:
        pixels = data[size : size + width * (height // 2) * 4]
        alphas = pixels[3::4]
        if alphas and max(alphas) == 255 and min(alphas) < 128:
            line += " alpha"
    return line


def ico_info(data):
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    if reserved != 0 or kind != 1:
        sys.exit("not an icon file")
    for i in range(count):
        w, h, _colours, _, _planes, bpp, length, offset = struct.unpack(
            "<BBBBHHII", data[6 + 16 * i : 22 + 16 * i])
        w, h = w or 256, h or 256
        image = data[offset : offset + length]
        if image.startswith(PNG_SIGNATURE):
            line = png_info(image) + " png"
        else:
            line = bmp_info(image, w, h)
        # The directory entry must agree with the image it points at.
        if not line.startswith(f"{w}x{h} {bpp}bpp"):
            line += f" (directory says {w}x{h} {bpp}bpp)"
        print(line)


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    if data.startswith(PNG_SIGNATURE):
        # Decoding proves the file is whole; zlib raises on a cut one.
        zlib.decompress(b"".join(chunks(data, b"IDAT")))
        print(png_info(data))
    else:
        ico_info(data)


def chunks(data, wanted):
    at = len(PNG_SIGNATURE)
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        if kind == wanted:
            yield data[at + 8 : at + 8 + length]
        at += 12 + length


if __name__ == "__main__":
    main()
