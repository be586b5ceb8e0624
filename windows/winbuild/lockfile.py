# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""The lock: windows/sources.lock (the toolchain's packages) and the
dependency files beside it, windows/deps/NAME.sh, each of which locks its
dependency's source in a here-document that bash ignores (: <<'LOCK' ...
LOCK, one paragraph). Both are deb822, read and written through
python3-debian: an update rewrites only the paragraphs that moved, and keeps
every other byte of the file as it was."""

import os
import textwrap

from debian._deb822_repro import parse_deb822_file
from debian.deb822 import Deb822

from .errors import Stop

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LOCK = os.path.join(ROOT, "windows", "sources.lock")
# The field that names an entry, by kind.
NAME_FIELD = {"debian": "Source", "tarball": "Tarball", "toolchain": "Package"}
# Debian's stable releases that a source may come from, oldest first; the
# build root is the first one's.
RELEASES = {"bookworm": "12", "trixie": "13"}
BUILD_ROOT_RELEASE = "bookworm"
# The processors whose toolchain .debs the lock pins by SHA-256.
TOOLCHAIN_ARCHES = ("amd64", "arm64")
# The lines that open and close a dependency file's here-document.
LOCK_OPEN, LOCK_CLOSE = ": <<'LOCK'", "LOCK"


def release_name(codename):
    return f"Debian {RELEASES.get(codename, '?')}"


def shown_path(path):
    return os.path.relpath(path, ROOT) if path.startswith(ROOT + os.sep) else path


class Entry:
    def __init__(self, kind, name, version="", why="", origin="", files=(), release="", file="", dep=""):
        self.kind, self.name, self.version = kind, name, version
        self.why, self.origin = why, origin
        self.files = list(files)  # (sha256, size, file name)
        # The Debian release a source comes from (a codename of RELEASES).
        self.release = release or (BUILD_ROOT_RELEASE if kind == "debian" else "")
        # The file it was read from, and for a dependency file its name.
        self.file, self.dep = file, dep

    def __str__(self):
        return f"{self.name} {self.version}".strip()

    def shown_file(self):
        """Its file, as messages name it."""
        return shown_path(self.file) if self.file else "windows/sources.lock"


def one_line(text):
    return " ".join(text.split())


def read_text(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError as e:
        raise Stop(f"{path}: {e.strerror}")


def deps_dir(lock):
    return os.path.join(os.path.dirname(os.path.abspath(lock)), "deps")


def is_dep_file(path):
    return path.endswith(".sh")


def lock_files(path):
    """The files of the lock PATH: itself, and the dependency files of the
    deps/ folder beside it, if there is one. A dependency file alone is
    itself."""
    if is_dep_file(path):
        return [path]
    deps = deps_dir(path)
    names = sorted(n for n in os.listdir(deps) if is_dep_file(n)) if os.path.isdir(deps) else []
    return [path] + [os.path.join(deps, n) for n in names]


def shown_lock(lock):
    """The lock's files, as messages name them."""
    return f"{shown_path(lock)} and {shown_path(deps_dir(lock))}/*.sh"


def toolchain_list(path):
    """The lines of a package list such as windows/packages-toolchain.txt:
    [(package, {word: value})] in its order, the words after the name (a
    word without "=" has the value ""); comments and blank lines left out."""
    found = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if words and not words[0].startswith("#"):
                found.append((words[0], dict(w.partition("=")[::2] for w in words[1:])))
    return found


def read_lock(path):
    return [e for p in lock_files(path) for e in parse_lock(read_text(p), p)]


def lock_block(text, path):
    """Where the LOCK here-document's lines lie in a dependency file's TEXT,
    as (start, end) offsets."""
    starts, start, end, at = 0, None, None, 0
    for line in text.splitlines(keepends=True):
        if line.rstrip("\n") == LOCK_OPEN:
            starts += 1
            start = at + len(line)
        elif line.rstrip("\n") == LOCK_CLOSE and start is not None and end is None:
            end = at
        at += len(line)
    form = f"({LOCK_OPEN} ... {LOCK_CLOSE})"
    if starts != 1:
        raise Stop(f"{shown_path(path)}: has {starts} LOCK here-documents {form}, "
                   f"not the one that locks its source")
    if end is None:
        raise Stop(f"{shown_path(path)}: its LOCK here-document {form} is not closed by a line {LOCK_CLOSE}")
    return start, end


def parse_lock(text, path="windows/sources.lock"):
    """The entries of one file of the lock: windows/sources.lock, or a
    dependency file (a name ending .sh), whose here-document holds one Source
    or Tarball paragraph."""
    if not is_dep_file(path):
        return [entry(p, path) for p in deb822_file(text, path)]
    start, end = lock_block(text, path)
    entries = [entry(p, path, os.path.basename(path)[:-len(".sh")]) for p in deb822_file(text[start:end], path)]
    if len(entries) != 1:
        raise Stop(f"{shown_path(path)}: its LOCK here-document holds {len(entries)} paragraphs, "
                   f"not one")
    if entries[0].kind == "toolchain":
        raise Stop(f"{shown_path(path)}: its LOCK here-document locks a Source or a Tarball, "
                   f"not a Package (the toolchain's are in windows/sources.lock)")
    return entries


def deb822_file(text, path):
    """TEXT as python3-debian's round-trip parser holds it: its paragraphs,
    and every comment and blank line between them, byte for byte."""
    try:
        return parse_deb822_file(text.splitlines(keepends=True))
    except ValueError as e:
        raise Stop(f"{shown_path(path)}: not deb822 paragraphs: {one_line(str(e))}")


def entry(paragraph, path, dep=""):
    """The Entry of a paragraph of the lock's file PATH."""
    p = Deb822(paragraph.convert_to_text().splitlines())
    kinds = [k for k, field in NAME_FIELD.items() if field in p]
    if len(kinds) != 1:
        raise Stop(f"{path}: an entry needs one of Source, Tarball or Package: {dict(p)}")
    kind = kinds[0]
    files = []
    for line in p.get("Checksums-Sha256", "").splitlines():
        if line.strip():
            sha, size, name = line.split()
            files.append((sha, int(size), name))
    release = p.get("Release", "")
    if release and (kind != "debian" or release not in RELEASES):
        raise Stop(f"{path}: {p[NAME_FIELD[kind]]}: Release must be one of {', '.join(RELEASES)}, "
                   f"for a Debian source")
    return Entry(kind, p[NAME_FIELD[kind]], p.get("Version", ""), one_line(p.get("Why", "")),
                 one_line(p.get("Origin", "")), files, release, path, dep)


def folded(field, text):
    return textwrap.fill(f"{field}: {text}", width=78, subsequent_indent=" ",
                         break_long_words=False, break_on_hyphens=False)


def render(e):
    """E's paragraph as update-lock writes it."""
    lines = [f"{NAME_FIELD[e.kind]}: {e.name}"]
    if e.version:
        lines.append(f"Version: {e.version}")
    if e.kind == "debian":
        lines.append(f"Release: {e.release}")
    if e.why:
        lines.append(folded("Why", e.why))
    if e.origin:
        lines.append(folded("Origin", e.origin))
    if e.files:
        lines.append("Checksums-Sha256:")
        lines += [f" {sha} {size} {name}" for sha, size, name in e.files]
    return "\n".join(lines) + "\n"


def write_lock(path, text, entries):
    """ENTRIES over TEXT, one file of the lock as read: of a dependency file
    its here-document alone. Returns whether the file changed."""
    if is_dep_file(path):
        start, end = lock_block(text, path)
        written = text[:start] + over(text[start:end], entries, path) + text[end:]
    else:
        written = over(text, entries, path)
    if written == text:
        return False
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(written)
    os.replace(path + ".tmp", path)
    return True


def over(text, entries, path):
    """ENTRIES written over TEXT, paragraphs. An entry that renders as its old
    one does keeps its old text byte for byte, and so does all between
    paragraphs: a hand-wrapped Why, or a paragraph from before a field was
    added, is no change, and the lock's diff is what moved. An entry of a
    name TEXT lacks goes after the last of its kind; one that ENTRIES lack is
    left out, with the blank line that parted it from its neighbour."""
    def key(e):
        return (e.kind, e.name)

    lock = deb822_file(text, path)
    new = {key(e): e for e in entries}
    for p in list(lock):
        was = entry(p, path)
        e = new.pop(key(was), None)
        if e is None:
            lock.remove(p)
        elif render(e) != render(was):
            rewrite(p, render(e))
    for e in entries:
        if key(e) in new:
            kinds = [entry(p, path).kind for p in lock]
            after = [i for i, kind in enumerate(kinds) if kind == e.kind]
            p = paragraph(render(e))
            if after:
                lock.insert(after[-1] + 1, p)
            else:
                lock.append(p)
    return lock.convert_to_text()


def paragraph(text):
    """The one paragraph of TEXT, on its own."""
    holder = parse_deb822_file(text.splitlines(keepends=True))
    p = next(iter(holder))
    holder.remove(p)
    return p


def rewrite(p, text):
    """The paragraph P made TEXT (one paragraph): its fields, in that order,
    as that text writes them. The old fields' comments go: the paragraph is
    the text as rendered."""
    fresh = paragraph(text)
    names = list(fresh.keys())
    for name in names:
        old = p.get_kvpair_element(name, use_get=True)
        # A field written in another case is written anew.
        if old is not None and not old.convert_to_text().startswith(name + ":"):
            del p[name]
        p.set_field_from_raw_string(name, fresh.get_kvpair_element(name).value_element.convert_to_text(),
                                    preserve_original_field_comment=False)
    wanted = {name.lower() for name in names}
    for name in list(p.keys()):
        if name.lower() not in wanted:
            del p[name]
    for name in names:
        p.order_last(name)
