#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""Prints the version block of a Windows executable as text, read with
pefile: the fixed part's numbers, then the string and variable tables,
indented, in the order they are stored."""

import sys

import pefile

FIXED_SIGNATURE = 0xFEEF04BD


def version(ms, ls):
    return f"{ms >> 16},{ms & 0xFFFF},{ls >> 16},{ls & 0xFFFF}"


def main():
    pe = pefile.PE(sys.argv[1], fast_load=True)
    pe.parse_data_directories(
        directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    if not hasattr(pe, "VS_VERSIONINFO"):
        sys.exit("no version block")
    print(pe.VS_VERSIONINFO[0].Key.decode())
    fixed = pe.VS_FIXEDFILEINFO[0]
    if fixed.Signature != FIXED_SIGNATURE:
        print(f"bad signature 0x{fixed.Signature:08x}")
    print("FILEVERSION", version(fixed.FileVersionMS, fixed.FileVersionLS))
    print("PRODUCTVERSION", version(fixed.ProductVersionMS, fixed.ProductVersionLS))
    for name in ("FileFlagsMask", "FileFlags", "FileOS", "FileType", "FileSubtype"):
        print(name.upper(), hex(getattr(fixed, name)))
    for info in pe.FileInfo[0]:
        print(f'"{info.Key.decode()}"')
        for table in getattr(info, "StringTable", []):
            print(f'    "{table.LangID.decode()}"')
            for key, value in table.entries.items():
                print(f'        "{key.decode()}" "{value.decode()}"')
        for var in getattr(info, "Var", []):
            for key, value in var.entry.items():
                print(f'    "{key.decode()}" {value}')


if __name__ == "__main__":
    main()
