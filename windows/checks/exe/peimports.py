#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""Reads from a 64-bit Windows executable, with pefile, where its DLLs come
from, and prints it as text:

  imports EXE               the DLLs of the import table, one a line
  delay-imports EXE         the DLLs of the delay-import table, one a line
  dependent-load-flags EXE  DependentLoadFlags of the load configuration

DLL names are in lower case and sorted."""

import struct
import sys

import pefile

# Offset of DependentLoadFlags (a WORD) in IMAGE_LOAD_CONFIG_DIRECTORY64.
DEPENDENT_LOAD_FLAGS = 78


def load(path, directory):
    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY[directory]])
    return pe


def names(entries):
    return sorted(e.dll.decode().lower() for e in entries)


def dependent_load_flags(path):
    pe = load(path, "IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG")
    entry = pe.OPTIONAL_HEADER.DATA_DIRECTORY[
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG"]]
    if entry.VirtualAddress == 0:
        sys.exit("no load configuration")
    data = pe.get_data(entry.VirtualAddress, entry.Size)
    (size,) = struct.unpack_from("<I", data)
    # The loader reads a field only when the structure's size covers it.
    if size != entry.Size or size < DEPENDENT_LOAD_FLAGS + 2:
        sys.exit(f"load configuration of {size} bytes, directory entry of {entry.Size}")
    (flags,) = struct.unpack_from("<H", data, DEPENDENT_LOAD_FLAGS)
    return f"0x{flags:04x}"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    what, path = sys.argv[1:]
    if what == "imports":
        pe = load(path, "IMAGE_DIRECTORY_ENTRY_IMPORT")
        print("\n".join(names(getattr(pe, "DIRECTORY_ENTRY_IMPORT", []))))
    elif what == "delay-imports":
        pe = load(path, "IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT")
        print("\n".join(names(getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", []))))
    elif what == "dependent-load-flags":
        print(dependent_load_flags(path))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
