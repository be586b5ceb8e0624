#!/usr/bin/env python3
"""Reads a raw VS_VERSIONINFO resource (as extracted by wrestool) and compares
it with the version block the Windows executable must carry.

Usage: check-version-resource.py VERSION.bin
Prints what it found; exits 1 on any mismatch.
"""
import struct
import sys

EXPECTED_STRINGS = {
    "CompanyName": "",
    "FileDescription": "",
    "FileVersion": "0.0.0.0",
    "LegalCopyright": "",
    "OriginalFilename": "Sonavi-Voreinstellungen.exe",
    "ProductName": "Sonavi-Voreinstellungen",
    "ProductVersion": "0.0.0.0",
}
EXPECTED_TABLE = "040904b0"
EXPECTED_TRANSLATION = (0x0409, 0x04B0)
FIXED_SIGNATURE = 0xFEEF04BD


def align4(n):
    return (n + 3) & ~3


def read_block(data, off):
    """One version-info node: (key, type, raw value bytes, children, end)."""
    length, value_len, typ = struct.unpack_from("<HHH", data, off)
    end = off + length
    if length < 6 or end > len(data):
        raise ValueError(f"broken block at offset {off}")
    p = off + 6
    key_end = p
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
        if key_end >= end:
            raise ValueError(f"unterminated key at offset {off}")
    key = data[p:key_end].decode("utf-16-le")
    p = align4(key_end + 2)
    # Text values count UTF-16 units, binary ones bytes.
    size = value_len * 2 if typ == 1 else value_len
    value = data[p:min(p + size, end)]
    p = align4(p + size) if size else p
    children = []
    while p < end:
        child = read_block(data, p)
        children.append(child)
        p = align4(child[4])
    return key, typ, value, children, end


def text(value):
    return value.decode("utf-16-le").split("\0", 1)[0]


def main():
    data = open(sys.argv[1], "rb").read()
    problems = []

    key, _, fixed, children, _ = read_block(data, 0)
    if key != "VS_VERSION_INFO":
        problems.append(f"root key is {key!r}, not 'VS_VERSION_INFO'")
    if len(fixed) < 52:
        problems.append("no fixed file info")
    else:
        sig, _, fms, fls, pms, pls = struct.unpack_from("<6I", fixed)
        if sig != FIXED_SIGNATURE:
            problems.append(f"fixed file info signature {sig:#x}")

        def dotted(ms, ls):
            return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

        print(f"  fixed file version    {dotted(fms, fls)}")
        print(f"  fixed product version {dotted(pms, pls)}")
        if (fms, fls) != (0, 0):
            problems.append(f"fixed file version is {dotted(fms, fls)}, not 0.0.0.0")
        if (pms, pls) != (0, 0):
            problems.append(f"fixed product version is {dotted(pms, pls)}, not 0.0.0.0")

    strings = None
    translation = None
    for ckey, _, _, cchildren, _ in children:
        if ckey == "StringFileInfo":
            for tkey, _, _, entries, _ in cchildren:
                print(f"  string table {tkey}")
                if tkey.lower() != EXPECTED_TABLE:
                    problems.append(f"string table {tkey!r}, not {EXPECTED_TABLE!r}")
                    continue
                strings = {k: text(v) for k, _, v, _, _ in entries}
        elif ckey == "VarFileInfo":
            for vkey, _, vvalue, _, _ in cchildren:
                if vkey == "Translation" and len(vvalue) >= 4:
                    translation = struct.unpack_from("<HH", vvalue)

    if strings is None:
        problems.append(f"no string table {EXPECTED_TABLE}")
        strings = {}
    for k, v in strings.items():
        print(f"  {k:<17} {v!r}")
    for k, want in EXPECTED_STRINGS.items():
        if k not in strings:
            problems.append(f"{k} missing")
        elif strings[k] != want:
            problems.append(f"{k} is {strings[k]!r}, not {want!r}")
    extra = sorted(set(strings) - set(EXPECTED_STRINGS))
    if extra:
        problems.append(f"keys not in the version table: {', '.join(extra)}")

    if translation is None:
        problems.append("no Translation entry")
    else:
        print(f"  Translation       {translation[0]:#06x} {translation[1]:#06x}")
        if translation != EXPECTED_TRANSLATION:
            problems.append("Translation is not 0x0409 0x04b0")

    for p in problems:
        print(f"  MISMATCH: {p}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
