#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""What scripts/test-windows expects of the executable, from the dependency
files (windows/deps/):

  expected.py plugins   the static plugins its metadata must name
  expected.py decode    the formats its Qt must read, and what reading each
                        sample must give
  expected.py samples   the samples that imageformats/make-samples.sh writes
  expected.py listed    the names of the plugins listed
  expected.py linked    a line per dependency whose file says which of its
                        objects the link map shows (linked_objects,
                        unlinked_objects): NAME, "used" or "unused" (only a
                        plugin not listed would link it), its archives, the
                        objects linked, those not, "|" between them (a list
                        may be empty)
  expected.py bundled   a line per copy of a library in a Qt module's source
                        (bundled): the module, the copy's folder, its name and
                        the archive Qt makes of it ("-" for none),
                        tab-separated
"""

import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from winbuild import deps, errors  # noqa: E402

# What the check program prints for a file that no plugin reads.
REFUSED = "error: Unable to read image data"


def samples(all_deps):
    """(plugin, file, size, reads or refused, how...) of every listed plugin."""
    out = []
    for d in all_deps.values():
        listed = d.plugins()
        out += [row for row in d.rows("samples") if row[0] in listed]
    return out


def linked(all_deps):
    """The linked lines: a library that Qt's module would take its own copy
    of for a plugin is used only while a plugin listed links it."""
    through_plugin = {}
    for d in all_deps.values():
        listed = d.plugins()
        for c in d.copies():
            if c.stands_in and c.plugin:
                through_plugin[c.stands_in] = through_plugin.get(c.stands_in, False) or c.plugin in listed
    for d in all_deps.values():
        kept, gone = d.get("linked_objects"), d.get("unlinked_objects")
        if kept or gone:
            used = "used" if through_plugin.get(d.name, True) else "unused"
            yield "|".join([d.name, used, " ".join(d.get("libraries")), " ".join(kept), " ".join(gone)])


COMMANDS = ("plugins", "decode", "samples", "listed", "linked", "bundled")


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in COMMANDS:
        sys.exit("usage: expected.py " + " | ".join(COMMANDS))
    all_deps = deps.load()
    if sys.argv[1] == "plugins":
        lines = [" ".join(row[1:]) for d in all_deps.values() for row in d.plugin_rows().values()]
        print("\n".join(sorted(lines)))
    elif sys.argv[1] == "decode":
        formats, image_format = set(), deps.image_format_interface()
        for d in all_deps.values():
            formats.update(d.get("formats"))
            for _, _, interface, keys in d.plugin_rows().values():
                if interface == image_format:
                    formats.update(keys.split(","))
        print("formats: " + " ".join(sorted(formats)))
        for plugin, name, size, result, *_ in sorted(samples(all_deps), key=lambda r: r[1].encode()):
            print(f"{name}: {plugin} {size}" if result == "reads" else f"{name}: {REFUSED}")
    elif sys.argv[1] == "listed":
        print("\n".join(p for d in all_deps.values() for p in d.plugins()))
    elif sys.argv[1] == "linked":
        for line in linked(all_deps):
            print(line)
    elif sys.argv[1] == "bundled":
        for d in all_deps.values():
            for c in d.copies():
                print("\t".join([d.name, c.folder, c.library, c.archive or "-"]))
    else:
        for row in samples(all_deps):
            print("\t".join(row))


if __name__ == "__main__":
    with errors.exits():
        main()
