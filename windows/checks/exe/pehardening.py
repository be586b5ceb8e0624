#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""Prints the exploit mitigations that a PE file declares, one per line, as
security scanners read them from the headers:

  pehardening.py EXE
"""

import sys

import pefile

FLAGS = [
    ("IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE", "ASLR (DYNAMIC_BASE)"),
    ("IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA", "64-bit ASLR (HIGH_ENTROPY_VA)"),
    ("IMAGE_DLLCHARACTERISTICS_NX_COMPAT", "DEP (NX_COMPAT)"),
    ("IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE", "TERMINAL_SERVER_AWARE"),
]

WRITE = pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_WRITE"]
EXECUTE = pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_EXECUTE"]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: pehardening.py EXE")
    pe = pefile.PE(sys.argv[1], fast_load=True)
    characteristics = pe.OPTIONAL_HEADER.DllCharacteristics
    for name, label in FLAGS:
        on = characteristics & pefile.DLL_CHARACTERISTICS[name]
        print(f"{label}: {'yes' if on else 'no'}")
    # ASLR moves the image only if the relocations were kept.
    relocs = pe.OPTIONAL_HEADER.DATA_DIRECTORY[
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
    stripped = pe.FILE_HEADER.Characteristics & pefile.IMAGE_CHARACTERISTICS[
        "IMAGE_FILE_RELOCS_STRIPPED"]
    print(f"relocations kept: {'yes' if relocs.Size and not stripped else 'no'}")
    wx = [s.Name.rstrip(b"\0").decode("latin-1") for s in pe.sections
          if s.Characteristics & WRITE and s.Characteristics & EXECUTE]
    print(f"sections both writable and executable: {', '.join(wx) or 'none'}")


if __name__ == "__main__":
    main()
