#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""The sources and the toolchain that the lock names, for
scripts/build-windows, scripts/update-lock and scripts/release. The lock is
windows/sources.lock, the toolchain's packages, and the dependency files
beside it, windows/deps/NAME.sh, each of which locks its dependency's source
in a here-document that bash ignores (: <<'LOCK' ... LOCK, one paragraph).

  sourcelock.py get [--cache DIR] --links DIR [--log FILE]
      every locked source to hand and checked by SHA-256; prints one line per
      dependency file: DEP (the file's name without .sh, "libpng"), KIND
      ("debian" or "tarball"), the .dsc or tarball, and what the cache key
      calls it (tab-separated). A Debian source whose files are all in one
      folder is named there; otherwise its files are linked together into
      --links.
  sourcelock.py toolchain [--log FILE]
      the installed toolchain packages against the lock
  sourcelock.py update [--check] [--cache DIR] [NAME...]
      scripts/update-lock: moves the entries named (every one without
      names) to the newest versions served, and prints each old and new
      version with the CVE ids between them: a source in its dependency
      file, the toolchain in windows/sources.lock; an entry not named keeps
      its paragraph, and a dependency file all but that paragraph, byte for
      byte. A toolchain package's name moves the whole toolchain; a
      tarball's is only answered (it moves by hand); a source in
      windows/sources.lock stops it (its dependency's file comes first);
      --check only reports, and exits 3 when it could not check
  sourcelock.py check-names NAME...
      exit status 2 and one line when the lock has no entry of a NAME (before
      scripts/update-lock makes its root); an unknown name stops update the
      same way
  sourcelock.py toolchain-debs [--arch ARCH]
      "SHA256  FILE" of each locked toolchain .deb for ARCH (default: this
      machine's), for checking the build root's packages
  sourcelock.py build-root-suite
      the Debian release whose root builds (scripts/build-windows)

Options for all: --lock FILE (default windows/sources.lock; the dependency
files are those of the deps/ folder beside it, if there is one), --root DIR
(the project, whose sources/ folder is looked in first); --cache defaults to
SONAVI_WIN_CACHE.

A locked file is taken from ROOT/sources/, from the folder SONAVI_SOURCES
names, from the cache (CACHE/downloads/NAME/VERSION/, complete ones only), or
else fetched with apt through a private deb-src list of Debian's archive as
this machine's apt set-up names it (debianarchive.py). A fetch goes to a
temporary folder and into the cache only when every file has its locked
SHA-256. Whatever stops it is said in one line (exit status 1).
"""

import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap
import time

import debianarchive

try:
    from debian.changelog import Changelog
    from debian.debian_support import Version
except ImportError:  # only moving the lock forward compares versions
    Changelog = Version = None

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LOCK = os.path.join(ROOT, "windows", "sources.lock")
# The field that names an entry, by kind.
NAME_FIELD = {"debian": "Source", "tarball": "Tarball", "toolchain": "Package"}
FORWARD = "move the lock forward with scripts/update-lock"
# update --check's status when it could not check: apart from 2, an unknown
# name, and 0, checked.
COULD_NOT_CHECK = 3


class Stop(Exception):
    """What stops the command, in one line."""


class Paragraph(dict):
    """A paragraph of a deb822 file (the lock, apt's .sources files and
    answers): fields by name in any case, a value's continuation lines after
    a newline."""

    def __setitem__(self, key, value):
        super().__setitem__(key.lower(), value)

    def __getitem__(self, key):
        return super().__getitem__(key.lower())

    def __contains__(self, key):
        return super().__contains__(key.lower())

    def get(self, key, default=None):
        return super().get(key.lower(), default)


def paragraphs(lines):
    """The paragraphs of deb822 text, comments left out; on the host this
    needs nothing but Python."""
    p, field = Paragraph(), None
    for line in list(lines) + [""]:
        line = line.rstrip("\n")
        if line.startswith("#"):
            continue
        if not line.strip():
            if p:
                yield p
            p, field = Paragraph(), None
        elif line[0] in " \t" and field:
            p[field] += "\n" + line
        elif ":" in line:
            field, value = line.split(":", 1)
            p[field] = value.strip()


def need_python_debian():
    if Version is None:
        raise Stop("python3-debian is missing (apt-get install python3-debian): "
                   "it compares Debian's versions")


# Debian's stable releases that a source may come from, oldest first; the
# build root is the first one's.
RELEASES = {"bookworm": "12", "trixie": "13"}
BUILD_ROOT_RELEASE = "bookworm"
# The processors whose toolchain .debs the lock pins by SHA-256.
TOOLCHAIN_ARCHES = ("amd64", "arm64")
# An apt entry's fields that narrow its processors.
ARCH_FIELDS = ("Architectures", "Architectures-Add", "Architectures-Remove")


def release_name(codename):
    return f"Debian {RELEASES.get(codename, '?')}"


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


def read_lock(path):
    return [e for p in lock_files(path) for e in parse_lock(read_text(p), p)]


# The lines that open and close a dependency file's here-document.
LOCK_OPEN, LOCK_CLOSE = ": <<'LOCK'", "LOCK"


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
        return parse_paragraphs(text, path)
    start, end = lock_block(text, path)
    entries = parse_paragraphs(text[start:end], path, os.path.basename(path)[:-len(".sh")])
    if len(entries) != 1:
        raise Stop(f"{shown_path(path)}: its LOCK here-document holds {len(entries)} paragraphs, "
                   f"not one")
    if entries[0].kind == "toolchain":
        raise Stop(f"{shown_path(path)}: its LOCK here-document locks a Source or a Tarball, "
                   f"not a Package (the toolchain's are in windows/sources.lock)")
    return entries


def parse_paragraphs(text, path, dep=""):
    entries = []
    for p in paragraphs(text.splitlines()):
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
        entries.append(Entry(kind, p[NAME_FIELD[kind]], p.get("Version", ""),
                             one_line(p.get("Why", "")), one_line(p.get("Origin", "")), files, release,
                             path, dep))
    return entries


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


def pieces(text):
    """TEXT cut into pieces that join to it again, as (text, is an entry's
    paragraph): each paragraph with its lines as written, and the blank lines
    and comments around them; entries' paragraphs in parse_lock's order."""
    out, block = [], []

    def flush():
        if block:
            out.append(("".join(block), any(not line.startswith("#") for line in block)))
            block.clear()

    for line in text.splitlines(keepends=True):
        if line.strip():
            block.append(line)
        else:
            flush()
            out.append((line, False))
    flush()
    return out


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
    left out."""
    def key(e):
        return (e.kind, e.name)

    new = {key(e): e for e in entries}
    old = iter(parse_paragraphs(text, path))
    out, last_of_kind = [], {}
    for piece, is_entry in pieces(text):
        if not is_entry:
            out.append(piece)
            continue
        was = next(old)
        e = new.pop(key(was), None)
        if e is None:
            # Gone, with the blank line that parted it from the one before.
            if out and not out[-1].strip():
                out.pop()
            continue
        out.append(piece if render(e) == render(was) else render(e))
        last_of_kind[e.kind] = len(out)
    for e in entries:
        if key(e) in new:
            at = last_of_kind.get(e.kind, len(out))
            out[at:at] = ["\n", render(e)]
            last_of_kind = {k: i + 2 if i >= at else i for k, i in last_of_kind.items()}
            last_of_kind[e.kind] = at + 2
    return "".join(out)


# --- finding the locked files -------------------------------------------------


def sha256_file(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def has(path, sha, size):
    return os.path.getsize(path) == size and sha256_file(path) == sha


def default_cache():
    """The cache folder that the scripts name in SONAVI_WIN_CACHE
    (scripts/lib/folders.sh), as the build root has it."""
    if not os.environ.get("SONAVI_WIN_CACHE"):
        raise Stop("SONAVI_WIN_CACHE names no cache folder (scripts/build-windows, scripts/update-lock and "
                   "scripts/release set it)")
    return os.environ["SONAVI_WIN_CACHE"]


def cache_dir(cache, name, version):
    return os.path.join(cache, "downloads", name, version)


def places(root, cache, entry):
    """Where ENTRY's files are looked for, in this order, as (what to call it,
    folder)."""
    out = [("sources/", os.path.join(root, "sources"))]
    if os.environ.get("SONAVI_SOURCES"):
        out.append(("SONAVI_SOURCES", os.path.abspath(os.environ["SONAVI_SOURCES"])))
    d = cache_dir(cache, entry.name, entry.version)
    if os.path.exists(os.path.join(d, ".complete")):
        out.append(("the cache", d))
    return out


def find_local(root, cache, entry):
    """ENTRY's files that are at hand, by name; a missing one is None. A file
    found with another size or SHA-256 stops: it is never passed over for a
    place further down."""
    found = {}
    for sha, size, name in entry.files:
        found[name] = None
        for where, folder in places(root, cache, entry):
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                continue
            if not has(path, sha, size):
                raise Stop(f"{entry}: {where} holds a {name} whose SHA-256 is not the one "
                           f"{entry.shown_file()} names; replace it with the locked file "
                           f"(from the release's sources archive) or {FORWARD}")
            found[name] = path
            break
    return found


def require_complete(entry):
    if not entry.version or not entry.files:
        raise Stop(f"{entry.name}: {entry.shown_file()} names no version or files for it; "
                   f"run scripts/update-lock")
    wanted = entry.files
    if entry.kind == "debian":
        wanted = [n for _, _, n in entry.files if n.endswith(".dsc")]
    if len(wanted) != 1:
        raise Stop(f"{entry}: {entry.shown_file()} names {len(wanted)} "
                   f"{'.dsc files' if entry.kind == 'debian' else 'files'} for it, not one")


# --- apt, through a private deb-src list --------------------------------------


class Apt:
    """apt-get and apt-cache with a deb-src list of one Debian release, lists
    and cache of their own in a temporary folder: the system's apt
    configuration stays as it is, and none of it is read but its proxy and
    keyrings (debianarchive.private_apt_env)."""

    def __init__(self, log=None, release=BUILD_ROOT_RELEASE):
        self.dir = tempfile.mkdtemp(prefix="sonavi-apt-")
        self.log = log
        self.release = release
        self.updated = None
        # Why apt-get update failed, in apt's words where it has some.
        self.why = None
        self.env = debianarchive.private_apt_env(self.dir)

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run(self, tool, *args, cwd=None):
        opts = ["-o", f"Dir::Etc::SourceList={self.dir}/sources.list",
                "-o", f"Dir::Etc::SourceParts={self.dir}/sources.list.d",
                "-o", f"Dir::State::Lists={self.dir}/lists",
                "-o", f"Dir::Cache={self.dir}/cache"]
        try:
            out = subprocess.run([tool, *opts, *args], cwd=cwd, capture_output=True, text=True, env=self.env)
        except OSError as e:
            raise Stop(f"{tool}: {e.strerror}")
        text = out.stdout + out.stderr
        if self.log:
            with open(self.log, "a", encoding="utf-8") as f:
                f.write(f"$ {tool} {' '.join(args)}\n{text}")
        return out.returncode == 0, text

    def update(self):
        """Reads the lists once; False when that failed (offline)."""
        if self.updated is None:
            text, why = debianarchive.archive_sources(self.release, ("deb-src",))
            if why:
                raise Stop(f"this machine's apt set-up names no Debian archive to fetch sources from ({why}); "
                           f"name Debian's archive in SONAVI_DEBIAN_MIRROR (\"URI [SECURITY_URI]\")")
            for d in ("lists/partial", "cache/archives/partial", "sources.list.d"):
                os.makedirs(os.path.join(self.dir, d))
            with open(os.path.join(self.dir, "sources.list.d", "debian.sources"), "w", encoding="utf-8",
                      errors="surrogateescape") as f:
                f.write(text)
            # apt-get update exits 0 when it could fetch nothing.
            ok, text = self.run("apt-get", "update")
            self.updated = ok and not re.search(r"^(Err:|W: Failed to fetch)", text, re.M)
            if not self.updated:
                self.why = update_failure(text)
        return self.updated

    def served(self, package, version):
        """None when the archive serves the version (its .dsc is fetched to
        see), or why not."""
        with tempfile.TemporaryDirectory(prefix="sonavi-served-") as tmp:
            return self.download(package, version, tmp, dsc_only=True)

    def listed(self, package):
        """The versions of a source package that the lists name, newest first,
        each with its files (sha256, size, name) as the signed index has them."""
        ok, text = self.run("apt-cache", "showsrc", "--only-source", package)
        found = {}
        for p in paragraphs(text.splitlines()) if ok else ():
            if p.get("Package") == package and "Version" in p:
                sums = (line.split() for line in p.get("Checksums-Sha256", "").splitlines() if line.strip())
                found[p["Version"]] = [(sha, int(size), name) for sha, size, name in sums]
        return sorted(found.items(), key=lambda kv: Version(kv[0]), reverse=True)

    def download(self, package, version, dest, dsc_only=False):
        """Fetches a source package's files (or its .dsc alone) into DEST; apt
        checks them against the signed index. Returns None, or why it could
        not."""
        self.update()
        ok, text = self.run("apt-get", "source", "--download-only", *(["--dsc-only"] if dsc_only else []),
                            f"{package}={version}", cwd=dest)
        if ok:
            return None
        if re.search(r"\b404\b", text):
            return "404 Not Found: the archive lists it but does not serve its files"
        if not self.updated:
            return self.why
        if "Can not find version" in text or "Unable to find a source package" in text:
            return "the archive does not list it"
        errors = [l for l in text.splitlines() if l.startswith("E: ")]
        return errors[0][3:] if errors else "apt-get failed"


def update_failure(text):
    """Why apt-get update failed, from what it printed: its first error, or
    the first index it could not fetch and why."""
    for line in text.splitlines():
        if line.startswith("E: "):
            return f"apt-get update failed: {line[3:]}"
        m = re.match(r"W: Failed to fetch (\S+)\s+(.+)", line)
        if m:
            return f"apt-get update could not fetch {m[1]}: {m[2]}"
    return "apt-get update failed (no network?)"


def fetch(cache, entry, apt):
    """ENTRY's files into the cache, through a temporary folder: only all of
    them, and only with the SHA-256s that ENTRY names. Returns their paths, or
    None and why not."""
    tmp = tempfile.mkdtemp(prefix="sonavi-fetch-")
    try:
        why = apt.download(entry.name, entry.version, tmp)
        if why:
            return None, why
        missing = [name for _, _, name in entry.files if not os.path.isfile(os.path.join(tmp, name))]
        if missing:
            return None, (f"{', '.join(missing)} missing from what apt fetched: the archive's {entry} is made of "
                          f"other files than {entry.shown_file()} names")
        for sha, size, name in entry.files:
            if not has(os.path.join(tmp, name), sha, size):
                return None, f"the archive serves a {name} whose SHA-256 is not the locked one"
        dest = cache_dir(cache, entry.name, entry.version)
        os.makedirs(dest, exist_ok=True)
        for _, _, name in entry.files:
            shutil.move(os.path.join(tmp, name), os.path.join(dest, name))
        open(os.path.join(dest, ".complete"), "w").close()
        return {name: os.path.join(dest, name) for _, _, name in entry.files}, None
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def keep(cache, entry, paths):
    """A copy in the cache of a source found in sources/ or SONAVI_SOURCES,
    so that a later build without that folder (CI run from another place)
    finds it there. Only once every locked source is at hand: a build that
    stops leaves the cache as it was."""
    dest = cache_dir(cache, entry.name, entry.version)
    if os.path.exists(os.path.join(dest, ".complete")):
        return
    tmp = None
    try:
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        tmp = tempfile.mkdtemp(prefix=".keep-", dir=os.path.dirname(dest))
        for name, path in paths.items():
            shutil.copyfile(path, os.path.join(tmp, name))
        open(os.path.join(tmp, ".complete"), "w").close()
        shutil.rmtree(dest, ignore_errors=True)
        os.rename(tmp, dest)
    except OSError:
        # Only a convenience: the build goes on with the files where they are.
        if tmp:
            shutil.rmtree(tmp, ignore_errors=True)


# --- the toolchain -------------------------------------------------------------


def installed(package):
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Status} ${Version}", package],
                             capture_output=True, text=True)
    except OSError as e:
        raise Stop(f"dpkg-query: {e.strerror}")
    status, _, version = out.stdout.partition(" ")
    return version if out.returncode == 0 and status == "installed" else None


def toolchain_debs(entries, arch):
    """'SHA256  FILE' of each toolchain package's .deb for ARCH (or "all")."""
    out = []
    for e in entries:
        if e.kind != "toolchain":
            continue
        debs = [(sha, n) for sha, _, n in e.files if n.endswith((f"_{arch}.deb", "_all.deb"))]
        if len(debs) != 1:
            raise Stop(f"{e}: windows/sources.lock names no SHA-256 of its .deb for {arch}; "
                       f"run scripts/update-lock")
        out.append(f"{debs[0][0]}  {debs[0][1]}")
    return out


def check_toolchain(entries):
    wrong = [(e, installed(e.name)) for e in entries if e.kind == "toolchain"]
    wrong = [(e, have) for e, have in wrong if have != e.version]
    if wrong:
        raise Stop("the toolchain is not the one windows/sources.lock names: "
                   + ", ".join(f"{e.name} {have or 'not installed'} (locked: {e.version})" for e, have in wrong)
                   + "; install the locked versions (apt-get install "
                   + " ".join(f"{e.name}={e.version}" for e, _ in wrong)
                   + "; a snapshot of Debian's archive keeps older ones) or " + FORWARD)


# --- the commands --------------------------------------------------------------


def require_dep(e):
    """A source is locked in its dependency's file: the build knows it by that
    name, and update-lock writes it there."""
    if not e.dep:
        raise Stop(f"{e.shown_file()}: {e.name}: a source is locked in its dependency's file now: "
                   f"write windows/deps/NAME.sh with its paragraph first")


def get(args, say):
    """Every locked source at hand and checked, fetched where it is not."""
    entries = [e for e in read_lock(args.lock) if e.kind != "toolchain"]
    for e in entries:
        require_dep(e)
        require_complete(e)
    found = {e: find_local(args.root, args.cache, e) for e in entries}
    apts = {}
    try:
        for e in entries:
            if None not in found[e].values():
                continue
            if e.kind != "debian":
                missing = [n for n, p in found[e].items() if p is None]
                where = "sources/" + (", SONAVI_SOURCES" if os.environ.get("SONAVI_SOURCES") else "")
                raise Stop(f"{e} cannot be had: {', '.join(missing)} is in none of {where} or the cache; "
                           f"put it in sources/ (from the release's sources archive, or: {e.origin})")
            if e.release not in apts:
                apts[e.release] = Apt(args.log, e.release)
            apt = apts[e.release]
            found[e], why = fetch(args.cache, e, apt)
            if why:
                raise Stop(f"{e} cannot be had: it is not at hand, and apt cannot fetch it ({why}); "
                           f"put its files in sources/ (from the release's sources archive) or {FORWARD}")
            say(f"fetched {e} with apt into the cache")
    finally:
        for apt in apts.values():
            apt.close()
    for e in entries:
        keep(args.cache, e, found[e])
    rows = []
    for e in entries:
        paths = found[e]
        if e.kind == "tarball":
            sha, _, name = e.files[0]
            rows.append((e.dep, e.kind, os.path.abspath(paths[name]), f"{name} sha256:{sha}"))
            continue
        dsc = [n for _, _, n in e.files if n.endswith(".dsc")]
        folders = {os.path.dirname(p) for p in paths.values()}
        if len(folders) == 1:
            path = paths[dsc[0]]
        else:
            # dpkg-source wants a package's files side by side.
            folder = os.path.join(args.links, e.name)
            os.makedirs(folder, exist_ok=True)
            for name, p in paths.items():
                os.symlink(os.path.abspath(p), os.path.join(folder, name))
            path = os.path.join(folder, dsc[0])
        rows.append((e.dep, e.kind, os.path.abspath(path), dsc[0][:-len(".dsc")]))
    for row in rows:
        print("\t".join(row))


def cves_between(changelog_text, old, new):
    """The CVE ids that the changelog's entries after OLD up to NEW name."""
    ids = []
    for block in Changelog(changelog_text, strict=False):
        v = Version(str(block.version))
        if v > Version(new):
            continue
        if old and v <= Version(old):
            break
        for cve in re.findall(r"CVE-\d{4}-\d{4,}", "\n".join(block.changes())):
            if cve not in ids:
                ids.append(cve)
    return ids


def source_changelog(dsc):
    with tempfile.TemporaryDirectory(prefix="sonavi-changelog-") as tmp:
        out = subprocess.run(["dpkg-source", "--skip-patches", "-x", dsc, os.path.join(tmp, "src")],
                             capture_output=True, text=True)
        path = os.path.join(tmp, "src", "debian", "changelog")
        if out.returncode != 0 or not os.path.isfile(path):
            return None
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()


def change_line(e, old, changelog):
    if old == e.version:
        return f"  {e.name}: {old} (unchanged)"
    if not old:
        return f"  {e.name}: {e.version} (new)"
    if changelog is None:
        cves = "its changelog could not be read"
    else:
        ids = cves_between(changelog, old, e.version)
        cves = ", ".join(ids) if ids else "no CVE named in Debian's changelog"
    return f"  {e.name}: {old} -> {e.version}: {cves}"


def newer_listed(e, apts):
    """The versions newer than E's that the releases' lists name, newest
    first, as (version, files, release); a version in two releases counts as
    the older release's."""
    found = {}
    for release, apt in apts.items():
        for version, files in apt.listed(e.name):
            if not e.version or Version(version) > Version(e.version):
                found.setdefault(version, (files, release))
    return sorted(((v, f, r) for v, (f, r) in found.items()), key=lambda t: Version(t[0]), reverse=True)


def move_forward(e, apts, cache):
    """E at the newest version that one of the releases serves, that
    version's changelog, and the newer versions passed over as ("VERSION
    (Debian N)", why): the archive may list a version before it serves its
    files. E itself when nothing newer is served."""
    passed = []
    for version, files, release in newer_listed(e, apts):
        new = Entry(e.kind, e.name, version, e.why, e.origin, files, release, e.file, e.dep)
        folder = cache_dir(cache, e.name, version)
        paths = {n: os.path.join(folder, n) for _, _, n in files}
        if not (os.path.exists(os.path.join(folder, ".complete"))
                and all(os.path.isfile(paths[n]) and has(paths[n], s, z) for s, z, n in files)):
            paths, why = fetch(cache, new, apts[release])
            if why:
                passed.append((f"{version} ({release_name(release)})", why))
                continue
        dsc = next(p for n, p in paths.items() if n.endswith(".dsc"))
        return new, source_changelog(dsc), passed
    if not e.version:
        raise Stop(f"{e.name}: apt can fetch no version of it")
    return e, None, passed


def release_apts(log=None):
    return {release: Apt(log, release) for release in RELEASES}


class UnknownName(Stop):
    """A name the lock has no entry of: a usage error (exit status 2)."""


def named(entries, names, shown):
    """The entries that NAMES name, in the lock's order; every one without
    names."""
    if not names:
        return list(entries)
    # A source is named by its own name (libpng1.6) or its dependency's (libpng).
    names = [next((e.name for e in entries if e.dep and e.dep == n), n) for n in names]
    unknown = [n for n in dict.fromkeys(names) if n not in {e.name for e in entries}]
    if unknown:
        def listed(e):
            return f"{e.name} ({e.dep})" if e.dep and e.dep != e.name else e.name
        kinds = (("debian", "the sources"), ("tarball", "the tarball"), ("toolchain", "the toolchain's packages"))
        has = [f"{what} {', '.join(listed(e) for e in entries if e.kind == kind)}" for kind, what in kinds
               if any(e.kind == kind for e in entries)]
        raise UnknownName(f"{shown} have no entry named {', '.join(unknown)}; they name {'; '.join(has)}; "
                          f"a new source needs its file, windows/deps/NAME.sh, first")
    return [e for e in entries if e.name in names]


def shown_path(path):
    return os.path.relpath(path, ROOT) if path.startswith(ROOT + os.sep) else path


def shown_lock(lock):
    """The lock's files, as messages name them."""
    return f"{shown_path(lock)} and {shown_path(deps_dir(lock))}/*.sh"


def repin_toolchain(entries, toolchain_file):
    """The toolchain's entries anew, with a line for each: the packages of
    packages-toolchain.txt at the versions the lock gives them (moved by
    hand), and the other packages the lock pins at the versions apt installs
    with them, each .deb pinned by content as Debian 12's index lists it.
    What else the toolchain brings in is not pinned: it floats with the
    archive, and each build records it (build-root.buildinfo)."""
    import toolchain  # which imports this module in turn
    old = {e.name: e for e in entries if e.kind == "toolchain"}
    roots = toolchain.toolchain_names(toolchain_file or toolchain.ROOTS_FILE)
    # A pin says why it shapes the executable; a package without one is
    # pinned only once someone has written it.
    unsaid = [n for n in roots if not (old.get(n) and old[n].why)]
    if unsaid:
        raise Stop(f"windows/sources.lock has no paragraph with a Why for {', '.join(unsaid)}, which the toolchain "
                   f"(windows/packages-toolchain.txt) is made of: add one (Package: NAME, Why: what of the "
                   f"executable it shapes), then run scripts/update-lock again")
    text, why = debianarchive.archive_sources(BUILD_ROOT_RELEASE, ("deb",), without=ARCH_FIELDS)
    if why:
        raise Stop(f"no Debian archive to pin the toolchain from ({why})")
    wanted = roots + sorted(n for n in old if n not in roots)
    pins, floating = toolchain.toolchain_pins(text, roots, {n: old[n].version for n in roots if old[n].version},
                                              wanted)
    out, lines = [], []
    for name, version, files in pins:
        was, e = old.get(name), old[name]
        out.append(Entry("toolchain", name, version, e.why, e.origin, files))
        how = "moved by hand" if name in roots else "the version apt installs with the toolchain"
        if not was.version or was.version != version:
            how += f"; was {was.version or 'not locked'}"
        lines.append(f"  {name}: {version} (the build root's toolchain: {how}; "
                     f"the SHA-256 of its .deb for {', '.join(TOOLCHAIN_ARCHES)} written)")
    for name in sorted(set(old) - {e.name for e in out}):
        lines.append(f"  {name}: {old[name].version} (the build root's toolchain no longer brings it in: "
                     f"taken out of the lock)")
    if floating:
        lines.append(f"  not pinned, at what the archive serves (each build records them in "
                     f"build-windows/build-root.buildinfo): {', '.join(sorted(floating))}")
    return out, lines


def update(args):
    texts = {p: read_text(p) for p in lock_files(args.lock)}
    entries = [e for p, text in texts.items() for e in parse_lock(text, p)]
    moving = named(entries, args.names, shown_lock(args.lock))
    if not args.check:
        for e in moving:
            if e.kind != "toolchain":
                require_dep(e)
    need_python_debian()
    apts = release_apts()
    try:
        sources = [e for e in moving if e.kind == "debian"]
        if args.check:
            online = not sources or all([apt.update() for apt in apts.values()])
            return check_for_updates(moving, apts, online, bool(args.names))
        if sources and not all([apt.update() for apt in apts.values()]):
            raise Stop("apt-get update failed (no network?); the lock stays as it is")
        lines, result = [], list(entries)
        # Naming one of its packages moves the toolchain as a whole: apt's
        # resolver chooses them together.
        if not args.names or any(e.kind == "toolchain" for e in moving):
            pins, lines = repin_toolchain(entries, args.toolchain)
            result = [e for e in entries if e.kind != "toolchain"] + pins
        for e in moving:
            if e.kind == "tarball":
                lines.append(f"  {e.name}: {e.version} (a tarball: moved by hand, see its Origin)")
            elif e.kind == "debian":
                new, changelog, passed = move_forward(e, apts, args.cache)
                if new is e:
                    why = ("nothing newer is served (" + "; ".join(f"{v}: {why}" for v, why in passed) + ")"
                           if passed else "nothing newer is listed")
                    lines.append(f"  {e.name}: {e.version} ({release_name(e.release)}), not moved: {why}")
                    continue
                for version, why in passed:
                    print(f"update-lock: {e.name} {version} is listed but cannot be fetched: {why}; passed over")
                result[result.index(e)] = new
                lines.append(change_line(new, e.version, changelog))
    finally:
        for apt in apts.values():
            apt.close()
    # Each file gets its own entries; the toolchain's new pins go into the
    # lock itself.
    written = [shown_path(p) for p, text in texts.items()
               if write_lock(p, text, [e for e in result if (e.file or args.lock) == p])]
    if written:
        print(f"update-lock: {', '.join(written)} written; old -> new version and the CVE ids "
              "Debian's changelogs name between them:")
    else:
        print("update-lock: the lock stays as it is:")
    print("\n".join(lines))


def check_for_updates(entries, apts, online, named_only=False):
    """Prints, per Debian source of ENTRIES, the newer versions that Debian 12
    and 13 list, and whether the archive serves them; it only reports, and
    reads nothing of this machine's own release. A named tarball or
    toolchain package gets a line that says how it moves. Returns
    COULD_NOT_CHECK when the lists could not be read, after a line that says
    why."""
    if not online:
        why = next((apt.why for apt in apts.values() if apt.why), "apt-get update failed (no network?)")
        print(f"update-lock: could not check the Debian sources: {why}")
        return COULD_NOT_CHECK
    print("update-lock: the Debian sources against what Debian's stable releases list "
          "(scripts/update-lock moves each to the newest that is served):")
    for e in entries:
        if e.kind == "tarball" and named_only:
            print(f"  {e.name}: {e.version} (a tarball: moved by hand, see its Origin)")
        elif e.kind == "toolchain" and named_only:
            print(f"  {e.name}: {e.version} (the build root's toolchain: not checked; "
                  f"scripts/update-lock {e.name} pins the toolchain anew)")
        if e.kind != "debian":
            continue
        here = f"  {e.name}: {e.version} ({release_name(e.release)}) locked"
        newer = newer_listed(e, apts)
        if not newer:
            print(f"{here}; nothing newer listed")
            continue
        served, unserved = [], []
        for version, _, release in newer:
            why = apts[release].served(e.name, version)
            (unserved if why else served).append(f"{version} ({release_name(release)})")
        parts = []
        if served:
            parts.append("newer and served: " + ", ".join(served))
        if unserved:
            parts.append("listed but not served: " + ", ".join(unserved))
        print(f"{here}; " + "; ".join(parts))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("command", choices=["get", "toolchain", "toolchain-debs", "update", "check-names",
                                        "build-root-suite"])
    ap.add_argument("names", nargs="*", metavar="NAME", help="update, check-names: entries of the lock")
    ap.add_argument("--arch")
    ap.add_argument("--lock", default=LOCK)
    ap.add_argument("--root", default=ROOT)
    ap.add_argument("--cache")
    ap.add_argument("--links")
    ap.add_argument("--log")
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--toolchain", help="the toolchain's package list (default windows/packages-toolchain.txt)")
    # Names may follow the options.
    args = ap.parse_intermixed_args()
    if args.command == "get" and not args.links:
        ap.error("get needs --links")
    if args.names and args.command not in ("update", "check-names"):
        ap.error(f"{args.command} takes no names")
    args.root = os.path.abspath(args.root)

    def say(message):
        line = f"[build-windows {time.strftime('%H:%M:%S')}] {message}"
        print(line, file=sys.stderr)
        if args.log:
            with open(args.log, "a", encoding="utf-8") as f:
                f.write(line + "\n")

    if args.command == "build-root-suite":
        print(BUILD_ROOT_RELEASE)
        return
    try:
        if (args.command == "get" or (args.command == "update" and not args.check)) and not args.cache:
            args.cache = default_cache()
        if args.command == "get":
            get(args, say)
        elif args.command == "toolchain":
            check_toolchain(read_lock(args.lock))
        elif args.command == "toolchain-debs":
            arch = args.arch or subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                                               text=True).stdout.strip()
            print("\n".join(toolchain_debs(read_lock(args.lock), arch)))
        elif args.command == "check-names":
            named(read_lock(args.lock), args.names, shown_lock(args.lock))
        else:
            sys.exit(update(args) or 0)
    except UnknownName as e:
        print(f"update-lock: {e}", file=sys.stderr)
        sys.exit(2)
    except Stop as e:
        if args.command == "update" and args.check:
            print(f"update-lock: could not check: {e}")
            sys.exit(COULD_NOT_CHECK)
        if args.command == "update":
            sys.exit(f"update-lock: {e}")
        say(f"ERROR: {e}")
        sys.exit(1)


if __name__ == "__main__":
    # One module, whether run or imported (toolchain.py imports it), so that
    # both raise and catch the same Stop.
    sys.modules.setdefault("sourcelock", sys.modules["__main__"])
    main()
