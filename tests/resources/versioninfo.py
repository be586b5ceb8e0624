#!/usr/bin/env python3
"""Prints a compiled version resource (the raw VS_VERSIONINFO bytes, as
wrestool --raw extracts them) as text: the fixed part's numbers, then the
blocks below it, indented, in the order they are stored."""

import struct
import sys

FIXED_SIGNATURE = 0xFEEF04BD


def align(offset):
    return (offset + 3) & ~3


def node(data, at):
    """One block: (key, value bytes, value is text, children, end offset)."""
    length, value_length, text = struct.unpack("<HHH", data[at : at + 6])
    end = at + length
    key_end = at + 6
    while data[key_end : key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6 : key_end].decode("utf-16-le")
    value_at = align(key_end + 2)
    # A text value's length counts UTF-16 units, a binary one's bytes.
    value_size = value_length * 2 if text else value_length
    value = data[value_at : value_at + value_size]
    children = []
    child = align(value_at + value_size)
    while child < end:
        children.append(node(data, child))
        child = align(children[-1][4])
    return key, value, text, children, end


def version(ms, ls):
    return f"{ms >> 16},{ms & 0xFFFF},{ls >> 16},{ls & 0xFFFF}"


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    key, fixed, _text, children, _end = node(data, 0)
    print(key)
    fields = struct.unpack("<13I", fixed)
    if fields[0] != FIXED_SIGNATURE:
        print(f"bad signature 0x{fields[0]:08x}")
    print("FILEVERSION", version(fields[2], fields[3]))
    print("PRODUCTVERSION", version(fields[4], fields[5]))
    for name, value in zip(("FILEFLAGSMASK", "FILEFLAGS", "FILEOS", "FILETYPE", "FILESUBTYPE"),
                           fields[6:11]):
        print(name, hex(value))
    for child in children:
        show(child, 0)


def show(block, depth):
    name, value, text, children, _end = block
    line = "    " * depth + f'"{name}"'
    if not children:
        if text:
            line += ' "' + value.decode("utf-16-le").rstrip("\0") + '"'
        else:
            words = struct.unpack(f"<{len(value) // 2}H", value)
            line += "".join(f" 0x{w:04x}" for w in words)
    print(line)
    for child in children:
        show(child, depth + 1)

if __name__ == "__main__":
    main()
